// Choosing a placement from the scores of "no transform" and of each candidate.
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "StageWorlds.h"
#include "effect/Placement.h"

namespace {

constexpr int kProbeCount = 20;
constexpr int kOutside = -1;  // a hypothesis that maps every probe off the picture

// Twenty probes four columns apart. Band b is row 2 + 5b of an 80 x 40 world; in it the
// pixels under the first m_b probes are opaque, so a hypothesis that moves the probes onto
// band b scores m_b / 20. Neighbouring bands and columns are never two pixels apart.
template <class Pixel>
struct ChoiceScene {
  OwnedWorldT<Pixel> world{80, 40};
  std::unique_ptr<PreRenderHits> block = std::make_unique<PreRenderHits>();

  static int BandRow(int band) { return 2 + 5 * band; }

  // opaqueCounts[0] is for no transform, then one entry per candidate; kOutside scores -1.
  explicit ChoiceScene(const std::vector<int>& opaqueCounts, Vec2 probeShift = {0.0, 0.0}) {
    *block = PreRenderHits{};
    const double probeY = opaqueCounts[0] == kOutside ? -100.0 : BandRow(0);
    block->probeValid = 1;
    block->probeCount = kProbeCount;
    for (int j = 0; j < kProbeCount; ++j) {
      block->probeX[j] = 4.0 * j + 2.0 + probeShift.x;
      block->probeY[j] = probeY + probeShift.y;
    }
    block->candidateCount = static_cast<int32_t>(opaqueCounts.size()) - 1;
    for (size_t band = 0; band < opaqueCounts.size(); ++band) {
      const int count = opaqueCounts[band];
      if (band > 0) {
        const double ty = count == kOutside ? 1000.0 : BandRow(static_cast<int>(band)) - probeY;
        block->candidates[band - 1] = Affine2{1.0, 0.0, 0.0, 1.0, 0.0, ty};
      }
      for (int j = 0; j < count; ++j) world.At(4 * j + 2, BandRow(static_cast<int>(band))) = PixelOfT<Pixel>(1, 1, 1, 1);
    }
  }

  PlacementChoice Choose(Vec2 originShift = {0.0, 0.0}) {
    return ChooseCandidate(&world.world, block.get(), FormatOfT<Pixel>(), originShift);
  }

