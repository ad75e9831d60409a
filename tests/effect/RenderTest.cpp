// The frame render: clearing, the input copy, the radius and scale rules, the instance list,
// the format fallback and the guards on unusable worlds.
#include <cmath>
#include <cstring>
#include <vector>

#include "MaskBuilders.h"
#include "RenderRig.h"

namespace {

// An opaque image whose pixel (x, y) has red 10 + x and green 10 + y (8-bit steps).
std::unique_ptr<sim::OwnedWorld> Grid(PF_PixelFormat format, int w, int h, const sim::WorldLayout& layout = {}) {
  auto world = std::make_unique<sim::OwnedWorld>(format, w, h, layout);
  const double f = FullScaleOf(format) / 255.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) world->SetRaw(x, y, 255 * f, (10 + x) * f, (10 + y) * f, 7 * f);
  return world;
}

void FillBytes(sim::OwnedWorld* w, unsigned char value) {
  const PF_LayerDef* d = w->def();
  char* base = static_cast<char*>(d->data) + (d->rowbytes < 0 ? static_cast<ptrdiff_t>(d->height - 1) * d->rowbytes : 0);
  std::memset(base, value, static_cast<size_t>(std::abs(d->rowbytes)) * d->height);
}

class RenderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& p : rig.host.ledger().Problems()) ADD_FAILURE() << p;
    EXPECT_TRUE(rig.host.OpenSuites().empty());
  }
  RenderRig rig;
};

TEST_F(RenderTest, ClearsEachFormatAndLeavesRowPaddingAlone) {
  const sim::WorldLayout layouts[] = {{12, false}, {12, true}};
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
    for (const auto& layout : layouts) {
      sim::OwnedWorld out(format, 9, 5, layout);
      FillBytes(&out, 0xAB);
      BlockPtr block = RenderRig::Block({});
      ASSERT_EQ(rig.Run(out.def(), nullptr, block.get()), PF_Err_NONE);
      const size_t rowBytes = 9 * BytesPerPixelOf(format);
      for (int y = 0; y < 5; ++y) {
        const auto* row = static_cast<const unsigned char*>(out.PixelAddress(0, y));
        for (size_t b = 0; b < rowBytes; ++b) ASSERT_EQ(row[b], 0) << format << " row " << y;
        if (format == PF_PixelFormat_ARGB128) {
          // Float outputs are zeroed by the effect itself, row by row.
          for (size_t b = rowBytes; b < rowBytes + 12; ++b) ASSERT_EQ(row[b], 0xAB) << "padding row " << y;
        }
      }
    }
  }
  EXPECT_EQ(rig.host.CallCount("fill"), 4);  // 8- and 16-bit outputs go through the host
  EXPECT_TRUE(rig.host.OpenSuites().empty());
}

TEST_F(RenderTest, FillErrorEndsTheFrame) {
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 8, 8);
  auto input = Grid(PF_PixelFormat_ARGB32, 8, 8);
  rig.records[kParamCompositeOnOriginal].u.bd.value = 1;
  rig.host.FailCall("fill", 0, 91);
  BlockPtr block = RenderRig::Block({Hit{4, 4, 0, 0}});
  EXPECT_EQ(rig.Run(out.def(), input->def(), block.get()), 91);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 4, 4).alpha, 0);  // no copy, no dot
}

// Input column 3 lands in output column 0 and input row 0 in output row 5 for an offset of
// (-3, 5); rows and columns that fall outside are dropped.
struct CopyCase {
  int ox, oy;
};

class CompositeCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CompositeCopyTest, CopiesShiftedAndClipped) {
  RenderRig rig;
  rig.records[kParamCompositeOnOriginal].u.bd.value = 1;
  const int ox = GetParam().ox, oy = GetParam().oy;
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128}) {
    auto input = Grid(format, 10, 8, sim::WorldLayout{4, true});
    sim::OwnedWorld out(format, 12, 12, sim::WorldLayout{8});
    BlockPtr block = RenderRig::Block({});
    block->originOffset.x = ox;
    block->originOffset.y = oy;
    ASSERT_EQ(rig.Run(out.def(), input->def(), block.get()), PF_Err_NONE);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        const int sx = x - ox, sy = y - oy;
        double got[4], want[4] = {0, 0, 0, 0};
        out.GetRaw(x, y, got);
        if (sx >= 0 && sx < 10 && sy >= 0 && sy < 8) input->GetRaw(sx, sy, want);
        for (int c = 0; c < 4; ++c) ASSERT_EQ(got[c], want[c]) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, CompositeCopyTest,
                         ::testing::Values(CopyCase{-3, 5}, CopyCase{0, 0}, CopyCase{4, -2}, CopyCase{-10, 0},
                                           CopyCase{0, 12}));

TEST_F(RenderTest, CompositeOffOrWithoutUsableInputLeavesTransparency) {
  auto input = Grid(PF_PixelFormat_ARGB32, 8, 8);
  PF_LayerDef narrow = *input->def();
  narrow.rowbytes = 8;  // narrower than its width: not an input to read
  for (int composite : {0, 1}) {
    rig.records[kParamCompositeOnOriginal].u.bd.value = composite;
    for (PF_LayerDef* in : {composite ? &narrow : input->def(), static_cast<PF_LayerDef*>(nullptr)}) {
      sim::OwnedWorld out(PF_PixelFormat_ARGB32, 8, 8);
      ASSERT_EQ(rig.Run(out.def(), in, nullptr), PF_Err_NONE);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelOf<PF_Pixel>(out, x, y).alpha, 0);
    }
  }
}

// Dot radius: Dot Size x (dsx + dsy) / 2, at least 0.5, none for a size of 0. Coverage of the
// pixel whose centre lies d from the dot is r + 0.5 - d.
struct RadiusCase {
  double dotSize;
  PF_RationalScale dsx, dsy;
  int distance;     // a pixel this far right of the dot's pixel
  int alphaThere;   // 8-bit alpha expected there
  int alphaCentre;  // and at the dot's own pixel
};

class RadiusTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(RadiusTest, DotReach) {
  RenderRig rig;
  const RadiusCase& c = GetParam();
  rig.records[kParamDotSize].u.fs_d.value = c.dotSize;
  rig.in.downsample_x = c.dsx;
  rig.in.downsample_y = c.dsy;
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 64, 8);
  BlockPtr block = RenderRig::Block({Hit{10.5, 4.5, 0, 0}});
  ASSERT_EQ(rig.Run(out.def(), nullptr, block.get()), PF_Err_NONE);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 10, 4).alpha, c.alphaCentre);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 10 + c.distance, 4).alpha, c.alphaThere);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RadiusTest,
    ::testing::Values(RadiusCase{0.0, {1, 1}, {1, 1}, 0, 0, 0},                     // no mark
                      RadiusCase{std::nan(""), {1, 1}, {1, 1}, 0, 0, 0},            // no mark
                      RadiusCase{0.2, {1, 1}, {1, 1}, 1, 0, 255},                   // raised to 0.5
                      RadiusCase{20.0, {1, 2}, {1, 2}, 10, 128, 255},               // 10 px at half size
                      RadiusCase{20.0, {1, 2}, {1, 2}, 11, 0, 255},
                      RadiusCase{20.0, {1, 1}, {1, 2}, 15, 128, 255},               // mean of the two factors
                      RadiusCase{20.0, {1, 0}, {0, 1}, 20, 128, 255}));            // zero denominator: full size

