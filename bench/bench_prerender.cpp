// A whole frame as the host renders it, through the loaded module at 1920x1080: smart
// pre-render (hit computation under the AEGP mutex, block, cache key), then smart render of
// its block. Two shape layers cross 16 times; with motion blur the crossings move, so all
// 16 shutter samples are computed and drawn. The motion-blur frame is also timed as the first
// frame of a freshly started host with fresh worlds; the figures of both are printed after
// the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "CaseTimes.h"
#include "FrameDriver.h"
#include "FrameRender.h"
#include "PluginModule.h"
#include "Scene.h"
#include "SimHost.h"
#include "effect/Vantrel.h"

namespace {

const char kScene[] = R"({
  "comps": [
    {"name": "Main", "width": 1920, "height": 1080, "fps": 24,
     "motionBlur": {"shutterAngle": 180, "shutterPhase": -90, "samples": 16},
     "layers": [
       {"name": "Plate", "kind": "solid", "color": [0.1, 0.15, 0.3], "motionBlur": true},
       {"name": "Zig", "kind": "shape",
        "transform": {"position": {"keys": [[0, [0, 0]], [1, [96, 0]]]}},
        "contents": [{"type": "path", "closed": false, "vertices": [
          [160, 400], [260, 680], [360, 400], [460, 680], [560, 400], [660, 680], [760, 400], [860, 680],
          [960, 400], [1060, 680], [1160, 400], [1260, 680], [1360, 400], [1460, 680], [1560, 400],
          [1660, 680], [1760, 400]]}]},
       {"name": "Line", "kind": "shape",
        "contents": [{"type": "path", "closed": false, "vertices": [[0, 540], [1920, 540]]}]}
     ]}
  ],
  "effect": {"comp": "Main", "layer": "Plate",
             "params": {"paths": [{"layer": "Zig"}, {"layer": "Line"}], "useAllPaths": true,
                        "compositeOnOriginal": true, "dotSize": 8, "dotColor": [255, 214, 0]}},
  "render": {"time": 0.5, "depth": 8}
})";

// The host, the loaded module and the scene, started once per benchmark run.
struct BenchHost {
  sim::SimHost host;
  sim::FrameDriver driver{host, sim::PluginModule::Load(sim::DefaultPluginPath()).entryPoints()};
  sim::Scene scene;

  explicit BenchHost(bool motionBlur) {
    std::string error;
    if (!sim::LoadSceneText(kScene, ".", host, &scene, &error)) throw std::runtime_error(error);
    if (driver.Start() != PF_Err_NONE) throw std::runtime_error("start-up failed");
    if (!sim::ApplySceneParams(host, scene, &error)) throw std::runtime_error(error);
    if (!motionBlur) scene.effectComp->flags &= ~AEGP_CompFlag_ENABLE_MOTION_BLUR;
    driver.settings.time_scale = 2400;
    driver.settings.time_step = 100;
    driver.settings.current_time = 1200;
    driver.settings.width = 1920;
    driver.settings.height = 1080;
  }
};

void BM_PreRender(benchmark::State& state) {
  BenchHost bench(state.range(0) != 0);
  sim::FrameWorlds worlds = sim::MakeFrameWorlds(bench.host, PF_PixelFormat_ARGB32, 1920, 1080);
  for (auto _ : state) {
    sim::FrameContext frame;
    sim::UseFrameWorlds(worlds, &frame);
    PF_PreRenderOutput out{};
    if (sim::RunSmartPreRender(bench.driver, &frame, &out) != PF_Err_NONE) state.SkipWithError("pre-render failed");
    benchmark::DoNotOptimize(out.pre_render_data);
    if (out.pre_render_data) {
      // The block is private to the effect; the counters show the scene does what it says.
      const auto* block = static_cast<const PreRenderHits*>(out.pre_render_data);
      state.counters["hits"] = block->hitCount;
      state.counters["samples"] = block->sampleCount;
    }
    sim::DeletePreRenderData(bench.driver, out);
  }
  bench.host.ClearLog();
}
BENCHMARK(BM_PreRender)->ArgName("blur")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PreRenderAndRender(benchmark::State& state) {
  BenchHost bench(state.range(0) != 0);
  const PF_PixelFormat format = static_cast<PF_PixelFormat>(state.range(1));
  sim::FrameWorlds worlds = sim::MakeFrameWorlds(bench.host, format, 1920, 1080);
  for (auto _ : state) {
    sim::FrameContext frame;
    sim::UseFrameWorlds(worlds, &frame);
    if (sim::RunSmartFrame(bench.driver, &frame) != PF_Err_NONE) state.SkipWithError("frame failed");
    sim::ReleaseLeftoverCheckouts(&frame);
    benchmark::DoNotOptimize(worlds.output->PixelAddress(0, 0));
  }
  bench.host.ClearLog();
}
BENCHMARK(BM_PreRenderAndRender)
    ->ArgNames({"blur", "format"})
    ->ArgsProduct({{0, 1}, {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}})
    ->Unit(benchmark::kMillisecond);

// The first motion-blur frame after the host starts, into worlds it has just made.
void BM_FirstFrame(benchmark::State& state) {
  const PF_PixelFormat format = static_cast<PF_PixelFormat>(state.range(0));
  for (auto _ : state) {
    BenchHost bench(true);
    sim::FrameWorlds worlds = sim::MakeFrameWorlds(bench.host, format, 1920, 1080);
    sim::FrameContext frame;
    sim::UseFrameWorlds(worlds, &frame);
    const auto start = std::chrono::steady_clock::now();
    if (sim::RunSmartFrame(bench.driver, &frame) != PF_Err_NONE) state.SkipWithError("frame failed");
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    sim::ReleaseLeftoverCheckouts(&frame);
    bench.host.ClearLog();
  }
}
BENCHMARK(BM_FirstFrame)
    ->ArgName("format")
    ->Arg(PF_PixelFormat_ARGB32)
    ->Arg(PF_PixelFormat_ARGB64)
    ->Arg(PF_PixelFormat_ARGB128)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// Prints the motion-blur frame per format: steady state, first frame, and their ratio.
class FrameReporter : public CaseTimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nMotion-blur frame, pre-render + render (ms): steady, first after start, first / steady\n");
    const std::pair<int, const char*> formats[] = {
        {PF_PixelFormat_ARGB32, "8bit"}, {PF_PixelFormat_ARGB64, "16bit"}, {PF_PixelFormat_ARGB128, "float"}};
    for (const auto& [format, name] : formats) {
      const auto steady = times_.find("BM_PreRenderAndRender/blur:1/format:" + std::to_string(format));
      const auto first = times_.find("BM_FirstFrame/format:" + std::to_string(format) + "/iterations:8/manual_time");
      if (steady == times_.end() || first == times_.end() || steady->second <= 0) continue;
      std::printf("  %-6s %8.2f %8.2f %8.2f\n", name, steady->second, first->second, first->second / steady->second);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FrameReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
