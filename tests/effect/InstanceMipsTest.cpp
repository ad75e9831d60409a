// Reduction of instance images drawn at half size or less: the levels made, the averages
// of each 2 x 2 block, and the return to full-size images when memory runs out.
#include <cmath>
#include <vector>

#include "StageWorlds.h"
#include "effect/InstanceMips.h"

namespace {

template <class Pixel>
struct MipRun {
  std::vector<PF_LayerDef*> list;
  std::vector<double> scales;
  PF_LayerDef* originals[kInstanceLayerCount] = {};
  InstanceMipStore store;

  void Add(PF_LayerDef* world, double eff) {
    originals[list.size()] = world;
    list.push_back(world);
    scales.push_back(eff);
  }
  void Build(double eff) { BuildInstanceMipsT<Pixel>(&list, &scales, eff, originals, &store); }
};

template <class Pixel>
class InstanceMipsTest : public ::testing::Test {};
TYPED_TEST_SUITE(InstanceMipsTest, StagePixelTypes);

TYPED_TEST(InstanceMipsTest, HalvesUntilTheScaleIsAboveOneHalf) {
  using Pixel = TypeParam;
  struct Case {
    int w, h;
    double eff;
    bool reduced;
    int w2, h2;
    double scale;
  };
  const Case cases[] = {
      {100, 100, 0.1, true, 13, 13, 0.8},  // 50 (0.2), 25 (0.4), 13 (0.8)
      {3, 3, 0.3, true, 2, 2, 0.6},
      {4, 4, 0.01, true, 1, 1, 0.04},  // 2 x 2 (0.02), 1 x 1 (0.04), then no side left to halve
      {2, 2, 0.5, true, 1, 1, 1.0},    // exactly one half is reduced
      {9, 4, 0.2, true, 3, 1, 0.8},    // 5 x 2 (0.4), 3 x 1 (0.8)
      {5, 1, 0.4, false, 5, 1, 0.4},   // a side of one pixel: left as it is
      {1, 7, 0.1, false, 1, 7, 0.1},
      {100, 100, 0.6, false, 100, 100, 0.6},
      {8, 8, std::nan(""), false, 8, 8, std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.eff);
    OwnedWorldT<Pixel> image(c.w, c.h);
    image.Fill(PixelOfT<Pixel>(1, 0.5, 0.25, 0.125));
    MipRun<Pixel> run;
    run.Add(&image.world, c.eff);
    run.Build(c.eff);
    ASSERT_EQ(run.list.size(), 1u);
    ASSERT_EQ(run.scales.size(), 1u);
    const PF_LayerDef* out = run.list[0];
    if (!c.reduced) {
      EXPECT_EQ(out, &image.world);
      EXPECT_EQ(std::isnan(run.scales[0]), std::isnan(c.scale));
      if (!std::isnan(c.scale)) {
        EXPECT_EQ(run.scales[0], c.scale);
      }
      EXPECT_TRUE(run.store.worlds.empty());
      continue;
    }
    ASSERT_NE(out, &image.world);
    EXPECT_EQ(out->width, c.w2);
    EXPECT_EQ(out->height, c.h2);
    EXPECT_EQ(out->rowbytes, static_cast<A_long>(c.w2 * sizeof(Pixel)));
    EXPECT_DOUBLE_EQ(run.scales[0], c.scale);
    // A uniform image stays uniform through every level, and the caller's world is unchanged.
    const Pixel* level = static_cast<const Pixel*>(out->data);
    for (int i = 0; i < c.w2 * c.h2; ++i) ExpectPixelNearT(level[i], PixelOfT<Pixel>(1, 0.5, 0.25, 0.125));
    EXPECT_EQ(image.world.width, c.w);
    EXPECT_EQ(image.world.data, image.pixels.data());
  }
}

TYPED_TEST(InstanceMipsTest, ColoursAreAveragedByAlphaUnlessTheBlockIsTransparent) {
  using Pixel = TypeParam;
  // Two 2 x 2 blocks side by side: the left one has a single opaque pixel, the right one none.
  OwnedWorldT<Pixel> image(4, 2);
  image.At(0, 0) = PixelOfT<Pixel>(1, 0.04, 0.8, 0.12);
  image.At(1, 0) = PixelOfT<Pixel>(0, 1, 1, 1);
  image.At(0, 1) = PixelOfT<Pixel>(0, 0.5, 0, 0.25);
  image.At(1, 1) = PixelOfT<Pixel>(0, 0.3, 0.3, 0.3);
  image.At(2, 0) = PixelOfT<Pixel>(0, 0.1, 0.0, 0.2);
  image.At(3, 0) = PixelOfT<Pixel>(0, 0.2, 0.0, 0.2);
  image.At(2, 1) = PixelOfT<Pixel>(0, 0.3, 0.25, 0.2);
  image.At(3, 1) = PixelOfT<Pixel>(0, 0.3, 0.5, 0.2);
  MipRun<Pixel> run;
  run.Add(&image.world, 0.5);
  run.Build(0.5);
  ASSERT_EQ(run.list[0]->width, 2);
  const Pixel* level = static_cast<const Pixel*>(run.list[0]->data);
  // Alpha is the mean (a quarter); the colour is exactly the opaque pixel's.
  const Pixel opaque = image.At(0, 0);
  const Pixel left = level[0];
  EXPECT_EQ(left.red, opaque.red);
  EXPECT_EQ(left.green, opaque.green);
  EXPECT_EQ(left.blue, opaque.blue);
  EXPECT_NEAR(left.alpha, StoredT<Pixel>(0.25), 1e-7);
  // A transparent block keeps the plain mean of its colours.
  const Pixel right = level[1];
  const double tolerance = std::is_same_v<Pixel, PF_PixelFloat> ? 1e-6 : 0.0;
  EXPECT_EQ(right.alpha, 0);
  auto mean = [](ChannelOfT<Pixel> a, ChannelOfT<Pixel> b, ChannelOfT<Pixel> c, ChannelOfT<Pixel> d) {
    const double m = (static_cast<double>(a) + b + c + d) / 4.0;
    return std::is_same_v<Pixel, PF_PixelFloat> ? m : std::floor(m + 0.5);
  };
  EXPECT_NEAR(right.red, mean(image.At(2, 0).red, image.At(3, 0).red, image.At(2, 1).red, image.At(3, 1).red),
              tolerance);
  EXPECT_NEAR(right.green,
              mean(image.At(2, 0).green, image.At(3, 0).green, image.At(2, 1).green, image.At(3, 1).green),
              tolerance);
  EXPECT_NEAR(right.blue, mean(image.At(2, 0).blue, image.At(3, 0).blue, image.At(2, 1).blue, image.At(3, 1).blue),
              tolerance);
}

TEST(InstanceMips, EightBitBlocksRoundHalfUp) {
  OwnedWorldT<PF_Pixel> image(6, 2);
  // Alphas 255, 0, 0, 0: alpha 63.75 stores 64, colour that of the opaque pixel.
  image.At(0, 0) = PF_Pixel{255, 10, 200, 30};
  image.At(1, 0) = PF_Pixel{0, 255, 255, 255};
  image.At(0, 1) = PF_Pixel{0, 0, 0, 0};
  image.At(1, 1) = PF_Pixel{0, 77, 77, 77};
  // All alphas 0: reds 10, 11, 12, 12 give 11.25 -> 11; greens 0, 0, 1, 2 give 0.75 -> 1.
  image.At(2, 0) = PF_Pixel{0, 10, 0, 1};
  image.At(3, 0) = PF_Pixel{0, 11, 0, 2};
  image.At(2, 1) = PF_Pixel{0, 12, 1, 3};
  image.At(3, 1) = PF_Pixel{0, 12, 2, 5};
  // Alphas 255 and 85 over reds 0 and 200: alpha 85, red 85·200 / 340 = 50.
  image.At(4, 0) = PF_Pixel{255, 0, 0, 0};
  image.At(5, 0) = PF_Pixel{85, 200, 0, 0};
  MipRun<PF_Pixel> run;
  run.Add(&image.world, 0.4);
  run.Build(0.4);
  ASSERT_EQ(run.list[0]->width, 3);
  const PF_Pixel* level = static_cast<const PF_Pixel*>(run.list[0]->data);
  ExpectPixelNearT(level[0], PF_Pixel{64, 10, 200, 30});
  ExpectPixelNearT(level[1], PF_Pixel{0, 11, 1, 3});
  ExpectPixelNearT(level[2], PF_Pixel{85, 50, 0, 0});
}

TEST(InstanceMips, OddWidthLastColumnAveragesOnlyTheLastSourceColumn) {
  // 5 x 3, all opaque; columns 0..3 have red 40·column, column 4 has reds 100, 200, 50.
  OwnedWorldT<PF_Pixel> image(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) image.At(x, y) = PF_Pixel{255, static_cast<A_u_char>(40 * x), 0, 0};
  }
  image.At(4, 0) = PF_Pixel{255, 100, 0, 0};
  image.At(4, 1) = PF_Pixel{255, 200, 0, 0};
  image.At(4, 2) = PF_Pixel{255, 50, 0, 0};
  MipRun<PF_Pixel> run;
  run.Add(&image.world, 0.5);
  run.Build(0.5);
  const PF_LayerDef& level = *run.list[0];
  ASSERT_EQ(level.width, 3);
  ASSERT_EQ(level.height, 2);
  auto red = [&](int x, int y) {
    return static_cast<const PF_Pixel*>(level.data)[y * (level.rowbytes / 4) + x].red;
  };
  EXPECT_EQ(red(0, 0), 20);   // columns 0 and 1 of rows 0 and 1
  EXPECT_EQ(red(1, 1), 100);  // columns 2 and 3 of row 2 alone
  EXPECT_EQ(red(2, 0), 150);  // column 4 of rows 0 and 1
  EXPECT_EQ(red(2, 1), 50);   // column 4 of row 2: one pixel
}

