// Dots and instance copies in each pixel format, checked against hand-worked pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PassSettings.h"
#include "StageWorlds.h"
#include "effect/DrawHits.h"
#include "host/World.h"

namespace {

// π to double precision; the turn cases below build their angles in radians from it.
constexpr double kPi = 3.141592653589793;

// Reads the pixel at (x, y) by casting the address the world reports to the test's pixel type, so
// the caller must pick the Pixel that matches the world's format.
template <class Pixel>
const Pixel& At(const sim::OwnedWorld& w, int x, int y) {
  return *static_cast<const Pixel*>(w.PixelAddress(x, y));
}

// An image whose pixel (x, y) is opaque with red = x, green = y in 8-bit steps.
template <class Pixel>
std::unique_ptr<sim::OwnedWorld> GridImage(int width, int height) {
  // f rescales 8-bit steps to the format's full scale, so every format stores the same
  // proportions. Pixel (2, 1) in 8-bit is alpha 255, red 30, green 20, blue 50: red and green
  // together name the source pixel.
  auto w = std::make_unique<sim::OwnedWorld>(FormatOfT<Pixel>(), width, height);
  const double f = FullScaleOfT<Pixel>() / 255.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) w->SetRaw(x, y, 255 * f, (10 + 10 * x) * f, (10 + 10 * y) * f, 50 * f);
  return w;
}

template <class Pixel>
class DrawHitsFormatTest : public ::testing::Test {};
// Each typed test below runs once for every pixel type in StagePixelTypes.
TYPED_TEST_SUITE(DrawHitsFormatTest, StagePixelTypes);

// The hit sits on the centre of pixel (10, 10) with radius 2. Pixel 12's centre is 2 away, so its
// coverage is (2 + 0.5) − 2 = 0.5. Pixel 13's centre is 3 away, giving −0.5, so it is left
// untouched.
TYPED_TEST(DrawHitsFormatTest, DotCoverageAtTheRimOverTransparency) {
  using Pixel = TypeParam;
  constexpr double kFull = FullScaleOfT<Pixel>();
  sim::OwnedWorld world(FormatOfT<Pixel>(), 24, 24, sim::WorldLayout{12});
  const Hit hit{10.5, 10.5, 0, 0};
  // The colour's alpha byte is 0, yet the centre is expected to come out opaque: only coverage
  // sets the dot's alpha.
  DrawHitsPass(world.def(), &hit, 1, DotCtx(FormatOfT<Pixel>(), 2.0, PF_Pixel{0, 255, 128, 0}));

  const double red = kFull;  // red 255 is full scale in every format
  // In 16-bit the dot colour scales by 32768/255 and floors, so green 128 gives 128·32768/255 =
  // 16448.25, stored as 16448. In float the expected value is 128/255 taken in single precision.
  const double green = FormatOfT<Pixel>() == PF_PixelFormat_ARGB64 ? 16448.0
                       : FormatOfT<Pixel>() == PF_PixelFormat_ARGB128 ? double(128.0f / 255.0f)
                                                                          : 128.0;
  // Pixel 10: full cover; pixel 12: distance 2, coverage 0.5; pixel 13: none.
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 10, 10).alpha, kFull);
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 10, 10).red, red);
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 10, 10).green, green);
  const double half = FormatOfT<Pixel>() == PF_PixelFormat_ARGB32 ? 128.0 : kFull * 0.5;  // 127.5 rounds up
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 12, 10).alpha, half);
  // Over transparency the colour stays the dot's colour.
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 12, 10).red, red);
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 12, 10).green, green);
  // Both the pixel to the right and the pixel below at distance 3 stay transparent.
  EXPECT_EQ(At<Pixel>(world, 13, 10).alpha, 0);
  EXPECT_EQ(At<Pixel>(world, 10, 13).alpha, 0);
}

// Pixel (12, 10) starts opaque blue. With coverage 0.5 the over rule gives alpha 0.5 + 0.5 = 1.
// Red is 0.5·255 + 0.5·0 = 127.5, which is stored as 128 in 8-bit. Blue is the mirror case, 0.5·0
// + 0.5·255.
TYPED_TEST(DrawHitsFormatTest, DotOverOpaquePixelMixesByCoverage) {
  using Pixel = TypeParam;
  constexpr double kFull = FullScaleOfT<Pixel>();
  sim::OwnedWorld world(FormatOfT<Pixel>(), 24, 24);
  world.SetRaw(12, 10, kFull, 0, 0, kFull);
  const Hit hit{10.5, 10.5, 0, 0};
  DrawHitsPass(world.def(), &hit, 1, DotCtx(FormatOfT<Pixel>(), 2.0, PF_Pixel{0, 255, 0, 0}));
  const double half = FormatOfT<Pixel>() == PF_PixelFormat_ARGB32 ? 128.0 : kFull * 0.5;
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 12, 10).alpha, kFull);
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 12, 10).red, half);
  EXPECT_DOUBLE_EQ(At<Pixel>(world, 12, 10).blue, FormatOfT<Pixel>() == PF_PixelFormat_ARGB32 ? 128.0 : half);
}