  // Index of the chosen candidate, or none.
  std::optional<int> ChosenIndex(const PlacementChoice& choice) const {
    if (choice.transform == nullptr) return std::nullopt;
    return static_cast<int>(choice.transform - block->candidates);
  }
};

int Count(double share) { return static_cast<int>(std::lround(share * kProbeCount)); }

template <class Pixel>
class PlacementChoiceTest : public ::testing::Test {};
TYPED_TEST_SUITE(PlacementChoiceTest, StagePixelTypes);

TYPED_TEST(PlacementChoiceTest, BestCandidateMustBeatNoTransformClearly) {
  struct Case {
    const char* name;
    double s0;
    std::vector<double> candidates;
    std::optional<int> chosen;
  };
  const Case cases[] = {
      {"0.9 vs best 1.0: not above 1.15", 0.9, {1.0}, std::nullopt},
      {"s0 -1, best 0.6: above 0.55 and 0.25", -1.0, {0.6}, 0},
      {"s0 -1, second is best", -1.0, {0.3, 0.6}, 1},
      {"s0 0.4, best 0.6: not above 0.65", 0.4, {0.6}, std::nullopt},
      {"s0 0.2, best 0.5: not above 0.55", 0.2, {0.5}, std::nullopt},
      // Both thresholds are strict: a best score exactly at either one is not enough.
      {"s0 0.35, best 0.6: not above 0.35 + 0.25", 0.35, {0.6}, std::nullopt},
      {"s0 0.3, best 0.6: above 0.55", 0.3, {0.6}, 0},
      {"s0 -1, best 0.55: not above 0.55", -1.0, {0.55}, std::nullopt},
      {"s0 0, best 0.55: not above 0.55", 0.0, {0.55}, std::nullopt},
      {"s0 0.1, candidates 1 and 3 tie at 0.9: the first wins", 0.1, {0.5, 0.9, 0.2, 0.9}, 1},
      {"s0 0, all -1: candidate 0", 0.0, {-1.0, -1.0}, 0},
      {"s0 0.05, all -1: candidate 0", 0.05, {-1.0, -1.0}, 0},
      {"s0 0.1, all -1: none", 0.1, {-1.0, -1.0}, std::nullopt},
      {"s0 0.5, all -1: none", 0.5, {-1.0, -1.0}, std::nullopt},
      {"s0 -1, all -1: candidate 0", -1.0, {-1.0}, 0},
      {"s0 0, a -1 candidate is never best", 0.0, {-1.0, 0.6}, 1},
      {"six candidates, the last is best", 0.0, {0.1, 0.2, 0.3, 0.4, 0.5, 0.95}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> counts{c.s0 < 0.0 ? kOutside : Count(c.s0)};
    for (double s : c.candidates) counts.push_back(s < 0.0 ? kOutside : Count(s));
    ChoiceScene<TypeParam> scene(counts);
    const PlacementChoice choice = scene.Choose();
    EXPECT_EQ(scene.ChosenIndex(choice), c.chosen);
    // Every candidate here is a plain translation.
    EXPECT_EQ(choice.rot, 0.0);
    EXPECT_EQ(choice.g, 1.0);
  }
}

TEST(PlacementChoice, OffsetUndoesTheOriginShiftAndTheBlocksOriginOffset) {
  // offset = (-shift.x - offset.x, -shift.y - offset.y) = (-5 + 1, 2 - 3) = (-4, -1).
  ChoiceScene<PF_Pixel> scene({0, kProbeCount}, Vec2{4.0, 1.0});
  scene.block->originOffset.x = -1;
  scene.block->originOffset.y = 3;
  EXPECT_EQ(scene.ChosenIndex(scene.Choose(Vec2{5.0, -2.0})), 0);
  EXPECT_EQ(scene.ChosenIndex(scene.Choose()), std::nullopt);
}

TEST(PlacementChoice, WithoutInputPixelsCandidateZeroIsTakenUnscored) {
  ChoiceScene<PF_Pixel> scene({kProbeCount, 0, 0});
  // A uniform scale by 0.5 with a quarter turn.
  scene.block->candidates[0] = Affine2{0.0, 0.5, -0.5, 0.0, 7.0, 9.0};
  PF_LayerDef noData = scene.world.world;
  noData.data = nullptr;
  PF_LayerDef noWidth = scene.world.world;
  noWidth.width = 0;
  PF_LayerDef noHeight = scene.world.world;
  noHeight.height = 0;
  const PF_LayerDef* absent[] = {nullptr, &noData, &noWidth, &noHeight};
  for (const PF_LayerDef* input : absent) {
    const PlacementChoice choice = ChooseCandidate(input, scene.block.get(), PF_PixelFormat_ARGB32, Vec2{0, 0});
    EXPECT_EQ(choice.transform, &scene.block->candidates[0]);
    EXPECT_DOUBLE_EQ(choice.rot, 1.5707963267948966);  // pi / 2
    EXPECT_DOUBLE_EQ(choice.g, 0.5);
  }
  // An 8-bit world cannot be read as float pixels: its rows are too short, so it is absent.
  const PlacementChoice asFloat =
      ChooseCandidate(&scene.world.world, scene.block.get(), PF_PixelFormat_ARGB128, Vec2{0, 0});
  EXPECT_EQ(asFloat.transform, &scene.block->candidates[0]);
  // Read as 8-bit it is scored: no transform fits perfectly.
  EXPECT_EQ(scene.Choose().transform, nullptr);
}

TEST(PlacementChoice, DegenerateCandidateGetsTheSmallestScale) {
  ChoiceScene<PF_Pixel> scene({0, 0});
  scene.block->candidates[0] = Affine2{1.0, 2.0, 0.5, 1.0, 0.0, 0.0};  // determinant 0
  const PlacementChoice choice = ChooseCandidate(nullptr, scene.block.get(), PF_PixelFormat_ARGB32, Vec2{0, 0});
  EXPECT_EQ(choice.g, 1e-6);
  EXPECT_DOUBLE_EQ(choice.rot, std::atan2(2.0, 1.0));
}

TEST(PlacementChoice, NoProbesOrNoCandidatesMeansNoTransform) {
  ChoiceScene<PF_Pixel> scene({kOutside, kProbeCount});
  ASSERT_EQ(scene.ChosenIndex(scene.Choose()), 0);

  scene.block->probeValid = 0;
  EXPECT_EQ(scene.Choose().transform, nullptr);
  scene.block->probeValid = 1;
  for (int32_t count : {0, -3}) {
    scene.block->candidateCount = count;
    const PlacementChoice choice = scene.Choose();
    EXPECT_EQ(choice.transform, nullptr);
    EXPECT_EQ(choice.rot, 0.0);
    EXPECT_EQ(choice.g, 1.0);
  }
  EXPECT_EQ(ChooseCandidate(&scene.world.world, nullptr, PF_PixelFormat_ARGB32, Vec2{0, 0}).transform, nullptr);
}

TEST(PlacementChoice, CandidateCountBeyondTheArrayIsLimitedToSix) {
  ChoiceScene<PF_Pixel> scene({0, 0, 0, 0, 0, 0, kProbeCount});
  scene.block->candidateCount = 1000;
  EXPECT_EQ(scene.ChosenIndex(scene.Choose()), 5);
}

}  // namespace