TEST(InstanceMips, EachInstanceIsReducedOnItsOwnAndOnlyTheLastLevelIsKept) {
  OwnedWorldT<PF_Pixel> a(8, 8), b(1, 8), c(16, 16);
  MipRun<PF_Pixel> run;
  run.Add(&a.world, 0.2);
  run.Add(&b.world, 0.2);
  run.Add(&c.world, 0.2);
  run.Build(0.2);
  ASSERT_EQ(run.list.size(), 3u);
  EXPECT_EQ(run.list[0]->width, 2);  // 4 (0.4), 2 (0.8)
  EXPECT_DOUBLE_EQ(run.scales[0], 0.8);
  EXPECT_EQ(run.list[1], &b.world);
  EXPECT_EQ(run.scales[1], 0.2);
  EXPECT_EQ(run.list[2]->width, 4);
  EXPECT_DOUBLE_EQ(run.scales[2], 0.8);
  EXPECT_EQ(run.store.worlds.size(), 2u);
  EXPECT_EQ(run.store.buffers.size(), 2u);
  EXPECT_EQ(run.store.buffers[0].size(), 2u * 2u * sizeof(PF_Pixel));
}

TEST(InstanceMips, FailedAllocationDrawsTheFullSizeImagesOfEveryUsableSlot) {
  if (!VANTREL_HUGE_ALLOCATIONS_FAIL) GTEST_SKIP() << "the address sanitizer aborts on huge allocations";
  OwnedWorldT<PF_Pixel> small(8, 8);
  // Its first level needs 2^48 bytes, more than the address space; its pixels are never read.
  PF_LayerDef huge = small.world;
  huge.width = 1 << 28;
  huge.height = 1 << 20;
  huge.rowbytes = 1 << 30;
  PF_LayerDef noData = small.world;
  noData.data = nullptr;
  PF_LayerDef shortRows = small.world;
  shortRows.rowbytes = 7 * sizeof(PF_Pixel);

  MipRun<PF_Pixel> run;
  run.list = {&small.world, &huge};
  run.scales = {0.25, 0.25};
  PF_LayerDef* originals[kInstanceLayerCount] = {nullptr, &small.world, &noData, &huge, &shortRows};
  BuildInstanceMipsT<PF_Pixel>(&run.list, &run.scales, 0.25, originals, &run.store);
  EXPECT_EQ(run.list, (std::vector<PF_LayerDef*>{&small.world, &huge}));
  EXPECT_EQ(run.scales, (std::vector<double>{0.25, 0.25}));
  EXPECT_TRUE(run.store.worlds.empty());
  EXPECT_TRUE(run.store.buffers.empty());

  run.list = {&huge};
  run.scales = {0.25};
  BuildInstanceMipsT<PF_Pixel>(&run.list, &run.scales, 0.25, nullptr, &run.store);
  EXPECT_TRUE(run.list.empty());
  EXPECT_TRUE(run.scales.empty());
}

}  // namespace
