// Summing drawn passes into the premultiplied float buffer and compositing their average
// over a world, in each pixel format.
#include <cmath>
#include <vector>

#include "StageWorlds.h"
#include "effect/Accumulate.h"

namespace {

template <class Pixel>
class AccumulateTest : public ::testing::Test {
 protected:
  static constexpr double kFull = FullScaleOfT<Pixel>();
  // 8- and 16-bit stores are off by at most one step from the exact share; float by rounding.
  static constexpr double kTolerance = std::is_same_v<Pixel, PF_PixelFloat> ? 1e-6 : 1.0;

  void Composite(OwnedWorldT<Pixel>* target, const std::vector<float>& accum, double w) {
    CompositeAccumOverT<Pixel>(&target->world, accum, w, kFull);
  }
};
TYPED_TEST_SUITE(AccumulateTest, StagePixelTypes);

TYPED_TEST(AccumulateTest, PassAddsAlphaAndAlphaWeightedColourPerPixel) {
  using Pixel = TypeParam;
  // 3 x 2 with padded rows: the buffer is packed row after row, four floats per pixel.
  OwnedWorldT<Pixel> scratch(3, 2);
  scratch.At(0, 0) = PixelOfT<Pixel>(1.0, 1.0, 0.0, 0.2);
  scratch.At(1, 0) = PixelOfT<Pixel>(0.0, 1.0, 1.0, 1.0);  // transparent: adds nothing
  scratch.At(2, 1) = PixelOfT<Pixel>(0.5, 0.5, 1.0, 0.0);
  std::vector<float> accum(3 * 2 * 4, 0.0f);
  AccumulatePass(scratch.world, &accum, FormatOfT<Pixel>(), this->kFull);
  AccumulatePass(scratch.world, &accum, FormatOfT<Pixel>(), this->kFull);

  const double a2 = scratch.At(2, 1).alpha / this->kFull;  // 0.5, or 128/255 in 8 bits
  const std::vector<double> expected = {
      2.0, 2.0, 0.0, 2.0 * (scratch.At(0, 0).blue / this->kFull),  // pixel (0, 0) twice
      0.0, 0.0, 0.0, 0.0,                                           // transparent
      0.0, 0.0, 0.0, 0.0,                                           // untouched
      0.0, 0.0, 0.0, 0.0,
      0.0, 0.0, 0.0, 0.0,
      2.0 * a2, 2.0 * a2 * (scratch.At(2, 1).red / this->kFull), 2.0 * a2, 0.0,  // pixel (2, 1) twice
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(accum[i], expected[i], 1e-6) << "float " << i;
}

TYPED_TEST(AccumulateTest, CompositeOfTheAverageFollowsTheOverRule) {
  using Pixel = TypeParam;
  OwnedWorldT<Pixel> target(4, 2);
  target.Fill(PixelOfT<Pixel>(1.0, 0.0, 0.0, 0.8));  // opaque blue-ish
  target.At(2, 0) = PixelOfT<Pixel>(0.0, 0.0, 0.0, 0.0);
  target.At(3, 0) = PixelOfT<Pixel>(1.0, 1.0, 1.0, 1.0);
  target.At(1, 1) = PixelOfT<Pixel>(0.0, 0.0, 0.0, 0.0);
  target.At(2, 1) = PixelOfT<Pixel>(0.0, 0.0, 0.0, 0.0);
  std::vector<float> accum(4 * 2 * 4, 0.0f);
  auto put = [&](int x, int y, float a, float r, float g, float b) {
    float* p = &accum[(static_cast<size_t>(y) * 4 + x) * 4];
    p[0] = a, p[1] = r, p[2] = g, p[3] = b;
  };
  put(0, 0, 4.0f, 4.0f, 0.0f, 0.0f);  // an opaque red mark in all four samples
  put(1, 0, 1.0f, 1.0f, 0.0f, 0.0f);  // the same mark in one of four samples
  put(2, 0, 1.0f, 1.0f, 0.0f, 0.0f);  // ... over a transparent pixel
  put(3, 0, 2.0f, 0.0f, 2.0f, 0.0f);  // a half-transparent green mark in all four samples
  put(0, 1, 1e-6f, 1e-6f, 0.0f, 0.0f);  // too faint to count
  put(1, 1, 5e-4f, 5e-4f, 0.0f, 0.0f);  // faint red marks, above the floor of 1e-6 ...
  put(2, 1, 2e-6f, 0.0f, 2e-6f, 0.0f);  // ... green ones just above it
  this->Composite(&target, accum, 0.25);

  const double tol = this->kTolerance;
  ExpectPixelNearT(target.At(0, 0), PixelOfT<Pixel>(1.0, 1.0, 0.0, 0.0), tol);
  // f = 0.25: alpha stays full, colour = a quarter of the mark plus three quarters of the pixel.
  ExpectPixelNearT(target.At(1, 0), PixelOfT<Pixel>(1.0, 0.25, 0.0, 0.6), tol);
  ExpectPixelNearT(target.At(2, 0), PixelOfT<Pixel>(0.25, 1.0, 0.0, 0.0), tol);
  ExpectPixelNearT(target.At(3, 0), PixelOfT<Pixel>(1.0, 0.5, 1.0, 0.5), tol);
  // Over transparency the faintest counted marks keep their own colour, at alpha A / 4.
  ExpectPixelNearT(target.At(1, 1), PixelOfT<Pixel>(1.25e-4, 1.0, 0.0, 0.0), tol);
  ExpectPixelNearT(target.At(2, 1), PixelOfT<Pixel>(5e-7, 0.0, 1.0, 0.0), tol);
  // Pixels with no or almost no alpha sum keep what the target held.
  ExpectPixelNearT(target.At(0, 1), PixelOfT<Pixel>(1.0, 0.0, 0.0, 0.8));
  ExpectPixelNearT(target.At(3, 1), PixelOfT<Pixel>(1.0, 0.0, 0.0, 0.8));
}

TYPED_TEST(AccumulateTest, IntegerStoresClampAndNotANumberStoresZero) {
  using Pixel = TypeParam;
  OwnedWorldT<Pixel> target(3, 1);
  std::vector<float> accum = {1.0f, 10.0f, 0.5f, -3.0f,  // colour sums beyond full scale and below zero
                              1.0f, std::nanf(""), 0.0f, 0.0f,  // a colour that is not a number
                              std::nanf(""), 1.0f, 1.0f, 1.0f};  // an alpha sum that is not a number
  this->Composite(&target, accum, 1.0);
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    ExpectPixelNearT(target.At(0, 0), PF_PixelFloat{1.0f, 10.0f, 0.5f, -3.0f}, 1e-6);
    EXPECT_TRUE(std::isnan(target.At(1, 0).red));
  } else {
    const double top = std::is_same_v<Pixel, PF_Pixel> ? 255.0 : 65535.0;
    ExpectPixelNearT(target.At(0, 0), Pixel{StoredT<Pixel>(1.0), static_cast<ChannelOfT<Pixel>>(top),
                                            StoredT<Pixel>(0.5), 0});
    EXPECT_EQ(target.At(1, 0).red, 0);
  }
  ExpectPixelNearT(target.At(2, 0), Pixel{});
}

TEST(Accumulate, MismatchedBuffersAndWorldsAreLeftAlone) {
  OwnedWorldT<PF_Pixel> world(4, 4);
  world.Fill(PF_Pixel{255, 1, 2, 3});
  std::vector<float> shortAccum(4 * 4 * 4 - 1, 1.0f);
  AccumulatePass(world.world, &shortAccum, PF_PixelFormat_ARGB32, 255.0);
  EXPECT_EQ(shortAccum[0], 1.0f);
  CompositeAccumOverT<PF_Pixel>(&world.world, shortAccum, 1.0, 255.0);
  ExpectPixelNearT(world.At(0, 0), PF_Pixel{255, 1, 2, 3});

  // An 8-bit world is too narrow to be read as float pixels.
  std::vector<float> accum(4 * 4 * 4, 0.0f);
  AccumulatePass(world.world, &accum, PF_PixelFormat_ARGB128, 1.0);
  EXPECT_EQ(accum[0], 0.0f);
  PF_LayerDef empty = world.world;
  empty.height = 0;
  AccumulatePass(empty, &accum, PF_PixelFormat_ARGB32, 255.0);
  EXPECT_EQ(accum[0], 0.0f);
}

}  // namespace
