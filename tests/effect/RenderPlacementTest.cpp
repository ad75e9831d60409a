// Render with a block that carries probes and candidates: the candidate the input's picture
// picks places the marks, scales dots and instance copies by its scale and turns the copies by
// its rotation. And a block that names a layer but holds no crossing draws nothing, whatever
// the effect layer's own masks hold.
#include <cmath>

#include "MaskBuilders.h"
#include "RenderRig.h"

namespace {

constexpr int kProbes = 20;

// The output's origin lies 4 right and 2 down of the pre-effect source origin, so the marks
// move by (-4, -2) and the probes are scored 4 left and 2 up of where a candidate maps them.
constexpr int kOriginX = 4;
constexpr int kOriginY = 2;

// Candidate 1 halves and turns by a quarter: (x, y) -> (-y/2 + 30, x/2 + 10). The probes
// (4j, 0) land on (30, 2j + 10), that is input pixels (26, 2j + 8), the only opaque ones.
// Candidate 0 moves the probes onto transparent rows; with no transform they lie above the
// picture (row -2) and score -1.
const Affine2 kDecoy{1.0, 0.0, 0.0, 1.0, 0.0, 50.0};
const Affine2 kHalfQuarterTurn{0.0, 0.5, -0.5, 0.0, 30.0, 10.0};

// The hit (21, 7) goes by candidate 1 to (26.5, 20.5), output pixel centre (22.5, 18.5).
const Hit kHit{21.0, 7.0, 0.0, 0.0};

class RenderPlacementTest : public ::testing::Test {
 protected:
  RenderPlacementTest() : input(PF_PixelFormat_ARGB32, 64, 64) {
    for (int j = 0; j < kProbes; ++j) input.SetRaw(26, 2 * j + 8, 255, 0, 0, 255);
    block = RenderRig::Block({kHit});
    block->probeValid = 1;
    block->probeCount = kProbes;
    for (int j = 0; j < kProbes; ++j) {
      block->probeX[j] = 4.0 * j;
      block->probeY[j] = 0.0;
    }
    block->candidateCount = 2;
    block->candidates[0] = kDecoy;
    block->candidates[1] = kHalfQuarterTurn;
    rig.records[kParamDotSize].u.fs_d.value = 4.0;
  }

  void TearDown() override {
    for (const std::string& p : rig.host.ledger().Problems()) ADD_FAILURE() << p;
    EXPECT_TRUE(rig.host.OpenSuites().empty());
  }

  std::unique_ptr<sim::OwnedWorld> RenderFrame(PF_LayerDef* const instances[kInstanceLayerCount] = nullptr) {
    auto out = std::make_unique<sim::OwnedWorld>(PF_PixelFormat_ARGB32, 48, 48,
                                                 sim::WorldLayout{0, false, kOriginX, kOriginY});
    EXPECT_EQ(rig.Run(out->def(), input.def(), block.get(), instances), PF_Err_NONE);
    return out;
  }

  RenderRig rig;
  sim::OwnedWorld input;
  BlockPtr block;
};

TEST_F(RenderPlacementTest, DotGoesWhereTheChosenCandidatePutsItAtHalfTheRadius) {
  const auto out = RenderFrame();
  // "Dot Size" 4 at scale 1/2: radius 2 around (22.5, 18.5). Pixel 24 of that row lies 2
  // away (cover 0.5), pixel 25 lies 3 away (none); at radius 4 both would be covered.
  const struct {
    int x, y, alpha;
  } expected[] = {
      {22, 18, 255}, {24, 18, 128}, {25, 18, 0}, {22, 20, 128}, {22, 21, 0}, {20, 18, 128}, {19, 18, 0},
  };
  for (const auto& e : expected)
    EXPECT_EQ(PixelOf<PF_Pixel>(*out, e.x, e.y).alpha, e.alpha) << e.x << ", " << e.y;
  // Where the decoy or no transform would have put it: (21, 57) - (4, 2) and (21, 7) - (4, 2).
  EXPECT_EQ(PixelOf<PF_Pixel>(*out, 17, 5).alpha, 0);
  EXPECT_EQ(PixelOf<PF_Pixel>(*out, 17, 47).alpha, 0);
}

TEST_F(RenderPlacementTest, InstanceCopyIsScaledAndTurnedByTheCandidate) {
  // An opaque 8 x 2 bar at "Instance Scale" 300 %: eff = 3 x 1/2 = 1.5, turned a quarter by
  // the candidate, so it stands upright, 3 wide and 12 tall, about (22.5, 18.5).
  sim::OwnedWorld bar(PF_PixelFormat_ARGB32, 8, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) bar.SetRaw(x, y, 255, 255, 255, 255);
  PF_LayerDef* instances[kInstanceLayerCount] = {bar.def(), nullptr, nullptr, nullptr, nullptr};
  rig.records[kParamInstanceScale].u.fs_d.value = 300.0;
  const auto out = RenderFrame(instances);
  // Along the bar pixel (22, 18 + k) samples source column k / 1.5 + 3.5: inside for k = 4
  // (6.17), half on the last column for k = 6 (7.5), beyond it for k = 7 (8.17).
  const struct {
    int x, y, alpha;
  } expected[] = {
      {22, 18, 255}, {22, 22, 255}, {22, 14, 255}, {22, 24, 128}, {22, 25, 0}, {22, 11, 0},
      // Across it, 4 pixels aside, the source row is -2.17 or 3.17: outside.
      {26, 18, 0}, {18, 18, 0},
  };
  for (const auto& e : expected)
    EXPECT_EQ(PixelOf<PF_Pixel>(*out, e.x, e.y).alpha, e.alpha) << e.x << ", " << e.y;
}

// A block that names a layer holds the frame's crossings, even when there are none: the
// effect layer's own masks, crossing twice here, are not used.
TEST(RenderNamedLayerWithoutCrossings, DrawsNoMarkFromTheOwnMasks) {
  RenderRig rig;
  AddRectMask(rig.layer, 2, 2, 12, 12);
  AddRectMask(rig.layer, 7, 7, 17, 17);
  rig.records[kParamIncludeSelf].u.bd.value = 1;
  for (int32_t anyLayer : {1, 0}) {
    BlockPtr block = RenderRig::Block({});
    block->anyLayer = anyLayer;
    sim::OwnedWorld out(PF_PixelFormat_ARGB32, 20, 20);
    ASSERT_EQ(rig.Run(out.def(), nullptr, block.get()), PF_Err_NONE);
    // The masks cross at (12, 7) and (7, 12).
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 12, 7).alpha, anyLayer ? 0 : 255) << "anyLayer " << anyLayer;
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 7, 12).alpha, anyLayer ? 0 : 255) << "anyLayer " << anyLayer;
  }
  EXPECT_EQ(rig.host.CallCount("PF_CheckoutPath"), 2);  // only for the block without a layer
  EXPECT_TRUE(rig.host.ledger().Problems().empty());
}

}  // namespace