// The hit sits on a pixel corner and the image has whole sizes, so every target pixel centre lands
// exactly on a source pixel centre. For (24, 22): (24.5 − 20 + 5, 22.5 − 20 + 3) = (9.5, 5.5),
// which is source (9, 5). Column 25 would map to 10.5 and row 23 to 6.5, both outside the image.
TYPED_TEST(DrawHitsFormatTest, InstanceRectangleAndTaps) {
  using Pixel = TypeParam;
  auto image = GridImage<Pixel>(10, 6);
  sim::OwnedWorld world(FormatOfT<Pixel>(), 40, 40, sim::WorldLayout{0, true});
  std::vector<PF_LayerDef*> layers{image->def()};
  std::vector<double> scales{1.0};
  const Hit hit{20, 20, 0, 0};
  DrawHitsPass(world.def(), &hit, 1, InstanceCtx(FormatOfT<Pixel>(), &layers, &scales));

  // Rectangle columns 15..25, rows 17..23; (15, 17) is source (0, 0) alone, (16, 18) source (1, 1).
  const Pixel& p0 = At<Pixel>(world, 15, 17);
  const Pixel& s0 = At<Pixel>(*image, 0, 0);
  EXPECT_EQ(p0.alpha, s0.alpha);
  EXPECT_EQ(p0.red, s0.red);
  EXPECT_EQ(p0.green, s0.green);
  const Pixel& p1 = At<Pixel>(world, 16, 18);
  const Pixel& s1 = At<Pixel>(*image, 1, 1);
  EXPECT_EQ(p1.red, s1.red);
  EXPECT_EQ(p1.green, s1.green);
  const Pixel& p9 = At<Pixel>(world, 24, 22);
  EXPECT_EQ(p9.red, At<Pixel>(*image, 9, 5).red);
  // The borders just outside the rectangle must stay transparent along their whole length, not
  // only next to the copy.
  for (int y = 0; y < 40; ++y) {
    EXPECT_EQ(At<Pixel>(world, 25, y).alpha, 0) << y;  // its taps fall outside the image
    EXPECT_EQ(At<Pixel>(world, 14, y).alpha, 0) << y;
  }
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(At<Pixel>(world, x, 16).alpha, 0) << x;
    EXPECT_EQ(At<Pixel>(world, x, 23).alpha, 0) << x;
  }
}

