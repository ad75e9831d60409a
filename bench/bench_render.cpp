// Full frame render at HD and UHD in each pixel format: clearing, the input copy, dots and
// instance stamps, and dots over the input copy, each beside a plain memset plus memcpy of the
// same frame. The ratio of
// each case to that baseline is printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CaseTimes.h"
#include "effect/PreRenderBlock.h"
#include "effect/Render.h"
#include "host/PFSuites.h"
#include "host/SimHost.h"
#include "host/World.h"

namespace {

// One frame size and the label that goes into each benchmark's name; the ratio report matches
// cases by that name.
struct FrameSize {
  int width, height;
  const char* name;
};
const FrameSize kSizes[] = {{1920, 1080, "1920x1080"}, {3840, 2160, "3840x2160"}};

struct FormatCase {
  PF_PixelFormat format;
  const char* name;
};
const FormatCase kFormats[] = {
    {PF_PixelFormat_ARGB32, "8bit"}, {PF_PixelFormat_ARGB64, "16bit"}, {PF_PixelFormat_ARGB128, "float"}};

// Each scene picks the composite flag, the hit count and whether an instance stamp is set in
// BM_Frame.
enum class Scene { Clear, Composite, Dots100, Dots10000, Instances100, CompositeDots1000, CompositeDots10000 };

// Lets unique_ptr free a block through DeletePreRenderHits, the call that matches
// AllocatePreRenderHits.
struct BlockDeleter {
  void operator()(PreRenderHits* b) const { DeletePreRenderHits(b); }
};

// Builds a block holding a single sample with all `count` hits. The generator is seeded with 7, so
// every case and size gets the same hit sequence, spread uniformly over that frame's width and
// height. For a count of 0 (clear, composite) the block still exists with no hits.
std::unique_ptr<PreRenderHits, BlockDeleter> MakeBlock(int count, int width, int height) {
  std::unique_ptr<PreRenderHits, BlockDeleter> block(AllocatePreRenderHits(count));
  block->hitCount = count;
  block->sampleCount = 1;
  block->hitsPerSample[0] = count;
  block->anyLayer = 1;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> ux(0.0, width), uy(0.0, height), ua(-3.14, 3.14);
  for (int i = 0; i < count; ++i) PreRenderHitArray(block.get())[i] = Hit{ux(rng), uy(rng), ua(rng), ua(rng)};
  return block;
}

// Times one call of Render per iteration on a frame set up by hand, outside the host's frame
// driver.
void BM_Frame(benchmark::State& state, PF_PixelFormat format, FrameSize size, Scene scene) {
  // Takes the current host; main keeps one alive for the whole run.
  sim::SimHost& host = sim::SimHost::Current();
  PF_UtilCallbacks utils{};
  utils.fill = &sim::HostFill;
  PF_InData in{};
  in.utils = &utils;
  in.effect_ref = sim::EffectRefOf(&host.effect());
  in.pica_basicP = host.BasicSuite();
  in.downsample_x = in.downsample_y = PF_RationalScale{1, 1};

  // Slot 0 of params stays null and slots 1 onward point into zero-initialised records, so any
  // parameter not set below reads as zero.
  std::vector<PF_ParamDef> records(kParamCount);
  PF_ParamDef* params[kParamCount] = {};
  for (int i = 1; i < kParamCount; ++i) params[i] = &records[i];
  records[kParamUseAllPaths].u.bd.value = 1;
  records[kParamInstanceScale].u.fs_d.value = 100.0;
  records[kParamInstanceOrder].u.pd.value = kInstanceOrderCycle;
  records[kParamRotationMode].u.pd.value = kRotationRandom;
  // True only for the three composite scenes, which put the input copy under the dots.
  records[kParamCompositeOnOriginal].u.bd.value =
      scene == Scene::Composite || scene == Scene::CompositeDots1000 || scene == Scene::CompositeDots10000;
  records[kParamDotSize].u.fs_d.value = 5.0;
  records[kParamDotColor].u.cd.value = PF_Pixel{255, 255, 64, 0};

  // Scaling by the format's full value gives the input the same relative colour in 8-bit, 16-bit
  // and float.
  const double full = FullScaleOf(format);
  sim::OwnedWorld input(format, size.width, size.height);
  sim::OwnedWorld output(format, size.width, size.height);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) input.SetRaw(x, y, full, full * 0.5, full * 0.25, 0.0);
  sim::OwnedWorld stamp(format, 64, 64);
  // A 64x64 gradient that varies along x and y, used as the stamp only in instances100.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) stamp.SetRaw(x, y, full, full * x / 64.0, full * y / 64.0, full * 0.5);
  PF_LayerDef* instances[kInstanceLayerCount] = {};
  if (scene == Scene::Instances100) instances[0] = stamp.def();

