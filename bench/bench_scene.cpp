// What vantrel-render does for one scene: load it, render its frame through the plug-in and
// write the PNG, for a 1080p scene in each depth and for shape layers whose operator chains
// once stalled a frame; and the scene loader on 10,000 nested groups. Each case prints its
// ratio to its goal after the table: 0.5 s for the 1080p frame (the whole renderer run), 1 s
// for an operator chain's frame and for the nested groups. Below 1.0 meets the goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

// One shape layer with the given Contents, its paths' crossings marked with dots.
std::string ShapeScene(int width, int height, const std::string& contents) {
  return R"({"comps": [{"name": "Main", "width": )" + std::to_string(width) + R"(, "height": )" +
         std::to_string(height) + R"(, "layers": [
    {"name": "Plate", "kind": "solid", "color": [0.06, 0.1, 0.16]},
    {"name": "Shape", "kind": "shape", "contents": [)" + contents + R"(]}]}],
  "effect": {"layer": "Plate", "params": {"paths": [{"layer": "Shape"}], "useAllPaths": true, "dotSize": 3}}})";
}

std::string Operator(const std::string& name, const std::string& props) {
  return R"({"type": "operator", "matchName": "ADBE Vector Filter - )" + name + R"(", "props": {)" + props + "}}";
}

std::string Repeater(int copies, double dx, double dy) {
  return Operator("Repeater", R"("ADBE Vector Repeater Copies": )" + std::to_string(copies) +
                                  R"(, "ADBE Vector Repeater Transform": {"ADBE Vector Repeater Position": [)" +
                                  std::to_string(dx) + ", " + std::to_string(dy) + "]}");
}

const std::string kExclude = Operator("Merge", R"("ADBE Vector Merge Type": 5)");
const std::string kTrimHalf = Operator("Trim", R"("ADBE Vector Trim End": 50)");

// A coil: an ellipse twisted twice round, zig-zagged and offset onto itself.
std::string CoilScene() {
  return ShapeScene(480, 270,
                    R"({"type": "ellipse", "size": [83, 300], "position": [240, 135]}, )" +
                        Operator("Twist", R"("ADBE Vector Twist Angle": 720)") + ", " +
                        Operator("Zigzag", R"("ADBE Vector Zigzag Size": 50, "ADBE Vector Zigzag Detail": 40,
                                              "ADBE Vector Zigzag Points": 2)") + ", " +
                        Operator("Offset", R"("ADBE Vector Offset Amount": 0, "ADBE Vector Offset Copies": 2,
                                              "ADBE Vector Offset Copy Offset": -9)"));
}

// A polygon of 30 points at random, twisted almost once round, offset in 64 copies.
std::string TwistedCopiesScene() {
  std::string points;
  uint32_t state = 12345;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return 20 + 600.0 * (state >> 8) / 16777216.0;
  };
  for (int i = 0; i < 30; ++i) points += (i ? ", [" : "[") + std::to_string(next()) + ", " + std::to_string(next()) + "]";
  return ShapeScene(640, 640, R"({"type": "path", "closed": true, "vertices": [)" + points + "]}, " +
                                  Operator("Twist", R"("ADBE Vector Twist Angle": -359)") + ", " +
                                  Operator("Offset", R"("ADBE Vector Offset Amount": 15, "ADBE Vector Offset Copies": 64)"));
}

// 200 circles 1.8 px apart, their intersections excluded, trimmed to half.
std::string ExcludedRowScene() {
  return ShapeScene(480, 270,
                    R"({"type": "ellipse", "size": [60, 60], "position": [60, 135]}, )" + Repeater(200, 1.8, 0) + ", " +
                        kExclude + ", " + kTrimHalf);
}

// A hexagon with its exclusion pending through three Repeaters (500 paths), then trimmed.
std::string ExcludedRepeatsScene() {
  return ShapeScene(480, 540,
                    R"({"type": "path", "closed": true, "vertices": [[60, 40], [50, 57.3205], [30, 57.3205],
                        [20, 40], [30, 22.6795], [50, 22.6795]]}, )" +
                        kExclude + ", " + Repeater(5, 40, 0) + ", " + Repeater(10, 0, 40) + ", " + Repeater(10, 4, 4) +
                        ", " + kTrimHalf);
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

void BM_RenderSceneFile(benchmark::State& state, const std::string& name, const std::string& text, int depth) {
  const std::string scene = "/tmp/vantrel-bench-" + name + ".json";
  const std::string png = "/tmp/vantrel-bench-" + name + ".png";
  std::ofstream(scene) << text;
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
      const double goal = name.find("1920x1080") != std::string::npos ? 0.5 : 1.0;
      std::printf("  %-62s %6.3f s of %.1f s: %5.2f\n", name.c_str(), ms / 1e3, goal, ms / 1e3 / goal);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  struct Frame {
    std::string name, text;
    int depth;
  };
  std::vector<Frame> frames;
  for (int depth : {8, 16, 32}) frames.push_back({"1920x1080/" + std::to_string(depth) + "bit", HdScene(depth), depth});
  frames.push_back({"chain/coil_zigzag_offset", CoilScene(), 8});
  frames.push_back({"chain/twisted_64_copies", TwistedCopiesScene(), 8});
  frames.push_back({"chain/exclude_row200_trim", ExcludedRowScene(), 8});
  frames.push_back({"chain/exclude_three_repeaters_trim", ExcludedRepeatsScene(), 8});
  for (const auto& [name, text, depth] : frames) {
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '-');
    benchmark::RegisterBenchmark(("RenderSceneFile/" + name).c_str(), BM_RenderSceneFile, file, text, depth)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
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
