// The crossing search's work budget: a search just over any of its bounds throws
// std::length_error (over the tables or the candidate pairs before it records anything), one
// just within it gives the plain loop's hits, and a scene far over it throws through the
// public entry points before any edge pair is tested.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "paths/CrossingScenes.h"

namespace {

using namespace crossing_scenes;

// Polygons and curves crossing each other and themselves, with a hit from before.
Scene MixedScene() {
  Rng rng(77);
  Scene scene;
  for (int i = 0; i < 12; ++i) {
    std::vector<Vec2> pts;
    for (int k = 0; k < 6; ++k) pts.push_back(Vec2{Draw(rng, 0, 200), Draw(rng, 0, 200)});
    scene.paths.push_back(Polyline(pts, i % 2 == 0));
  }
  for (int i = 0; i < 4; ++i) {
    std::vector<PF_PathVertex> v;
    for (int k = 0; k < 4; ++k) {
      const double x = Draw(rng, 0, 200), y = Draw(rng, 0, 200);
      v.push_back(PF_PathVertex{x, y, x - 40, y + 30, x + 40, y - 30});
    }
    scene.paths.push_back(FlattenedPath(v, true));
  }
  scene.before.push_back(Hit{100, 100, 0, 0});
  return scene;
}

bool Throws(const Scene& scene, const CrossingBudget& budget, std::vector<Hit>* hits) {
  *hits = scene.before;
  HitIndex index = MakeHitIndex(hits);
  try {
    GridSearchCrossings(SearchPaths(scene.paths), true, true, &index, budget, GridOrder::kChunkByChunk);
  } catch (const std::length_error&) {
    return true;
  }
  return false;
}

// The smallest value of one bound (the others left at their own) with which the search runs.
uint64_t SmallestPassing(const Scene& scene, const std::function<CrossingBudget(uint64_t)>& budgetWith) {
  std::vector<Hit> hits;
  uint64_t lo = 0, hi = 1;  // lo fails or is 0, hi passes
  while (Throws(scene, budgetWith(hi), &hits)) {
    lo = hi;
    hi *= 2;
  }
  while (lo + 1 < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    (Throws(scene, budgetWith(mid), &hits) ? lo : hi) = mid;
  }
  return hi;
}

struct BoundCase {
  const char* name;
  std::function<CrossingBudget(uint64_t)> budgetWith;
  bool throwsBeforeRecording;
};

TEST(CrossingBudget, JustOverEachBoundThrowsAndJustWithinGivesThePlainHits) {
  const Scene scene = MixedScene();
  std::vector<Hit> want = scene.before;
  FindAllIntersectionsPlain(scene.paths, true, &want);
  ASSERT_GT(want.size(), 20u);
  const CrossingBudget all = kCrossingBudget;
  const BoundCase cases[] = {
      {"edges", [all](uint64_t v) { return CrossingBudget{static_cast<size_t>(v), all.candidatePairs, all.heldCrossings}; },
       true},
      {"candidate pairs", [all](uint64_t v) { return CrossingBudget{all.edges, v, all.heldCrossings}; }, true},
      {"held crossings", [all](uint64_t v) { return CrossingBudget{all.edges, all.candidatePairs, static_cast<size_t>(v)}; },
       false},
  };
  for (const BoundCase& c : cases) {
    const uint64_t bound = SmallestPassing(scene, c.budgetWith);
    ASSERT_GT(bound, 1u) << c.name;
    std::vector<Hit> hits;
    ASSERT_TRUE(Throws(scene, c.budgetWith(bound - 1), &hits)) << c.name;
    if (c.throwsBeforeRecording) {
      EXPECT_TRUE(Same(hits, scene.before, 0, false)) << c.name;
    }
    ASSERT_FALSE(Throws(scene, c.budgetWith(bound), &hits)) << c.name;
    EXPECT_TRUE(Same(hits, want, scene.before.size(), false)) << c.name;
  }
  // The table holds every edge: its bound is the edge count.
  size_t edges = 0;
  for (const FetchedPath& p : scene.paths) {
    for (const FlatSegment& s : p.segments) edges += s.points.size() - 1;
  }
  EXPECT_EQ(SmallestPassing(scene, cases[0].budgetWith), edges);
}

// One path running back and forth over a 2 px square 70,000 times: its own search would offer
// some 2.4 billion edge pairs. Both entry points throw, having tested none of them.
TEST(CrossingBudget, SceneFarOverTheBudgetThrowsThroughTheEntryPoints) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= 70000; ++i) pts.push_back(Vec2{(i % 2) * 2.0, (i % 3) * 1.0});
  const FetchedPath zigzag = Polyline(pts, false);
  std::vector<Hit> hits;
  EXPECT_THROW(FindSelfIntersections(zigzag.segments, zigzag.open, &hits), std::length_error);
  EXPECT_TRUE(hits.empty());
  EXPECT_THROW(FindAllIntersections({zigzag, Polyline({Vec2{-1, 1}, Vec2{3, 1}}, false)}, true, &hits),
               std::length_error);
  EXPECT_TRUE(hits.empty());
  // Between paths alone the zigzag and a line offer few pairs: the search runs.
  FindAllIntersections({zigzag, Polyline({Vec2{-1, 0.5}, Vec2{3, 0.5}}, false)}, false, &hits);
  EXPECT_FALSE(hits.empty());
}

}  // namespace
