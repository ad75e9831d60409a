// Marks over partly transparent pixels and pictures that are not opaque: the dot over rule,
// the average of the motion samples over the output, instance copies of soft pictures, and
// the 16-bit dot colour. Expected values come from the straight-alpha over rule worked out
// here, by hand or in a few lines beside each case.
#include <cmath>
#include <memory>
#include <vector>

#include "PassSettings.h"
#include "StageWorlds.h"
#include "effect/Accumulate.h"
#include "effect/DrawHits.h"
#include "host/World.h"

namespace {

// Shares of full scale: alpha, red, green, blue.
struct Share {
  double a, r, g, b;
};

// Straight-alpha over of a source of alpha a and colour s onto a destination d.
Share Over(const Share& d, double a, const Share& s) {
  const double outA = d.a * (1.0 - a) + a;
  auto mix = [&](double sc, double dc) { return (a * sc + (1.0 - a) * d.a * dc) / outA; };
  return Share{outA, mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b)};
}

// The channels of a stored pixel as shares of full scale.
template <class Pixel>
Share ShareOf(const Pixel& p) {
  const double f = FullScaleOfT<Pixel>();
  return Share{p.alpha / f, p.red / f, p.green / f, p.blue / f};
}

// 8- and 16-bit stores may land one step either side of the exact share; faults move them by
// tens of steps.
template <class Pixel>
void ExpectShareT(const Pixel& actual, const Share& expected, const char* what) {
  const double f = FullScaleOfT<Pixel>();
  const double tolerance = std::is_same_v<Pixel, PF_PixelFloat> ? 1e-6 : 1.0;
  EXPECT_NEAR(actual.alpha, expected.a * f, tolerance) << what << " alpha";
  EXPECT_NEAR(actual.red, expected.r * f, tolerance) << what << " red";
  EXPECT_NEAR(actual.green, expected.g * f, tolerance) << what << " green";
  EXPECT_NEAR(actual.blue, expected.b * f, tolerance) << what << " blue";
}

template <class Pixel>
class SoftAlphaTest : public ::testing::Test {};
TYPED_TEST_SUITE(SoftAlphaTest, StagePixelTypes);

// A red dot of radius 2 at (10.5, 10.5) covers pixel (12, 10) by 0.5 and pixel (12, 11) by
// 2.5 - sqrt(5); both lie over soft destinations of several alphas.
TYPED_TEST(SoftAlphaTest, DotRimOverPartlyTransparentPixels) {
  using Pixel = TypeParam;
  const struct {
    double da;
    Share colour;
  } destinations[] = {
      {0.5, {0, 0.0, 1.0, 0.4}},
      {0.25, {0, 0.2, 0.6, 1.0}},
      {0.75, {0, 1.0, 1.0, 0.0}},
  };
  for (const auto& dest : destinations) {
    OwnedWorldT<Pixel> world(24, 24);
    const Pixel under = PixelOfT<Pixel>(dest.da, dest.colour.r, dest.colour.g, dest.colour.b);
    world.At(12, 10) = under;
    world.At(12, 11) = under;
    const Hit hit{10.5, 10.5, 0, 0};
    DrawHitsPass(&world.world, &hit, 1, DotCtx(FormatOfT<Pixel>(), 2.0, PF_Pixel{0, 255, 0, 0}));

    const Share red{1, 1, 0, 0};
    ExpectShareT(world.At(12, 10), Over(ShareOf(under), 0.5, red), "half cover");
    ExpectShareT(world.At(12, 11), Over(ShareOf(under), 2.5 - std::sqrt(5.0), red), "rim");
  }
}

TYPED_TEST(SoftAlphaTest, DotOverHalfTransparentGreenByHand) {
  using Pixel = TypeParam;
  // Destination alpha 1/2, green; a red dot of cover 1/2 over it: out-alpha 3/4, red
  // (1/2) / (3/4) = 2/3, green (1/2 x 1/2) / (3/4) = 1/3.
  OwnedWorldT<Pixel> world(24, 24);
  world.At(12, 10) = PixelOfT<Pixel>(0.5, 0.0, 1.0, 0.0);
  const Hit hit{10.5, 10.5, 0, 0};
  DrawHitsPass(&world.world, &hit, 1, DotCtx(FormatOfT<Pixel>(), 2.0, PF_Pixel{0, 255, 0, 0}));
  const Share under = ShareOf(world.At(12, 10));
  EXPECT_NEAR(under.a, 0.75, 0.003);
  EXPECT_NEAR(under.r, 2.0 / 3.0, 0.004);
  EXPECT_NEAR(under.g, 1.0 / 3.0, 0.004);
}