// The first check is exact: 0.825… equals the count 13842010 over 2^24. The random instance order
// and the random-turn test below use these same values.
TEST(HashUnitTest, KnownValues) {
  EXPECT_EQ(HashUnit(0, 0, 0x85ebca77u), 13842010.0 / 16777216.0);
  EXPECT_DOUBLE_EQ(HashUnit(0, 0, 0x85ebca77u), 0.8250480890274048);
  EXPECT_DOUBLE_EQ(HashUnit(1, 0, 0x85ebca77u), 0.8198671340942383);
  EXPECT_DOUBLE_EQ(HashUnit(0, 0, 0x0bd794eeu), 0.619499921798706);
  // Extreme and mixed inputs must still land in [0, 1).
  for (uint32_t i = 0; i < 1000; ++i) {
    const double u = HashUnit(i, 0xffffffffu - i, i * 7919u);
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

// Three 1x1 instances of different colours; each hit sits on one pixel centre, so the pixel
// shows which instance it took.
struct OrderCase {
  // The value stored in ctx.instanceOrder.
  int32_t order;
  // This list may be shorter than the number of hits; only its entries are checked.
  std::vector<int> expected;  // instance per hit
};

class InstanceOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(InstanceOrderTest, PicksInstances) {
  std::vector<std::unique_ptr<sim::OwnedWorld>> images;
  std::vector<PF_LayerDef*> layers;
  for (int k = 0; k < 3; ++k) {
    images.push_back(std::make_unique<sim::OwnedWorld>(PF_PixelFormat_ARGB32, 1, 1));
    images.back()->SetRaw(0, 0, 255, 100 + 50 * k, 0, 0);
    layers.push_back(images.back()->def());
  }
  std::vector<double> scales(3, 1.0);
  sim::OwnedWorld world(PF_PixelFormat_ARGB32, 20, 4);
  std::vector<Hit> hits;
  // The hits fall on the centres of pixels 2, 6, 10 and 14 in row 1, and instance k has red 100 +
  // 50k. The red of each checked pixel therefore names the instance that hit took.
  for (int i = 0; i < 4; ++i) hits.push_back(Hit{2.5 + 4 * i, 1.5, 0, 0});
  HitPassCtx ctx = InstanceCtx(PF_PixelFormat_ARGB32, &layers, &scales);
  ctx.instanceOrder = GetParam().order;
  DrawHitsPass(world.def(), hits.data(), hits.size(), ctx);
  for (size_t i = 0; i < GetParam().expected.size(); ++i)
    EXPECT_EQ(At<PF_Pixel>(world, 2 + 4 * int(i), 1).red, 100 + 50 * GetParam().expected[i]) << i;
}

// The plain values 0 and 7 expect the same sequence as the cycle. The random case checks only the
// first two hits.
INSTANTIATE_TEST_SUITE_P(Orders, InstanceOrderTest,
                         ::testing::Values(OrderCase{kInstanceOrderCycle, {0, 1, 2, 0}}, OrderCase{0, {0, 1, 2, 0}},
                                           OrderCase{7, {0, 1, 2, 0}},
                                           // HashUnit 0.825 and 0.820 both give floor(x * 3) = 2.
                                           OrderCase{kInstanceOrderRandom, {2, 2}}));

// A 3x3 image with a unique colour per pixel, hit on a pixel centre: target (11, 10) lies one
// pixel right of the hit, so it shows source (2, 1) unturned and source (1, 0) turned by 90
// degrees (y down: sx = dy + 1, sy = -dx + 1).
struct TurnCase {
  // The value stored in ctx.rotationMode.
  int32_t mode;
  // The base turn in radians, stored in ctx.rotation.
  double rotation;
  // The hit's own angles, used only by the modes that read them.
  double angleA, angleB;
  // The source pixel expected at target (11, 10).
  int srcX, srcY;
};

class QuarterTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(QuarterTurnTest, SourcePixelAtRightNeighbour) {
  auto image = GridImage<PF_Pixel>(3, 3);
  std::vector<PF_LayerDef*> layers{image->def()};
  std::vector<double> scales{1.0};
  sim::OwnedWorld world(PF_PixelFormat_ARGB32, 21, 21);
  const Hit hit{10.5, 10.5, GetParam().angleA, GetParam().angleB};
  HitPassCtx ctx = InstanceCtx(PF_PixelFormat_ARGB32, &layers, &scales);
  ctx.rotationMode = GetParam().mode;
  ctx.rotation = GetParam().rotation;
  DrawHitsPass(world.def(), &hit, 1, ctx);
  const PF_Pixel& src = At<PF_Pixel>(*image, GetParam().srcX, GetParam().srcY);
  // Red and green together identify the source pixel, since GridImage stores x in red and y in
  // green.
  EXPECT_EQ(At<PF_Pixel>(world, 11, 10).red, src.red);
  EXPECT_EQ(At<PF_Pixel>(world, 11, 10).green, src.green);
}

// In the path-A cases the turn is rotation plus angleA. That gives 0 + π/2, a quarter turn showing
// (1, 0), and π/2 − π/2 = 0, which leaves source (2, 1) unturned.
INSTANTIATE_TEST_SUITE_P(
    Modes, QuarterTurnTest,
    ::testing::Values(TurnCase{kRotationFixed, 0.0, 1.0, 2.0, 2, 1},         // angles ignored
                      TurnCase{kRotationFixed, kPi / 2, 0.0, 0.0, 1, 0},     // "Rotation" alone
                      TurnCase{0, kPi / 2, 1.0, 2.0, 1, 0},                  // unknown mode acts as Fixed
                      TurnCase{5, kPi / 2, 1.0, 2.0, 1, 0},
                      TurnCase{kRotationPathADirection, 0.0, kPi / 2, 0.0, 1, 0},
                      TurnCase{kRotationPathADirection, kPi / 2, -kPi / 2, 0.0, 2, 1},
                      // One line run both ways: 10 and 190 degrees bisect to 10 degrees; with
                      // 80 and 260 it is 80, plus a base of 10 degrees makes a quarter turn.
                      TurnCase{kRotationCrossingBisector, 10 * kPi / 180, 80 * kPi / 180, 260 * kPi / 180, 1,
                               0}));

// A 31x1 line drawn at an angle: it covers pixels along its direction and none across it.
double LineAlphaAt(double angleOffset, int32_t mode, double angleA, double angleB, double px, double py) {
  // The line is 31 long and 1 high, centred on the centre of pixel (20, 20). A point 10 or 12
  // pixels out along it is covered; a point that far out across it is more than half a pixel off
  // and stays transparent.
  sim::OwnedWorld image(PF_PixelFormat_ARGB32, 31, 1);
  for (int x = 0; x < 31; ++x) image.SetRaw(x, 0, 255, 255, 255, 255);
  std::vector<PF_LayerDef*> layers{image.def()};
  std::vector<double> scales{1.0};
  sim::OwnedWorld world(PF_PixelFormat_ARGB32, 41, 41);
  const Hit hit{20.5, 20.5, angleA, angleB};
  HitPassCtx ctx = InstanceCtx(PF_PixelFormat_ARGB32, &layers, &scales);
  ctx.rotationMode = mode;
  ctx.rotation = angleOffset;
  DrawHitsPass(world.def(), &hit, 1, ctx);
  // Returns the alpha of the pixel that contains (px, py).
  return At<PF_Pixel>(world, static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py))).alpha;
}

