// Motion-sample accumulation of a 1920 x 1080 frame: 16 time samples of eight moving dots,
// drawn, summed and composited over the output, in each pixel format. The single-pass
// figures show where the time goes.
#include <benchmark/benchmark.h>

#include <vector>

#include "effect/Accumulate.h"
#include "sdk/PixelFormat.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSamples = 16;
constexpr int kDotsPerSample = 8;

// Maps each pixel type to the format the effect code takes; only these three types have a
// definition, so any other type fails to build.
template <class Pixel>
constexpr PF_PixelFormat FormatOf();
template <>
constexpr PF_PixelFormat FormatOf<PF_Pixel>() { return PF_PixelFormat_ARGB32; }
template <>
constexpr PF_PixelFormat FormatOf<PF_Pixel16>() { return PF_PixelFormat_ARGB64; }
template <>
constexpr PF_PixelFormat FormatOf<PF_PixelFloat>() { return PF_PixelFormat_ARGB128; }

template <class Pixel>
struct Frame {
  // The buffer holds packed rows, and world.data points into it, so a copied Frame would still
  // point at the original's pixels; each benchmark keeps its Frame in place.
  std::vector<Pixel> pixels = std::vector<Pixel>(static_cast<size_t>(kWidth) * kHeight);
  PF_LayerDef world{};
  Frame() {
    world.data = pixels.data();
    // Rows have no padding: for example, 1920 × 4 = 7680 bytes for the 8-bit pixel.
    world.rowbytes = kWidth * static_cast<A_long>(sizeof(Pixel));
    world.width = kWidth;
    world.height = kHeight;
  }
};

HitPassCtx Dots(PF_PixelFormat format) {
  HitPassCtx ctx{};
  ctx.pixelFormat = format;
  ctx.dotRadius = 6.0;
  ctx.dotColor = PF_Pixel{255, 240, 40, 20};
  return ctx;
}

// Each dot moves 3 px to the right per sample.
std::vector<Hit> MovingDots() {
  std::vector<Hit> hits;
  for (int s = 0; s < kSamples; ++s) {
    // The hits are stored sample by sample, eight per sample: dot d at sample s sits at (200 +
    // 200d + 3s, 100 + 110d), so the last dot runs from x 1600 to 1645 at y 870, inside the frame.
    for (int d = 0; d < kDotsPerSample; ++d) hits.push_back(Hit{200.0 + 200.0 * d + 3.0 * s, 100.0 + 110.0 * d, 0, 0});
  }
  return hits;
}

template <class Pixel>
void BM_DrawMotionSamples(benchmark::State& state) {
  Frame<Pixel> output;
  const std::vector<Hit> hits = MovingDots();
  // Tells the draw how many hits each sample owns, in order; entries past the 16 samples stay
  // zero.
  int32_t perSample[kMaxTimeSamples] = {};
  for (int s = 0; s < kSamples; ++s) perSample[s] = kDotsPerSample;
  const HitPassCtx ctx = Dots(FormatOf<Pixel>());
  for (auto _ : state) {
    DrawMotionSamples(&output.world, FormatOf<Pixel>(), hits, kSamples, perSample, ctx);
    benchmark::DoNotOptimize(output.pixels.data());
  }
  // One item is one motion sample, so the reported rate is samples per second.
  state.SetItemsProcessed(state.iterations() * kSamples);
}

template <class Pixel>
void BM_AccumulatePass(benchmark::State& state) {
  Frame<Pixel> scratch;
  const std::vector<Hit> hits = MovingDots();
  // Only the first sample's eight dots are drawn, once and outside the timing, so the loop times
  // the summing alone.
  DrawHitsPass(&scratch.world, hits.data(), kDotsPerSample, Dots(FormatOf<Pixel>()));
  std::vector<float> accum(static_cast<size_t>(kWidth) * kHeight * 4, 0.0f);
  for (auto _ : state) {
    AccumulatePass(scratch.world, &accum, FormatOf<Pixel>(), PixelTraits<Pixel>::kFullScale);
    benchmark::DoNotOptimize(accum.data());
  }
}

template <class Pixel>
void BM_CompositeAccumOver(benchmark::State& state) {
  Frame<Pixel> output;
  std::vector<float> accum(static_cast<size_t>(kWidth) * kHeight * 4, 0.0f);
  // A 200 x 100 smear somewhere in the frame.
  for (int y = 500; y < 600; ++y) {
    for (int x = 800; x < 1000; ++x) {
      // Four floats per pixel: for example, (800, 500) starts at (500 × 1920 + 800) × 4 =
      // 3,843,200.
      float* p = &accum[(static_cast<size_t>(y) * kWidth + x) * 4];
      p[0] = 8.0f, p[1] = 8.0f, p[2] = 4.0f, p[3] = 1.0f;
    }
  }
  for (auto _ : state) {
    // Each sum is weighted by 1/16 = 0.0625, the mean over the samples.
    CompositeAccumOverT<Pixel>(&output.world, accum, 1.0 / kSamples, PixelTraits<Pixel>::kFullScale);
    benchmark::DoNotOptimize(output.pixels.data());
  }
}

}  // namespace

BENCHMARK_TEMPLATE(BM_DrawMotionSamples, PF_Pixel)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DrawMotionSamples, PF_Pixel16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DrawMotionSamples, PF_PixelFloat)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_AccumulatePass, PF_Pixel)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_AccumulatePass, PF_Pixel16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_AccumulatePass, PF_PixelFloat)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CompositeAccumOver, PF_Pixel)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CompositeAccumOver, PF_Pixel16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CompositeAccumOver, PF_PixelFloat)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
