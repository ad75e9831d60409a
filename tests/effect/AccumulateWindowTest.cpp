// The motion samples summed in the window of their marks against the plain way, pixel for
// pixel and bit for bit: a scratch world and a sum buffer of the whole frame, the scratch
// cleared before every sample, the whole frame summed and composited.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "RenderRig.h"
#include "StageWorlds.h"
#include "effect/Accumulate.h"

namespace {

template <class Pixel>
void PlainMotionSamplesT(PF_LayerDef* output, const std::vector<Hit>& hits, int32_t sampleCount,
                         const int32_t* perSample, const HitPassCtx& ctx) {
  const int32_t samples = std::clamp<int32_t>(sampleCount, 1, kMaxTimeSamples);
  OwnedWorldT<Pixel> scratch(output->width, output->height, 0);
  std::vector<float> accum(static_cast<size_t>(output->width) * static_cast<size_t>(output->height) * 4, 0.0f);
  int64_t first = 0;
  for (int32_t k = 0; k < samples; ++k) {
    const int64_t count = perSample[k];
    if (count < 0 || first + count > static_cast<int64_t>(hits.size())) break;
    if (count > 0) {
      scratch.Fill(Pixel{});
      DrawHitsPass(&scratch.world, hits.data() + first, static_cast<size_t>(count), ctx);
      AccumulatePass(scratch.world, &accum, FormatOfT<Pixel>(), FullScaleOfT<Pixel>());
    }
    first += count;
  }
  CompositeAccumOverT<Pixel>(output, accum, 1.0 / samples, FullScaleOfT<Pixel>());
}

// Same bits, where a NaN channel matches any NaN (its sign is left open by the arithmetic).
template <class Pixel>
bool SameBits(const Pixel& a, const Pixel& b) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    auto same = [](float x, float y) { return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, 4) == 0; };
    return same(a.alpha, b.alpha) && same(a.red, b.red) && same(a.green, b.green) && same(a.blue, b.blue);
  } else {
    return std::memcmp(&a, &b, sizeof(Pixel)) == 0;
  }
}

template <class Pixel>
::testing::AssertionResult SamePixels(const std::vector<Pixel>& a, const std::vector<Pixel>& b, int stride) {
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i]))
      return ::testing::AssertionFailure() << "pixel " << i % stride << ", " << i / stride << " differs";
  return ::testing::AssertionSuccess();
}

// One random motion-blur frame: an output with random contents, hits moving across it (many at
// or beyond the edges), per-sample counts with gaps and early ends, dots or instance stamps.
struct MotionCase {
  int width, height;
  std::vector<Hit> hits;
  int32_t sampleCount;
  int32_t perSample[kMaxTimeSamples] = {};
  HitPassCtx ctx{};
};

template <class Pixel>
MotionCase RandomCaseT(std::mt19937& rng, const std::vector<PF_LayerDef*>* stamps, const std::vector<double>* scales) {
  MotionCase c;
  std::uniform_int_distribution<int> size(1, 90);
  c.width = size(rng);
  c.height = size(rng);
  c.sampleCount = std::uniform_int_distribution<int>(-1, 34)(rng);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int samples = std::clamp(c.sampleCount, 1, kMaxTimeSamples);
  for (int k = 0; k < samples; ++k) {
    const int roll = static_cast<int>(rng() % 12);
    c.perSample[k] = roll == 0 ? 0 : roll == 1 ? -1 : roll == 2 ? 100000 : static_cast<int32_t>(rng() % 5);
  }
  // Marks that start near an edge or corner and move a few pixels per sample.
  const int total = static_cast<int>(rng() % 40);
  for (int i = 0; i < total; ++i) {
    const double x = (unit(rng) * 1.4 - 0.2) * c.width, y = (unit(rng) * 1.4 - 0.2) * c.height;
    const int edge = static_cast<int>(rng() % 6);
    Hit h{x + 3.0 * (i % 7), y - 2.0 * (i % 5), unit(rng) * 6.0, unit(rng) * 6.0};
    if (edge == 0) h.x = 0.0;
    if (edge == 1) h.y = c.height - 0.5;
    if (edge == 2) h.x = std::nan("");
    if (edge == 3) h.y = -1e9;
    c.hits.push_back(h);
  }
  c.ctx.pixelFormat = FormatOfT<Pixel>();
  c.ctx.dotRadius = (rng() % 4 == 0) ? 0.5 : 0.5 + unit(rng) * 9.0;
  c.ctx.dotColor = PF_Pixel{255, static_cast<A_u_char>(rng()), static_cast<A_u_char>(rng()), 40};
  if (stamps && rng() % 2 == 0) {
    c.ctx.useInstances = true;
    c.ctx.instanceLayers = stamps;
    c.ctx.instanceScales = scales;
    c.ctx.instanceOrder = rng() % 2 ? kInstanceOrderRandom : kInstanceOrderCycle;
    c.ctx.rotationMode = static_cast<int32_t>(rng() % 5);
    c.ctx.randomSeed = static_cast<int32_t>(rng());
    c.ctx.rotation = unit(rng) * 7.0;
  }
  return c;
}