TEST_F(RenderTest, DotColourAndPositionInOutputPixels) {
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 32, 32, sim::WorldLayout{0, false, 2, 3});
  rig.in.pre_effect_source_origin_x = -1;
  rig.records[kParamDotSize].u.fs_d.value = 0.5;
  rig.records[kParamDotColor].u.cd.value = PF_Pixel{0, 10, 20, 30};
  // originShift = (2 - (-1), 3 - 0) = (3, 3): a hit at (13.5, 13.5) is drawn at (10.5, 10.5).
  BlockPtr block = RenderRig::Block({Hit{13.5, 13.5, 0, 0}});
  ASSERT_EQ(rig.Run(out.def(), nullptr, block.get()), PF_Err_NONE);
  const PF_Pixel& p = PixelOf<PF_Pixel>(out, 10, 10);
  EXPECT_EQ(p.alpha, 255);
  EXPECT_EQ(p.red, 10);
  EXPECT_EQ(p.green, 20);
  EXPECT_EQ(p.blue, 30);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 13, 13).alpha, 0);
}

TEST_F(RenderTest, SixteenBitOutputWithoutWorldSuiteFollowsTheDeepFlag) {
  for (bool withSuite : {true, false}) {
    if (!withSuite) rig.host.Withhold(kPFWorldSuite);
    sim::OwnedWorld out(PF_PixelFormat_ARGB64, 16, 16);
    BlockPtr block = RenderRig::Block({Hit{8.5, 8.5, 0, 0}});
    ASSERT_EQ(rig.Run(out.def(), nullptr, block.get()), PF_Err_NONE);
    EXPECT_EQ(PixelOf<PF_Pixel16>(out, 8, 8).alpha, 32768) << withSuite;
    EXPECT_EQ(PixelOf<PF_Pixel16>(out, 8, 8).red, 32768) << withSuite;
  }
  EXPECT_TRUE(rig.host.OpenSuites().empty());
}

// "Instance Scale" picks the image and its drawing scale. The instance is 2 x 2, opaque, its
// left column red 0 and its right column red 200; halved it is one pixel of red 100. Hit 0 sits
// on the centre of pixel (8, 8), hit 1 a quarter pixel left of the centre of pixel (21, 8).
// - 0, below 0 or not a number: no mark at all.
// - 0.0001 %: eff is raised to 0.001 and the image reduced to its one pixel at scale 0.002;
//   only a pixel whose centre is the hit's own reaches it, so hit 0 paints (8, 8) alone.
// - exactly 50 %: reduced too, drawn at scale 1. Hit 0 covers (8, 8) whole; hit 1 covers
//   three quarters of (20, 8) and a quarter of (21, 8). The full-size image at scale 0.5 would
//   put its left column, red 0, on (20, 8) instead.
TEST_F(RenderTest, InstanceScaleChoosesTheImageDrawn) {
  sim::OwnedWorld image(PF_PixelFormat_ARGB32, 2, 2);
  for (int y = 0; y < 2; ++y) {
    image.SetRaw(0, y, 255, 0, 0, 0);
    image.SetRaw(1, y, 255, 200, 0, 0);
  }
  PF_LayerDef* instances[kInstanceLayerCount] = {nullptr, image.def(), nullptr, nullptr, nullptr};
  struct Painted {
    int x, y, alpha, red;
  };
  struct Case {
    double scale;
    std::vector<Painted> painted;  // every other pixel stays transparent
  };
  const Case cases[] = {
      {0.0, {}},
      {-5.0, {}},
      {std::nan(""), {}},
      {1e-4, {{8, 8, 255, 100}}},
      {50.0, {{8, 8, 255, 100}, {20, 8, 191, 100}, {21, 8, 64, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    rig.records[kParamInstanceScale].u.fs_d.value = c.scale;
    sim::OwnedWorld out(PF_PixelFormat_ARGB32, 32, 16);
    BlockPtr block = RenderRig::Block({Hit{8.5, 8.5, 0, 0}, Hit{20.75, 8.5, 0, 0}});
    ASSERT_EQ(rig.Run(out.def(), nullptr, block.get(), instances), PF_Err_NONE);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 32; ++x) {
        Painted want{x, y, 0, 0};
        for (const Painted& p : c.painted) {
          if (p.x == x && p.y == y) want = p;
        }
        const PF_Pixel& got = PixelOf<PF_Pixel>(out, x, y);
        ASSERT_EQ(got.alpha, want.alpha) << x << "," << y;
        ASSERT_EQ(got.red, want.red) << x << "," << y;
      }
    }
  }
}

TEST_F(RenderTest, InstanceListKeepsSlotOrderOfUsableWorlds) {
  std::vector<std::unique_ptr<sim::OwnedWorld>> images;
  PF_LayerDef* instances[kInstanceLayerCount] = {};
  PF_LayerDef empty{};
  instances[0] = &empty;  // no pixels: left out
  for (int slot : {1, 3, 4}) {
    images.push_back(std::make_unique<sim::OwnedWorld>(PF_PixelFormat_ARGB32, 1, 1));
    images.back()->SetRaw(0, 0, 255, 50 * slot, 0, 0);
    instances[slot] = images.back()->def();
  }
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 16, 4);
  BlockPtr block = RenderRig::Block({Hit{1.5, 1.5, 0, 0}, Hit{5.5, 1.5, 0, 0}, Hit{9.5, 1.5, 0, 0}, Hit{13.5, 1.5, 0, 0}});
  ASSERT_EQ(rig.Run(out.def(), nullptr, block.get(), instances), PF_Err_NONE);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 1, 1).red, 50);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 5, 1).red, 150);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 9, 1).red, 200);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 13, 1).red, 50);
}