  // Hits per scene: clear and composite 0, dots100 and instances100 100, composite+dots1000 1000,
  // and the two 10000 scenes 10000.
  int hits = 0;
  if (scene == Scene::Dots100 || scene == Scene::Instances100) hits = 100;
  if (scene == Scene::CompositeDots1000) hits = 1000;
  if (scene == Scene::Dots10000 || scene == Scene::CompositeDots10000) hits = 10000;
  auto block = MakeBlock(hits, size.width, size.height);

  for (auto _ : state) {
    // The output world is reused across iterations and no out_data is passed.
    const PF_Err err = Render(&in, nullptr, params, output.def(), input.def(), instances, block.get());
    benchmark::DoNotOptimize(err);
    benchmark::ClobberMemory();
  }
  host.ClearLog();  // the host logs every call; keep its log from growing across cases
  // Bytes processed count one output frame per iteration, so throughput compares directly with the
  // memset+memcpy baseline.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size.width * size.height *
                          static_cast<int64_t>(BytesPerPixelOf(format)));
}

// The limit a frame with the input copy approaches: clear one buffer and copy another into it.
void BM_MemsetMemcpy(benchmark::State& state, PF_PixelFormat format, FrameSize size) {
  const size_t bytes = static_cast<size_t>(size.width) * size.height * BytesPerPixelOf(format);
  // Building both vectors with a fill value writes every byte, so their memory is in place before
  // timing starts.
  std::vector<unsigned char> src(bytes, 1), dst(bytes, 2);
  for (auto _ : state) {
    std::memset(dst.data(), 0, bytes);
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Prints each case's time as a multiple of the memset plus memcpy of its format and size.
class RatioReporter : public CaseTimesReporter {
 public:
  // Baselines and names with no '/' are skipped. Example: "Frame/8bit/1920x1080/dots100" is cut at
  // its last '/' and divided by "Frame/8bit/1920x1080/memset+memcpy". A case whose baseline is
  // missing or timed at 0 is left out.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatio to memset+memcpy of the same frame:\n");
    for (const auto& [name, time] : times_) {
      const size_t cut = name.rfind('/');
      if (cut == std::string::npos || name.compare(cut + 1, std::string::npos, "memset+memcpy") == 0) continue;
      auto base = times_.find(name.substr(0, cut) + "/memset+memcpy");
      if (base != times_.end() && base->second > 0) std::printf("  %-40s %8.2f\n", name.c_str(), time / base->second);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  sim::SimHost host;
  sim::Project& project = host.project();
  // The comp is made at 3840x2160, the larger of the two sizes, and the effect is placed on its
  // one layer.
  host.effect().layer = project.AddLayer(project.AddComp("Comp", 3840, 2160, 24.0), "Effect layer");
  const std::pair<Scene, const char*> scenes[] = {{Scene::Clear, "clear"},
                                                  {Scene::Composite, "composite"},
                                                  {Scene::Dots100, "dots100"},
                                                  {Scene::Dots10000, "dots10000"},
                                                  {Scene::Instances100, "instances100"},
                                                  {Scene::CompositeDots1000, "composite+dots1000"},
                                                  {Scene::CompositeDots10000, "composite+dots10000"}};
  // Registers one baseline and seven scenes per size and format, named
  // "Frame/<format>/<size>/<scene>"; RatioReporter depends on this naming.
  for (const FrameSize& size : kSizes) {
    for (const FormatCase& f : kFormats) {
      const std::string prefix = std::string("Frame/") + f.name + "/" + size.name + "/";
      benchmark::RegisterBenchmark((prefix + "memset+memcpy").c_str(), BM_MemsetMemcpy, f.format, size)
          ->Unit(benchmark::kMillisecond);
      for (const auto& [scene, name] : scenes)
        benchmark::RegisterBenchmark((prefix + name).c_str(), BM_Frame, f.format, size, scene)
            ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
