// What vantrel-render does for one scene: load it, render its frame through the plug-in and
// write the PNG, for a 1080p scene in each depth; and the scene loader on 10,000 nested
// groups. Each case prints its ratio to its goal after the table: 0.5 s for the 1080p frame
// (the whole renderer run), 1 s for the nested groups. Below 1.0 meets the goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "CaseTimes.h"
#include "host/ImageIO.h"
#include "host/SceneRender.h"

namespace {

// A plate of the frame's size with an ellipse, a triangle and a curve as its masks, crossing
// each other eight times, marked with dots over the picture.
std::string HdScene(int depth) {
  return R"({"comps": [{"name": "Main", "width": 1920, "height": 1080, "fps": 24, "layers": [
    {"name": "Plate", "kind": "solid", "color": [0.1, 0.15, 0.3], "masks": [
      {"closed": true, "vertices": [[960, 180, -330, 0, 330, 0], [1560, 540, 0, -200, 0, 200],
                                    [960, 900, 330, 0, -330, 0], [360, 540, 0, 200, 0, -200]]},
      {"closed": true, "vertices": [[480, 960], [960, 120], [1440, 960]]},
      {"closed": false, "vertices": [[160, 400, 0, 0, 480, -320], [1760, 680, -480, 320, 0, 0]]}]}]}],
  "effect": {"layer": "Plate", "params": {"useAllPaths": true, "dotSize": 14, "dotColor": [255, 214, 0]}},
  "render": {"depth": )" + std::to_string(depth) + "}}";
}

std::string NestedScene(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += R"({"type": "group", "items": [)";
    close += "]}";
  }
  return R"({"comps": [{"name": "Main", "width": 64, "height": 48, "layers": [
    {"name": "Deep", "kind": "shape", "contents": [)" + open + R"({"type": "ellipse", "size": [20, 20]})" + close +
         R"(]}]}], "effect": {"layer": "Deep"}})";
}

void BM_RenderSceneFile(benchmark::State& state, int depth) {
  const std::string scene = "/tmp/vantrel-bench-hd" + std::to_string(depth) + ".json";
  const std::string png = "/tmp/vantrel-bench-hd" + std::to_string(depth) + ".png";
  std::ofstream(scene) << HdScene(depth);
  for (auto _ : state) {
    sim::SceneFrame frame;
    sim::Scene loaded;
    std::string error;
    if (!sim::RenderSceneFile(scene, sim::DefaultPluginPath(), &frame, &loaded, &error) ||
        !sim::WritePng(png, frame.image, depth == 8 ? 8 : 16, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  std::remove(scene.c_str());
  std::remove(png.c_str());
}

void BM_LoadNestedGroups(benchmark::State& state) {
  const std::string text = NestedScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sim::SimHost host;
    sim::Scene scene;
    std::string error;
    if (!sim::LoadSceneText(text, ".", host, &scene, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

// Prints each case's time as a share of its goal.
class GoalReporter : public CaseTimesReporter {
 public:
  void Finalize() override {
    CaseTimesReporter::Finalize();
    std::printf("\nRatio of wall time to the goal (below 1.0 meets it):\n");
    for (const auto& [name, ms] : times_) {
      const double goal = name.find("LoadNested") != std::string::npos ? 1.0 : 0.5;
      std::printf("  %-40s %6.3f s of %.1f s: %5.2f\n", name.c_str(), ms / 1e3, goal, ms / 1e3 / goal);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (int depth : {8, 16, 32})
    benchmark::RegisterBenchmark(("RenderSceneFile/1920x1080/" + std::to_string(depth) + "bit").c_str(),
                                 BM_RenderSceneFile, depth)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  benchmark::RegisterBenchmark("LoadNestedGroups", BM_LoadNestedGroups)
      ->Arg(10000)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