TEST_F(RenderTest, RotationParameterIsSixteenDotSixteenDegrees) {
  auto image = Grid(PF_PixelFormat_ARGB32, 3, 3);
  PF_LayerDef* instances[kInstanceLayerCount] = {image->def()};
  rig.records[kParamRotation].u.ad.value = 90 * 65536;
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 21, 21);
  BlockPtr block = RenderRig::Block({Hit{10.5, 10.5, 0, 0}});
  ASSERT_EQ(rig.Run(out.def(), nullptr, block.get(), instances), PF_Err_NONE);
  // A quarter turn (y down) brings source (1, 0) to the pixel right of the hit.
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 11, 10).red, PixelOf<PF_Pixel>(*image, 1, 0).red);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 11, 10).green, PixelOf<PF_Pixel>(*image, 1, 0).green);
}

// Render reads "Instance Order" (37), "Random Seed" (38) and "Rotation Mode" (39) from their
// indices: Random with seed 0 gives instance 2 of three to hits 0 and 1, and Path A Direction
// turns a copy by the hit's angleA.
TEST_F(RenderTest, OrderSeedAndRotationModeComeFromTheirParameters) {
  std::vector<std::unique_ptr<sim::OwnedWorld>> images;
  PF_LayerDef* instances[kInstanceLayerCount] = {};
  for (int k = 0; k < 3; ++k) {
    images.push_back(Grid(PF_PixelFormat_ARGB32, 3, 3));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) images.back()->SetRaw(x, y, 255, 60 * k + 10 * x, 10 * y, 0);
    instances[k] = images.back()->def();
  }
  rig.records[kParamInstanceOrder].u.pd.value = kInstanceOrderRandom;
  rig.records[kParamRandomSeed].u.sd.value = 0;
  rig.records[kParamRotationMode].u.pd.value = kRotationPathADirection;
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 24, 8);
  const double quarter = 1.5707963267948966;
  BlockPtr block = RenderRig::Block({Hit{4.5, 4.5, quarter, 0}, Hit{14.5, 4.5, 0, 0}});
  ASSERT_EQ(rig.Run(out.def(), nullptr, block.get(), instances), PF_Err_NONE);
  // Hit 0 turned a quarter: source (1, 0) right of it; hit 1 unturned: source (2, 1).
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 5, 4).red, PixelOf<PF_Pixel>(*images[2], 1, 0).red);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 5, 4).green, PixelOf<PF_Pixel>(*images[2], 1, 0).green);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 15, 4).red, PixelOf<PF_Pixel>(*images[2], 2, 1).red);
  EXPECT_EQ(PixelOf<PF_Pixel>(out, 15, 4).green, PixelOf<PF_Pixel>(*images[2], 2, 1).green);
}