// The average of the samples goes over the output by the same rule, with f = min(1, A w).
TYPED_TEST(SoftAlphaTest, SampleAverageOverPartlyTransparentPixels) {
  using Pixel = TypeParam;
  const struct {
    float sumA, sumR, sumG, sumB;  // premultiplied sums of the samples
    double w;
    Share dest;
  } cases[] = {
      // One red sample of four over half-transparent green: f 1/4, m 5/8, red 2/5, green 3/5.
      {1.0f, 1.0f, 0.0f, 0.0f, 0.25, {0.5, 0.0, 1.0, 0.0}},
      {2.0f, 1.0f, 2.0f, 0.5f, 0.25, {0.25, 1.0, 0.2, 0.6}},
      {0.5f, 0.5f, 0.0f, 0.25f, 0.5, {0.75, 0.0, 0.0, 1.0}},
      {3.0f, 0.0f, 3.0f, 3.0f, 0.5, {0.4, 1.0, 1.0, 0.0}},  // f limited to 1
  };
  for (const auto& c : cases) {
    OwnedWorldT<Pixel> target(2, 1);
    target.At(0, 0) = PixelOfT<Pixel>(c.dest.a, c.dest.r, c.dest.g, c.dest.b);
    const Share under = ShareOf(target.At(0, 0));
    const std::vector<float> accum = {c.sumA, c.sumR, c.sumG, c.sumB, 0.0f, 0.0f, 0.0f, 0.0f};
    CompositeAccumOverT<Pixel>(&target.world, accum, c.w, FullScaleOfT<Pixel>());
    const double f = std::min(1.0, c.sumA * c.w);
    const Share average{1.0, c.sumR / c.sumA, c.sumG / c.sumA, c.sumB / c.sumA};
    ExpectShareT(target.At(0, 0), Over(under, f, average), "average");
  }
  // The first case by hand.
  OwnedWorldT<Pixel> target(1, 1);
  target.At(0, 0) = PixelOfT<Pixel>(0.5, 0.0, 1.0, 0.0);
  CompositeAccumOverT<Pixel>(&target.world, {1.0f, 1.0f, 0.0f, 0.0f}, 0.25, FullScaleOfT<Pixel>());
  const Share out = ShareOf(target.At(0, 0));
  EXPECT_NEAR(out.a, 0.625, 0.003);
  EXPECT_NEAR(out.r, 0.4, 0.004);
  EXPECT_NEAR(out.g, 0.6, 0.004);
}

// A 2 x 1 picture: an opaque red pixel beside a green one of alpha a1. Drawn at scale 1,
// unturned, at (10.5, 10.5): target pixel 10 samples halfway between the two, pixel 9 half
// on the red one and half outside, pixel 11 half on the green one and half outside.
TYPED_TEST(SoftAlphaTest, SoftPictureMixesColourByAlphaAndFadesAtItsEdge) {
  using Pixel = TypeParam;
  constexpr PF_PixelFormat kFormat = FormatOfT<Pixel>();
  for (double a1 : {0.25, 0.5, 0.1}) {
    sim::OwnedWorld image(kFormat, 2, 1);
    const double f = FullScaleOfT<Pixel>();
    image.SetRaw(0, 0, f, f, 0, 0);
    image.SetRaw(1, 0, a1 * f, 0, f, 0);
    const double stored1 = static_cast<const Pixel*>(image.PixelAddress(1, 0))->alpha / f;

    OwnedWorldT<Pixel> world(24, 24);
    std::vector<PF_LayerDef*> layers{image.def()};
    std::vector<double> scales{1.0};
    const Hit hit{10.5, 10.5, 0, 0};
    DrawHitsPass(&world.world, &hit, 1, InstanceCtx(kFormat, &layers, &scales));

    // Pixel 10: weights 1/2 and 1/2. Alpha 1/2 + a1/2; the colour is weighted by each tap's
    // alpha, so red 1/2 / Sa and green (a1/2) / Sa rather than 1/2 each.
    const double sa = 0.5 + 0.5 * stored1;
    ExpectShareT(world.At(10, 10), Share{sa, 0.5 / sa, 0.5 * stored1 / sa, 0.0}, "between");
    // Pixels 9 and 11: the tap outside the picture is transparent, so alpha halves and the
    // colour stays that of the pixel inside.
    ExpectShareT(world.At(9, 10), Share{0.5, 1.0, 0.0, 0.0}, "left edge");
    ExpectShareT(world.At(11, 10), Share{0.5 * stored1, 0.0, 1.0, 0.0}, "right edge");
    EXPECT_EQ(world.At(12, 10).alpha, 0);
    EXPECT_EQ(world.At(10, 11).alpha, 0);
  }
}

// floor(C x 32768 / 255): where C x 128.50196 has a fraction of one half or more, rounding
// would give one step more.
TEST(SixteenBitDotColour, IsFloored) {
  const struct {
    A_u_char c;
    A_u_short stored;
  } cases[] = {{1, 128}, {3, 385}, {101, 12978}, {77, 9894}, {128, 16448}, {255, 32768}, {0, 0}};
  for (const auto& c : cases) {
    OwnedWorldT<PF_Pixel16> world(8, 8);
    const Hit hit{4.0, 4.0, 0, 0};
    DrawHitsPass(&world.world, &hit, 1, DotCtx(PF_PixelFormat_ARGB64, 2.0, PF_Pixel{0, c.c, c.c, 255}));
    const PF_Pixel16& p = world.At(3, 3);  // fully covered, over transparency
    EXPECT_EQ(p.alpha, 32768) << int(c.c);
    EXPECT_EQ(p.red, c.stored) << int(c.c);
    EXPECT_EQ(p.green, c.stored) << int(c.c);
    EXPECT_EQ(p.blue, 32768) << int(c.c);
  }
}

}  // namespace
