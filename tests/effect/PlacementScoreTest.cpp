// Scoring one placement: which input pixel a probe tests, the two-pixel neighbour rule, the
// valid-probe minimum and the alpha threshold of each format.
#include <memory>
#include <vector>

#include "StageWorlds.h"
#include "effect/Placement.h"

namespace {

template <class Pixel>
struct ThresholdOf;
template <>
struct ThresholdOf<PF_Pixel> {
  static constexpr A_u_char kAt = 8, kAbove = 9;
};
template <>
struct ThresholdOf<PF_Pixel16> {
  static constexpr A_u_short kAt = 1024, kAbove = 1025;
};
template <>
struct ThresholdOf<PF_PixelFloat> {
  static constexpr float kAt = 0.03f, kAbove = 0.0301f;
};

std::unique_ptr<PreRenderHits> BlockWithProbes(const std::vector<Vec2>& probes) {
  auto block = std::make_unique<PreRenderHits>();
  *block = PreRenderHits{};
  block->probeCount = static_cast<int32_t>(probes.size());
  for (size_t j = 0; j < probes.size(); ++j) {
    block->probeX[j] = probes[j].x;
    block->probeY[j] = probes[j].y;
  }
  return block;
}

std::vector<Vec2> Repeated(Vec2 p, int n) { return std::vector<Vec2>(static_cast<size_t>(n), p); }

template <class Pixel>
double ScoreT(const PF_LayerDef& world, const PreRenderHits& block, const Affine2* transform = nullptr,
              double ox = 0.0, double oy = 0.0) {
  return ScoreHypothesisT<Pixel, ChannelOfT<Pixel>>(&world, ThresholdOf<Pixel>::kAt, &block, transform, ox, oy);
}

template <class Pixel>
class PlacementScoreTest : public ::testing::Test {};
TYPED_TEST_SUITE(PlacementScoreTest, StagePixelTypes);

// Eight probes at one point on a 10 x 10 world with a single opaque pixel.
TYPED_TEST(PlacementScoreTest, ProbeTestsTheRoundedPixelAndItsTwoStepNeighbours) {
  using Pixel = TypeParam;
  struct Case {
    double px, py;
    int opaqueX, opaqueY;
    double expected;
  };
  const Case cases[] = {
      {3.5, 0.0, 4, 0, 1.0},     // 3.5 rounds up to 4
      {3.5, 0.0, 3, 0, 0.0},     // ... so pixel 3 is not the one tested
      {-0.5, 0.0, 0, 0, 1.0},    // -0.5 rounds to 0
      {-0.51, 0.0, 0, 0, -1.0},  // -0.51 rounds to -1: off the picture, no valid probe
      {9.49, 9.49, 9, 9, 1.0},
      {9.5, 5.0, 9, 5, -1.0},  // rounds to column 10 = width
      {5.0, 5.0, 5, 5, 1.0},
      {5.0, 5.0, 7, 5, 1.0},
      {5.0, 5.0, 3, 5, 1.0},
      {5.0, 5.0, 5, 7, 1.0},
      {5.0, 5.0, 5, 3, 1.0},
      {5.0, 5.0, 6, 5, 0.0},  // one step away does not count
      {5.0, 5.0, 4, 5, 0.0},
      {5.0, 5.0, 5, 6, 0.0},
      {5.0, 5.0, 7, 7, 0.0},  // diagonal does not count
      {5.0, 5.0, 9, 5, 0.0},
      {1.0, 1.0, 3, 1, 1.0},  // near the edge the far-side neighbours are skipped, not misread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "probe (" << c.px << ", " << c.py << ") opaque (" << c.opaqueX << ", "
                                    << c.opaqueY << ")");
    OwnedWorldT<Pixel> world(10, 10);
    world.At(c.opaqueX, c.opaqueY) = PixelOfT<Pixel>(1, 1, 1, 1);
    const auto block = BlockWithProbes(Repeated({c.px, c.py}, 8));
    EXPECT_EQ(ScoreT<Pixel>(world.world, *block), c.expected);
  }
}

TYPED_TEST(PlacementScoreTest, AlphaMustLieStrictlyAboveTheFormatsThreshold) {
  using Pixel = TypeParam;
  OwnedWorldT<Pixel> world(4, 4);
  const auto block = BlockWithProbes(Repeated({1.0, 1.0}, 8));
  world.At(1, 1).alpha = ThresholdOf<Pixel>::kAt;
  EXPECT_EQ(ScoreT<Pixel>(world.world, *block), 0.0);
  world.At(1, 1).alpha = ThresholdOf<Pixel>::kAbove;
  EXPECT_EQ(ScoreT<Pixel>(world.world, *block), 1.0);
}

