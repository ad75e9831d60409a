// The motion-sample loop as the render runs it: which hits each sample draws, the weight of
// the average, and the first sample drawn straight when the buffers cannot be had.
#include <sys/mman.h>

#include <vector>

#include "StageWorlds.h"
#include "effect/Accumulate.h"

namespace {

// Dots of radius 0.5 centred on a pixel cover exactly that pixel: coverage 1 there and
// none at its neighbours, so every hit marks one pixel fully.
Hit HitOnPixel(int x, int y) { return Hit{x + 0.5, y + 0.5, 0.0, 0.0}; }

HitPassCtx RedDots(PF_PixelFormat format) {
  HitPassCtx ctx{};
  ctx.pixelFormat = format;
  ctx.useInstances = false;
  ctx.dotRadius = 0.5;
  ctx.dotColor = PF_Pixel{255, 255, 0, 0};
  return ctx;
}

template <class Pixel>
class AccumulateMotionTest : public ::testing::Test {
 protected:
  static constexpr double kTolerance = std::is_same_v<Pixel, PF_PixelFloat> ? 1e-6 : 1.0;

  void Draw(OwnedWorldT<Pixel>* output, const std::vector<Hit>& hits, int32_t sampleCount,
            const std::vector<int32_t>& perSample) {
    int32_t slots[kMaxTimeSamples] = {};
    for (size_t i = 0; i < perSample.size(); ++i) slots[i] = perSample[i];
    DrawMotionSamples(&output->world, FormatOfT<Pixel>(), hits, sampleCount, slots, RedDots(FormatOfT<Pixel>()));
  }
  void ExpectRedAt(OwnedWorldT<Pixel>& output, int x, int y, double alpha) {
    SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
    ExpectPixelNearT(output.At(x, y), alpha > 0.0 ? PixelOfT<Pixel>(alpha, 1, 0, 0) : Pixel{}, kTolerance);
  }
};
TYPED_TEST_SUITE(AccumulateMotionTest, StagePixelTypes);

TYPED_TEST(AccumulateMotionTest, EachSampleDrawsItsOwnHitsAndTheWeightIsOneOverS) {
  // Samples of 3, 0, 2 and 3 hits: every hit sits on its own pixel and is drawn once.
  OwnedWorldT<TypeParam> output(20, 3);
  std::vector<Hit> hits;
  for (int k = 0; k < 8; ++k) hits.push_back(HitOnPixel(2 * k + 1, 1));
  this->Draw(&output, hits, 4, {3, 0, 2, 3});
  for (int k = 0; k < 8; ++k) this->ExpectRedAt(output, 2 * k + 1, 1, 0.25);
  for (int x = 0; x < 20; x += 2) this->ExpectRedAt(output, x, 1, 0.0);
}

TYPED_TEST(AccumulateMotionTest, SamplesBeyondTheHitListEndTheLoopButKeepTheWeight) {
  // {3, 4} with only 5 hits: sample 0 is drawn at weight 1/2, sample 1 not at all.
  OwnedWorldT<TypeParam> output(12, 3);
  std::vector<Hit> hits;
  for (int k = 0; k < 5; ++k) hits.push_back(HitOnPixel(2 * k + 1, 1));
  this->Draw(&output, hits, 2, {3, 4});
  for (int k = 0; k < 3; ++k) this->ExpectRedAt(output, 2 * k + 1, 1, 0.5);
  for (int k = 3; k < 5; ++k) this->ExpectRedAt(output, 2 * k + 1, 1, 0.0);
}

TYPED_TEST(AccumulateMotionTest, StillMarkKeepsItsColourAndOneOfFourMixesAQuarter) {
  using Pixel = TypeParam;
  OwnedWorldT<Pixel> output(6, 3);
  output.Fill(PixelOfT<Pixel>(1.0, 0.0, 0.0, 0.8));
  // Pixel (1, 1) is marked in all four samples, pixel (4, 1) only in the first.
  const std::vector<Hit> hits = {HitOnPixel(1, 1), HitOnPixel(4, 1), HitOnPixel(1, 1), HitOnPixel(1, 1),
                                 HitOnPixel(1, 1)};
  this->Draw(&output, hits, 4, {2, 1, 1, 1});
  ExpectPixelNearT(output.At(1, 1), PixelOfT<Pixel>(1.0, 1.0, 0.0, 0.0), this->kTolerance);
  ExpectPixelNearT(output.At(4, 1), PixelOfT<Pixel>(1.0, 0.25, 0.0, 0.6), this->kTolerance);
  // Untouched pixels keep what the output held.
  ExpectPixelNearT(output.At(0, 0), PixelOfT<Pixel>(1.0, 0.0, 0.0, 0.8));
  ExpectPixelNearT(output.At(2, 1), PixelOfT<Pixel>(1.0, 0.0, 0.0, 0.8));
}

TYPED_TEST(AccumulateMotionTest, MarksOfOneSampleAreCombinedBeforeTheyAreSummed) {
  // Two full marks on one pixel in sample 0 make one opaque pixel, not an alpha sum of 2.
  OwnedWorldT<TypeParam> output(4, 3);
  this->Draw(&output, {HitOnPixel(1, 1), HitOnPixel(1, 1)}, 2, {2, 0});
  this->ExpectRedAt(output, 1, 1, 0.5);
}

TEST(AccumulateMotion, SampleCountsAndHitCountsFromTheBlockAreBounded) {
  const std::vector<Hit> hits = {HitOnPixel(1, 1), HitOnPixel(3, 1)};
  auto alphaAfter = [&](int32_t sampleCount, std::vector<int32_t> perSample, int x) {
    OwnedWorldT<PF_Pixel> output(6, 3);
    int32_t slots[kMaxTimeSamples] = {};
    for (size_t i = 0; i < perSample.size(); ++i) slots[i] = perSample[i];
    DrawMotionSamples(&output.world, PF_PixelFormat_ARGB32, hits, sampleCount, slots, RedDots(PF_PixelFormat_ARGB32));
    return static_cast<int>(output.At(x, 1).alpha);
  };
  EXPECT_EQ(alphaAfter(100, {1}, 1), 8);  // at most 32 samples: 255 / 32 = 7.97
  EXPECT_EQ(alphaAfter(0, {1}, 1), 255);  // at least one sample
  EXPECT_EQ(alphaAfter(-7, {1}, 1), 255);
  // A negative count ends the loop; the weight still counts every sample.
  EXPECT_EQ(alphaAfter(3, {1, -1, 1}, 1), 85);
  EXPECT_EQ(alphaAfter(3, {1, -1, 1}, 3), 0);
  // A count beyond the list ends the loop before anything is drawn.
  EXPECT_EQ(alphaAfter(3, {0x7fffffff, 1, 1}, 1), 0);
}

TEST(AccumulateMotion, UnusableOutputIsNotDrawn) {
  OwnedWorldT<PF_Pixel> output(4, 3);
  PF_LayerDef narrow = output.world;
  narrow.rowbytes = 3 * sizeof(PF_Pixel);
  int32_t slots[kMaxTimeSamples] = {1, 0};
  DrawMotionSamples(&narrow, PF_PixelFormat_ARGB32, {HitOnPixel(1, 1)}, 2, slots, RedDots(PF_PixelFormat_ARGB32));
  DrawMotionSamples(nullptr, PF_PixelFormat_ARGB32, {HitOnPixel(1, 1)}, 2, slots, RedDots(PF_PixelFormat_ARGB32));
  EXPECT_EQ(output.At(1, 1).alpha, 0);
}

TEST(AccumulateMotion, WithoutRoomForTheBuffersTheFirstSampleIsDrawnStraight) {
  if (!VANTREL_HUGE_ALLOCATIONS_FAIL) GTEST_SKIP() << "the address sanitizer aborts on huge allocations";
  // An 8-bit output of 2^28 x 2^20 pixels. The buffers hold the box of all marks, and a mark
  // in the far corner makes that box the whole output: 2^50 and 2^52 bytes, more than the
  // address space. Only the output's first four rows are backed, which is all a dot on row 1
  // can touch; the rest is reserved address space only.
  const size_t rowBytes = size_t{1} << 30;
  const size_t mapped = 4 * rowBytes;
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) GTEST_SKIP() << "no address space for the output";
  PF_LayerDef output{};
  output.data = memory;
  output.rowbytes = static_cast<A_long>(rowBytes);
  output.width = 1 << 28;
  output.height = 1 << 20;
  auto pixel = [&](int x, int y) { return static_cast<const PF_Pixel*>(memory)[y * (rowBytes / 4) + x]; };

  const std::vector<Hit> hits = {HitOnPixel(1, 1), HitOnPixel(5, 1), HitOnPixel(9, 1),
                                 HitOnPixel((1 << 28) - 2, (1 << 20) - 2)};
  int32_t slots[kMaxTimeSamples] = {2, 2};
  DrawMotionSamples(&output, PF_PixelFormat_ARGB32, hits, 2, slots, RedDots(PF_PixelFormat_ARGB32));
  ExpectPixelNearT(pixel(1, 1), PF_Pixel{255, 255, 0, 0});
  ExpectPixelNearT(pixel(5, 1), PF_Pixel{255, 255, 0, 0});
  ExpectPixelNearT(pixel(9, 1), PF_Pixel{});

  // A first sample without hits draws nothing at all then.
  slots[0] = 0;
  slots[1] = 4;
  DrawMotionSamples(&output, PF_PixelFormat_ARGB32, hits, 2, slots, RedDots(PF_PixelFormat_ARGB32));
  ExpectPixelNearT(pixel(9, 1), PF_Pixel{});
  ExpectPixelNearT(pixel(1, 1), PF_Pixel{255, 255, 0, 0});
  munmap(memory, mapped);
}

}  // namespace