TEST_F(RenderTest, IncludeSelfIntersectionsComesFromItsParameter) {
  AddPolylineMask(rig.layer, {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false);  // crosses itself at (5, 5)
  rig.records[kParamDotSize].u.fs_d.value = 0.5;
  for (int includeSelf : {0, 1}) {
    rig.records[kParamIncludeSelf].u.bd.value = includeSelf;
    sim::OwnedWorld out(PF_PixelFormat_ARGB32, 12, 12);
    ASSERT_EQ(rig.Run(out.def(), nullptr, nullptr), PF_Err_NONE);
    // Radius 0.5 at (5, 5): the four pixels around it are each covered 1 - 0.707.
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 4, 4).alpha, includeSelf ? 75 : 0);
  }
}

TEST_F(RenderTest, SmallInstanceScaleDrawsAReducedCopy) {
  // 0.05 percent: eff is raised to 0.001 and the 1000 px image is reduced to 2 x 2 at scale
  // 0.512, a mark about one pixel wide.
  sim::OwnedWorld image(PF_PixelFormat_ARGB32, 1000, 1000);
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x) image.SetRaw(x, y, 255, 255, 255, 255);
  PF_LayerDef* instances[kInstanceLayerCount] = {image.def()};
  rig.records[kParamInstanceScale].u.fs_d.value = 0.05;
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 8, 8);
  BlockPtr block = RenderRig::Block({Hit{4, 4, 0, 0}});
  ASSERT_EQ(rig.Run(out.def(), nullptr, block.get(), instances), PF_Err_NONE);
  int covered = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) covered += PixelOf<PF_Pixel>(out, x, y).alpha > 0;
  EXPECT_GT(covered, 0);
  EXPECT_LE(covered, 4);
}

TEST_F(RenderTest, SampleCountIsClampedToItsRange) {
  // A count below 1 draws the one pass straight; one above 32 averages over 32 samples.
  struct Case {
    int32_t sampleCount;
    int alpha;
  };
  for (const Case& c : {Case{-5, 255}, Case{0, 255}, Case{1000, 8}}) {
    sim::OwnedWorld out(PF_PixelFormat_ARGB32, 16, 16);
    BlockPtr block = RenderRig::Block({Hit{8.5, 8.5, 0, 0}});
    block->sampleCount = c.sampleCount;
    ASSERT_EQ(rig.Run(out.def(), nullptr, block.get()), PF_Err_NONE);
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 8, 8).alpha, c.alpha) << c.sampleCount;
  }
}

TEST_F(RenderTest, UnusableOutputIsNeitherClearedNorDrawn) {
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 8, 8);
  FillBytes(&out, 0x5A);
  PF_LayerDef narrow = *out.def();
  narrow.rowbytes = 4 * 7;
  PF_LayerDef noData = *out.def();
  noData.data = nullptr;
  PF_LayerDef empty = *out.def();
  empty.height = 0;
  BlockPtr block = RenderRig::Block({Hit{4, 4, 0, 0}});
  for (PF_LayerDef* world : {&narrow, &noData, &empty, static_cast<PF_LayerDef*>(nullptr)})
    EXPECT_EQ(rig.Run(world, nullptr, block.get()), PF_Err_NONE);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelOf<PF_Pixel>(out, x, y).alpha, 0x5A);
  EXPECT_EQ(rig.host.CallCount("fill"), 0);
}

}  // namespace