TYPED_TEST(PlacementScoreTest, ShareOfHitsNeedsMoreThanSevenValidProbes) {
  using Pixel = TypeParam;
  // Probes on row 1 of a 40 x 3 world, four columns apart so their neighbours never meet;
  // the first six probe pixels are opaque.
  OwnedWorldT<Pixel> world(40, 3);
  std::vector<Vec2> probes;
  for (int j = 0; j < 10; ++j) probes.push_back({4.0 * j, 1.0});
  for (int j = 0; j < 6; ++j) world.At(4 * j, 1) = PixelOfT<Pixel>(1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(ScoreT<Pixel>(world.world, *BlockWithProbes(probes)), 0.6);

  // Seven valid probes (and three off the picture) say nothing, however opaque.
  world.Fill(PixelOfT<Pixel>(1, 0, 0, 0));
  std::vector<Vec2> seven(probes.begin(), probes.begin() + 7);
  for (int j = 0; j < 3; ++j) seven.push_back({-5.0, 1.0});
  EXPECT_EQ(ScoreT<Pixel>(world.world, *BlockWithProbes(seven)), -1.0);
  seven[7] = {0.0, 0.0};
  EXPECT_EQ(ScoreT<Pixel>(world.world, *BlockWithProbes(seven)), 1.0);
  EXPECT_EQ(ScoreT<Pixel>(world.world, *BlockWithProbes({})), -1.0);
}

TEST(PlacementScore, TransformMapsTheProbeBeforeTheOffsetIsAdded) {
  OwnedWorldT<PF_Pixel> world(10, 10);
  world.At(5, 5) = PF_Pixel{255, 0, 0, 0};
  const auto block = BlockWithProbes(Repeated({1.0, 1.0}, 8));
  // x' = 2·1 + 0·1 + 1 = 3, y' = 1·1 + 3·1 + 0 = 4, then + (2, 1).
  const Affine2 shear{2.0, 1.0, 0.0, 3.0, 1.0, 0.0};
  EXPECT_EQ(ScoreT<PF_Pixel>(world.world, *block, &shear, 2.0, 1.0), 1.0);
  EXPECT_EQ(ScoreT<PF_Pixel>(world.world, *block, &shear), 0.0);
  EXPECT_EQ(ScoreT<PF_Pixel>(world.world, *block, nullptr, 2.0, 1.0), 0.0);
}

TEST(PlacementScore, RowsAreAddressedThroughRowbytesEvenWhenNegative) {
  // A bottom-up world: data points at the last row in memory and rowbytes steps backwards.
  OwnedWorldT<PF_Pixel> storage(10, 10);
  PF_LayerDef world = storage.world;
  world.data = &storage.At(0, 9);
  world.rowbytes = -storage.world.rowbytes;
  storage.At(4, 9 - 2) = PF_Pixel{255, 0, 0, 0};  // row 2 of the world
  EXPECT_EQ(ScoreT<PF_Pixel>(world, *BlockWithProbes(Repeated({4.0, 2.0}, 8))), 1.0);
}

TEST(PlacementScore, UnusableWorldsAndBrokenCountsScoreNothing) {
  OwnedWorldT<PF_Pixel> opaque(10, 10);
  opaque.Fill(PF_Pixel{255, 0, 0, 0});
  const auto block = BlockWithProbes(Repeated({2.0, 2.0}, 8));

  PF_LayerDef noData = opaque.world;
  noData.data = nullptr;
  PF_LayerDef noWidth = opaque.world;
  noWidth.width = 0;
  PF_LayerDef noHeight = opaque.world;
  noHeight.height = -1;
  PF_LayerDef shortRows = opaque.world;
  shortRows.rowbytes = 9 * sizeof(PF_Pixel);
  const PF_LayerDef* unusable[] = {nullptr, &noData, &noWidth, &noHeight, &shortRows};
  for (const PF_LayerDef* world : unusable) {
    EXPECT_EQ(ScoreHypothesisT<PF_Pixel>(world, A_u_char{8}, block.get(), nullptr, 0.0, 0.0), -1.0);
  }
  // An 8-bit world's rows are too short to be read as 16-bit pixels.
  EXPECT_EQ(ScoreHypothesisT<PF_Pixel16>(&opaque.world, A_u_short{1024}, block.get(), nullptr, 0.0, 0.0), -1.0);

  // A count beyond the probe arrays reads only the 96 probes there are.
  auto many = BlockWithProbes(Repeated({2.0, 2.0}, kMaxProbes));
  many->probeCount = 100000;
  EXPECT_EQ(ScoreT<PF_Pixel>(opaque.world, *many), 1.0);
  many->probeCount = -4;
  EXPECT_EQ(ScoreT<PF_Pixel>(opaque.world, *many), -1.0);

  // Probes that are not numbers or lie far away are simply off the picture.
  std::vector<Vec2> odd = Repeated({2.0, 2.0}, 8);
  odd.push_back({std::nan(""), 1.0});
  odd.push_back({1e300, 1.0});
  odd.push_back({-1e300, -1e300});
  EXPECT_EQ(ScoreT<PF_Pixel>(opaque.world, *BlockWithProbes(odd)), 1.0);
}

}  // namespace