// The two bisectors of 0° and 120° are 60° and −30°. The covered point lies at −30°, which is
// perpendicular to 60°, so this test rules out the 60° line.
TEST(RotationModeTest, CrossingBisectorOfZeroAndHundredTwentyIsMinusThirty) {
  const double t = -30 * kPi / 180;
  const double ax = 20.5 + 10 * std::cos(t), ay = 20.5 + 10 * std::sin(t);
  const double bx = 20.5 + 10 * std::cos(-t), by = 20.5 + 10 * std::sin(-t);
  EXPECT_GT(LineAlphaAt(0.0, kRotationCrossingBisector, 0.0, 120 * kPi / 180, ax, ay), 0);
  EXPECT_EQ(LineAlphaAt(0.0, kRotationCrossingBisector, 0.0, 120 * kPi / 180, bx, by), 0);
}

TEST(RotationModeTest, RandomTurnOfHitZeroWithSeedZero) {
  // 0.6194… is HashUnit(0, 0, 0x0bd794ee) from the known values. The expected turn adds that
  // fraction of a full turn to the base of 0.25.
  const double t = 0.25 + 0.619499921798706 * 2 * kPi;  // on top of a base rotation of 0.25
  const double along[2] = {20.5 + 12 * std::cos(t), 20.5 + 12 * std::sin(t)};
  const double across[2] = {20.5 - 12 * std::sin(t), 20.5 + 12 * std::cos(t)};
  EXPECT_GT(LineAlphaAt(0.25, kRotationRandom, 0, 0, along[0], along[1]), 0);
  EXPECT_EQ(LineAlphaAt(0.25, kRotationRandom, 0, 0, across[0], across[1]), 0);
}

TEST(StampInstanceTest, HalfTurnWidensToTheHalfDiagonal) {
  auto image = GridImage<PF_Pixel>(10, 6);
  std::vector<PF_LayerDef*> layers{image->def()};
  std::vector<double> scales{1.0};
  // 0 and 2π must place the copy identically. π must map source (0, 0) to the opposite corner
  // pixel (24, 22) and source (9, 5) to (15, 17).
  for (double angle : {0.0, 2 * kPi, kPi}) {
    sim::OwnedWorld world(PF_PixelFormat_ARGB32, 40, 40);
    const Hit hit{20, 20, 0, 0};
    HitPassCtx ctx = InstanceCtx(PF_PixelFormat_ARGB32, &layers, &scales);
    ctx.rotation = angle;
    DrawHitsPass(world.def(), &hit, 1, ctx);
    // Unturned, pixel (15, 17) shows source (0, 0); a half turn shows it at (24, 22).
    const bool half = angle == kPi;
    EXPECT_EQ(At<PF_Pixel>(world, half ? 24 : 15, half ? 22 : 17).red, At<PF_Pixel>(*image, 0, 0).red) << angle;
    EXPECT_EQ(At<PF_Pixel>(world, half ? 15 : 24, half ? 17 : 22).red, At<PF_Pixel>(*image, 9, 5).red) << angle;
  }
}