template <class Pixel>
Pixel RandomOutputPixelT(std::mt19937& rng) {
  constexpr double kFull = FullScaleOfT<Pixel>();
  const int kind = static_cast<int>(rng() % 4);
  const double alpha = kind == 0 ? 0.0 : kind == 1 ? 1.0 : (rng() % 1000) / 1000.0;
  auto share = [&]() { return (rng() % 1001) / 1000.0; };
  Pixel p = PixelOfT<Pixel>(alpha, share(), share(), share());
  if (kind == 3) p.alpha = static_cast<ChannelOfT<Pixel>>(p.alpha / 2 + (kFull > 1.0 ? 1 : 0));
  return p;
}

// Images stamped in instance mode: two sizes, partly transparent.
template <class Pixel>
struct StampImagesT {
  OwnedWorldT<Pixel> small{5, 3}, large{12, 9};
  std::vector<PF_LayerDef*> layers{&small.world, &large.world};
  std::vector<double> scales{1.0, 0.7};
  StampImagesT() {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) small.At(x, y) = PixelOfT<Pixel>(x == 2 ? 1.0 : 0.5, 0.2 * x, 0.3 * y, 1.0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) large.At(x, y) = PixelOfT<Pixel>((x + y) % 3 ? 1.0 : 0.25, x / 12.0, 0.1, y / 9.0);
  }
};

template <class Pixel>
::testing::AssertionResult RunCaseT(std::mt19937& rng, const MotionCase& c) {
  OwnedWorldT<Pixel> windowed(c.width, c.height), plain(c.width, c.height);
  for (Pixel& p : windowed.pixels) p = RandomOutputPixelT<Pixel>(rng);
  plain.pixels = windowed.pixels;
  DrawMotionSamples(&windowed.world, FormatOfT<Pixel>(), c.hits, c.sampleCount, c.perSample, c.ctx);
  PlainMotionSamplesT<Pixel>(&plain.world, c.hits, c.sampleCount, c.perSample, c.ctx);
  return SamePixels(windowed.pixels, plain.pixels, windowed.stride);
}

template <class Pixel>
class AccumulateWindowTest : public ::testing::Test {};
TYPED_TEST_SUITE(AccumulateWindowTest, StagePixelTypes);

TYPED_TEST(AccumulateWindowTest, WindowedSamplesMatchTheWholeFrame) {
  using Pixel = TypeParam;
  StampImagesT<Pixel> stamps;
  std::mt19937 rng(1217);
  // Frames follow one another, so buffers kept from a frame serve the next in another size.
  for (int round = 0; round < 500; ++round) {
    const MotionCase c = RandomCaseT<Pixel>(rng, &stamps.layers, &stamps.scales);
    ASSERT_TRUE(RunCaseT<Pixel>(rng, c)) << "round " << round;
  }
}

