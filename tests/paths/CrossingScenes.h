// Scenes for comparing the grid search with the plain loop: seeded random helpers, raw
// segments with their own boxes, hit lists from before the call, and a bit-for-bit comparison
// of the two searches' hit lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "paths/CrossingGrid.h"
#include "paths/Intersections.h"
#include "paths/PathBuilders.h"
#include "paths/PlainIntersections.h"

namespace crossing_scenes {

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline const double kInf = std::numeric_limits<double>::infinity();

using Rng = std::mt19937_64;

inline double Draw(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
inline int DrawInt(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
inline bool Chance(Rng& rng, double p) { return Draw(rng, 0, 1) < p; }

// A segment straight from its points, with the box the flattening would give it.
inline FlatSegment RawSegment(std::vector<Vec2> pts) {
  FlatSegment s;
  s.points = std::move(pts);
  s.loX = s.hiX = s.points[0].x;
  s.loY = s.hiY = s.points[0].y;
  for (const Vec2& p : s.points) {
    s.loX = std::min(s.loX, p.x);
    s.hiX = std::max(s.hiX, p.x);
    s.loY = std::min(s.loY, p.y);
    s.hiY = std::max(s.hiY, p.y);
  }
  return s;
}

struct Scene {
  std::vector<FetchedPath> paths;
  std::vector<Hit> before;
};

// Hits already in the list: some near the scene, a few that are not finite.
inline void AddHitsBefore(Rng& rng, Vec2 centre, double reach, Scene* scene) {
  const int count = DrawInt(rng, 0, Chance(rng, 0.3) ? 300 : 10);
  for (int i = 0; i < count; ++i) {
    if (Chance(rng, 0.05)) {
      scene->before.push_back(Hit{Chance(rng, 0.5) ? kNaN : kInf, centre.y, 0, 0});
    } else {
      scene->before.push_back(
          Hit{centre.x + Draw(rng, -reach, reach), centre.y + Draw(rng, -reach, reach), Draw(rng, -3, 3), 1});
    }
  }
}

inline std::vector<SearchPath> SearchPaths(const std::vector<FetchedPath>& paths) {
  std::vector<SearchPath> out;
  for (const FetchedPath& p : paths) out.push_back(SearchPath{&p.segments, p.open});
  return out;
}

inline std::vector<Hit> GridAll(const Scene& scene, bool includeSelf, GridOrder order) {
  std::vector<Hit> hits = scene.before;
  HitIndex index = MakeHitIndex(&hits);
  GridSearchCrossings(SearchPaths(scene.paths), true, includeSelf, &index, kCrossingBudget, order);
  return hits;
}

inline std::vector<Hit> GridSelf(const Scene& scene, const FetchedPath& path, GridOrder order) {
  std::vector<Hit> hits = scene.before;
  HitIndex index = MakeHitIndex(&hits);
  GridSearchCrossings({SearchPath{&path.segments, path.open}}, false, true, &index, kCrossingBudget, order);
  return hits;
}

inline const GridOrder kBothOrders[] = {GridOrder::kCellsWhereTheyFit, GridOrder::kChunkByChunk};

// Bit for bit over the whole list; HitsIdentical over the hits the search added, where none
// can be NaN (the hits from before may be).
inline ::testing::AssertionResult Same(const std::vector<Hit>& got, const std::vector<Hit>& want, size_t before,
                                       bool mayHoldNaN) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " hits, plain " << want.size();
  for (size_t i = 0; i < got.size(); ++i) {
    if (!SameHitBits(got[i], want[i])) {
      return ::testing::AssertionFailure() << "hit " << i << " (" << got[i].x << ", " << got[i].y << "), plain ("
                                           << want[i].x << ", " << want[i].y << ")";
    }
  }
  const std::vector<Hit> gotNew(got.begin() + static_cast<std::ptrdiff_t>(before), got.end());
  const std::vector<Hit> wantNew(want.begin() + static_cast<std::ptrdiff_t>(before), want.end());
  if (!mayHoldNaN && !HitsIdentical(gotNew, wantNew)) return ::testing::AssertionFailure() << "HitsIdentical is false";
  return ::testing::AssertionSuccess();
}

inline uint64_t NameSeed(const char* name) {
  uint64_t h = 1469598103934665603u;
  for (; *name; ++name) h = (h ^ static_cast<unsigned char>(*name)) * 1099511628211u;
  return h;
}

// Counts of what a family of scenes produced, so a family that finds nothing shows.
struct FamilyCounts {
  size_t hits = 0, selfHits = 0;
};

// The grid search against the plain loop on one scene: between paths with and without the self
// search (and so through the public entry point), and each path's own search. Chunk by chunk
// it runs once, with the self search, which takes it through both kinds of chunk.
inline ::testing::AssertionResult CompareScene(const Scene& scene, bool mayHoldNaN, FamilyCounts* counts) {
  for (bool includeSelf : {false, true}) {
    std::vector<Hit> want = scene.before;
    FindAllIntersectionsPlain(scene.paths, includeSelf, &want);
    for (const GridOrder order : kBothOrders) {
      if (order == GridOrder::kChunkByChunk && !includeSelf) continue;
      const ::testing::AssertionResult r = Same(GridAll(scene, includeSelf, order), want, scene.before.size(), mayHoldNaN);
      if (!r) return ::testing::AssertionFailure() << r.message() << (includeSelf ? " with self" : "")
                                                   << (order == GridOrder::kChunkByChunk ? ", chunk by chunk" : "");
    }
    std::vector<Hit> viaEntry = scene.before;
    FindAllIntersections(scene.paths, includeSelf, &viaEntry);
    const ::testing::AssertionResult r = Same(viaEntry, want, scene.before.size(), mayHoldNaN);
    if (!r) return ::testing::AssertionFailure() << r.message() << " (entry point)";
    counts->hits += want.size() - scene.before.size();
  }
  for (const FetchedPath& path : scene.paths) {
    std::vector<Hit> want = scene.before;
    FindSelfIntersectionsPlain(path.segments, path.open, &want);
    const ::testing::AssertionResult r =
        Same(GridSelf(scene, path, GridOrder::kCellsWhereTheyFit), want, scene.before.size(), mayHoldNaN);
    if (!r) return ::testing::AssertionFailure() << r.message() << " (self)";
    counts->selfHits += want.size() - scene.before.size();
  }
  return ::testing::AssertionSuccess();
}

// Every scene of a family, seeded seed · multiplier + the hash of its name for seeds 1 to cases,
// against the plain loop.
template <class Make>
::testing::AssertionResult CompareFamily(const char* name, int cases, uint64_t multiplier, Make&& make,
                                         bool mayHoldNaN, FamilyCounts* counts) {
  for (int seed = 1; seed <= cases; ++seed) {
    Rng rng(static_cast<uint64_t>(seed) * multiplier + NameSeed(name));
    const Scene scene = make(rng);
    const ::testing::AssertionResult r = CompareScene(scene, mayHoldNaN, counts);
    if (!r) return ::testing::AssertionFailure() << r.message() << ", seed " << seed;
  }
  return ::testing::AssertionSuccess();
}

// A family's name as a test name: letters and digits kept, the rest '_'.
inline std::string TestNameOf(const char* name) {
  std::string out = name;
  for (char& c : out) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

}  // namespace crossing_scenes