TEST(DrawHitsPassTest, NothingDrawnWithoutMarksToDraw) {
  sim::OwnedWorld world(PF_PixelFormat_ARGB32, 16, 16);
  const Hit hit{8, 8, 0, 0};
  std::vector<PF_LayerDef*> none;
  std::vector<double> noScales;
  // Instance mode with an empty list draws no dots either; dot radius 0 draws nothing.
  DrawHitsPass(world.def(), &hit, 1, InstanceCtx(PF_PixelFormat_ARGB32, &none, &noScales));
  DrawHitsPass(world.def(), &hit, 1, DotCtx(PF_PixelFormat_ARGB32, 0.0, PF_Pixel{255, 255, 255, 255}));
  // A radius that is not a number must draw nothing as well.
  DrawHitsPass(world.def(), &hit, 1, DotCtx(PF_PixelFormat_ARGB32, std::nan(""), PF_Pixel{255, 255, 255, 255}));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At<PF_Pixel>(world, x, y).alpha, 0);
}

TEST(DrawHitsPassTest, LaterMarkLiesOverEarlier) {
  sim::OwnedWorld world(PF_PixelFormat_ARGB32, 16, 16);
  std::vector<std::unique_ptr<sim::OwnedWorld>> images;
  std::vector<PF_LayerDef*> layers;
  for (int k = 0; k < 2; ++k) {
    images.push_back(std::make_unique<sim::OwnedWorld>(PF_PixelFormat_ARGB32, 4, 4));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) images.back()->SetRaw(x, y, 255, k ? 0 : 255, k ? 255 : 0, 0);
    layers.push_back(images.back()->def());
  }
  std::vector<double> scales(2, 1.0);
  // Hit k takes instance k here. Their 4x4 copies cover columns 6..9 and 7..10, so pixel 8 lies
  // under both and pixel 6 only under the red one.
  const Hit hits[2] = {{8, 8, 0, 0}, {9, 8, 0, 0}};
  DrawHitsPass(world.def(), hits, 2, InstanceCtx(PF_PixelFormat_ARGB32, &layers, &scales));
  EXPECT_EQ(At<PF_Pixel>(world, 8, 8).green, 255);
  EXPECT_EQ(At<PF_Pixel>(world, 6, 8).red, 255);
}

TEST(DrawHitsPassTest, MarksFarOutsideOrNotANumberAreSkipped) {
  sim::OwnedWorld world(PF_PixelFormat_ARGB128, 16, 16);
  const double nan = std::nan("");
  // Even with radius 1e12, these centres give no pixel to draw: they are not numbers, or they lie
  // so far out that adding the radius cannot bring them into the world.
  const Hit hits[] = {{nan, 8, 0, 0}, {8, nan, 0, 0}, {1e300, 1e300, 0, 0}, {-1e300, 4, 0, 0}};
  DrawHitsPass(world.def(), hits, 4, DotCtx(PF_PixelFormat_ARGB128, 1e12, PF_Pixel{255, 255, 255, 255}));
  auto image = GridImage<PF_PixelFloat>(4, 4);
  std::vector<PF_LayerDef*> layers{image->def()};
  std::vector<double> scales{1.0};
  HitPassCtx ctx = InstanceCtx(PF_PixelFormat_ARGB128, &layers, &scales);
  ctx.rotationMode = kRotationPathADirection;
  // In path-A mode, an angle that is not a number must skip the copy, as a centre that is not a
  // number does.
  const Hit turned[] = {{8, 8, nan, 0}, {nan, nan, 0, 0}};
  DrawHitsPass(world.def(), turned, 2, ctx);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At<PF_PixelFloat>(world, x, y).alpha, 0.0f);
}

TEST(DrawHitsPassTest, UnusableTargetOrInstanceIsLeftAlone) {
  sim::OwnedWorld world(PF_PixelFormat_ARGB32, 16, 16);
  PF_LayerDef narrow = *world.def();
  // 60 bytes per row cannot hold 16 pixels of 4 bytes, so the pass must refuse this target rather
  // than write into it.
  narrow.rowbytes = 4 * 15;  // rows shorter than the width: not a world of this format
  const Hit hit{8, 8, 0, 0};
  DrawHitsPass(&narrow, &hit, 1, DotCtx(PF_PixelFormat_ARGB32, 3.0, PF_Pixel{255, 255, 255, 255}));
  PF_LayerDef empty{};
  DrawHitsPass(&empty, &hit, 1, DotCtx(PF_PixelFormat_ARGB32, 3.0, PF_Pixel{255, 255, 255, 255}));
  // An instance whose layer def is empty must draw nothing over a usable target.
  std::vector<PF_LayerDef*> layers{&empty};
  std::vector<double> scales{1.0};
  DrawHitsPass(world.def(), &hit, 1, InstanceCtx(PF_PixelFormat_ARGB32, &layers, &scales));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At<PF_Pixel>(world, x, y).alpha, 0);
}

}  // namespace