TYPED_TEST(AccumulateWindowTest, MarksAtTheCornersStretchTheWindow) {
  using Pixel = TypeParam;
  // A mark in opposite corners in different samples, and one that moves off the frame.
  MotionCase c;
  c.width = 40;
  c.height = 30;
  c.hits = {Hit{0.2, 0.3, 0, 0}, Hit{39.9, 29.6, 0, 0}, Hit{20, 31.5, 0, 0}, Hit{45, 15, 0, 0}, Hit{-3.5, 29, 0, 0}};
  c.sampleCount = 4;
  c.perSample[0] = 1;
  c.perSample[1] = 1;
  c.perSample[2] = 2;
  c.perSample[3] = 1;
  c.ctx.pixelFormat = FormatOfT<Pixel>();
  c.ctx.dotRadius = 3.0;
  c.ctx.dotColor = PF_Pixel{255, 10, 200, 90};
  std::mt19937 rng(5);
  EXPECT_TRUE(RunCaseT<Pixel>(rng, c));
}

TYPED_TEST(AccumulateWindowTest, FramesOnSeveralThreadsAtOnce) {
  using Pixel = TypeParam;
  std::vector<std::thread> threads;
  std::vector<int> failures(6, 0);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t, &failures] {
      StampImagesT<Pixel> stamps;
      std::mt19937 rng(100 + t);
      for (int round = 0; round < 80; ++round)
        if (!RunCaseT<Pixel>(rng, RandomCaseT<Pixel>(rng, &stamps.layers, &stamps.scales))) ++failures[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 6; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// The whole render with "Grow Bounds": the output is larger than the layer and offset from it,
// marks lie in the grown margin and at its edges, and the input is laid in first.
TEST(AccumulateWindowRender, GrownOutputMatchesThePlainAverage) {
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
    RenderRig rig;
    rig.records[kParamCompositeOnOriginal].u.bd.value = 1;
    rig.records[kParamDotSize].u.fs_d.value = 3.0;
    const double full = FullScaleOf(format);
    sim::OwnedWorld input(format, 30, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) input.SetRaw(x, y, (x + y) % 4 ? full : full * 0.5, full * x / 30.0, full * 0.5, full * y / 20.0);
    sim::OwnedWorld output(format, 50, 36, sim::WorldLayout{8});
    const std::vector<Hit> hits = {Hit{-9.0, -7.0, 0, 0}, Hit{40.5, 28.0, 0, 0}, Hit{-6.0, 10.0, 0, 0},
                                   Hit{41.9, -8.0, 0, 0}, Hit{14.0, 9.5, 0, 0},  Hit{16.5, 9.5, 0, 0}};
    BlockPtr block = RenderRig::Block(hits);
    block->sampleCount = 3;
    block->hitsPerSample[0] = 2;
    block->hitsPerSample[1] = 3;
    block->hitsPerSample[2] = 1;
    block->originOffset = {10, 8};
    // Layer pixel space to output pixels: the output starts 10 and 8 pixels before the layer.
    rig.in.pre_effect_source_origin_x = 10;
    rig.in.pre_effect_source_origin_y = 8;
    ASSERT_EQ(rig.Run(output.def(), input.def(), block.get()), PF_Err_NONE);

    // The plain frame: the input laid in at (10, 8), then the plain average of the samples.
    const size_t bpp = BytesPerPixelOf(format);
    auto plainT = [&](auto pixel) {
      using Pixel = decltype(pixel);
      OwnedWorldT<Pixel> plain(50, 36, 0);
      for (int y = 0; y < 20; ++y)
        std::memcpy(&plain.At(10, y + 8), input.PixelAddress(0, y), 30 * bpp);
      std::vector<Hit> shifted = hits;
      for (Hit& h : shifted) h.x += 10.0, h.y += 8.0;
      HitPassCtx ctx{};
      ctx.pixelFormat = format;
      ctx.dotRadius = 3.0;
      ctx.dotColor = rig.records[kParamDotColor].u.cd.value;
      PlainMotionSamplesT<Pixel>(&plain.world, shifted, 3, block->hitsPerSample, ctx);
      for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 50; ++x)
          ASSERT_TRUE(SameBits(*static_cast<const Pixel*>(output.PixelAddress(x, y)), plain.At(x, y)))
              << "format " << format << " pixel " << x << ", " << y;
    };
    if (format == PF_PixelFormat_ARGB128) plainT(PF_PixelFloat{});
    if (format == PF_PixelFormat_ARGB64) plainT(PF_Pixel16{});
    if (format == PF_PixelFormat_ARGB32) plainT(PF_Pixel{});
  }
}

}  // namespace
