// The crossing search against a plain reference written from the same rules: every edge pair
// in the same order (no box pruning), self-search numbering with zero-length edges left out,
// and the duplicate rule as a scan of the whole list. Seeded random scenes, hit lists
// compared bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "paths/Intersections.h"
#include "paths/PathBuilders.h"

namespace {

// Counts the hits that RefRecord turned away, summed over every reference call in a test, so the
// test can show that the duplicate rule was reached.
struct RefStats {
  size_t dropped = 0;
};

// Scans the whole list, hits from before included, and drops a new hit whose squared distance to
// any listed hit is under 2.25, that is, strictly within 1.5 px. A NaN or infinite listed hit
// gives a distance that never compares below 2.25, so it blocks nothing. Kept hits are appended,
// so the order of calls fixes the order of the list.
void RefRecord(std::vector<Hit>* hits, double x, double y, double angleA, double angleB, RefStats* stats) {
  for (const Hit& h : *hits) {
    if ((h.x - x) * (h.x - x) + (h.y - y) * (h.y - y) < 2.25) {
      ++stats->dropped;
      return;
    }
  }
  hits->push_back(Hit{x, y, angleA, angleB});
}

// Solves a0 + t·c = b0 + s·e, where d is the cross product c × e; a near-zero d (parallel edges)
// gives no hit, and t and s must lie in [0, 1], ends included. For A (0,0)-(2,0) and B
// (1,-1)-(1,1): d = 4, u = (1,-1), t = s = 0.5, so the hit is (1,0) with angles 0 and π/2.
void RefEdgePair(const Vec2& a0, const Vec2& a1, const Vec2& b0, const Vec2& b1, std::vector<Hit>* hits,
                 RefStats* stats) {
  const Vec2 c{a1.x - a0.x, a1.y - a0.y};
  const Vec2 e{b1.x - b0.x, b1.y - b0.y};
  const double d = c.x * e.y - e.x * c.y;
  if (std::fabs(d) < 1e-12) return;
  const Vec2 u{b0.x - a0.x, b0.y - a0.y};
  const double t = (u.x * e.y - u.y * e.x) / d;
  const double s = (u.x * c.y - u.y * c.x) / d;
  if (t < 0 || t > 1 || s < 0 || s > 1 || std::isnan(t) || std::isnan(s)) return;
  RefRecord(hits, a0.x + t * c.x, a0.y + t * c.y, std::atan2(c.y, c.x), std::atan2(e.y, e.x), stats);
}

// Every edge of p against every edge of q, with p in the outer loops and no box test, which fixes
// the hit order the search must reproduce.
void RefPair(const FetchedPath& p, const FetchedPath& q, std::vector<Hit>* hits, RefStats* stats) {
  for (const FlatSegment& sj : p.segments) {
    for (const FlatSegment& sk : q.segments) {
      for (size_t i = 0; i + 1 < sj.points.size(); ++i) {
        for (size_t m = 0; m + 1 < sk.points.size(); ++m) {
          RefEdgePair(sj.points[i], sj.points[i + 1], sk.points[m], sk.points[m + 1], hits, stats);
        }
      }
    }
  }
}

// Numbers edges across segments, leaving out zero-length ones (both deltas under 1e-9), and tests
// each pair with the earlier edge first. Pairs numbered fewer than 2 apart are skipped, and so is
// first-with-last when open is 0. With edges 0 to 3 and open 0, only (0,2) and (1,3) are tried;
// fewer than three numbered edges give no pairs.
void RefSelf(const std::vector<FlatSegment>& segments, uint8_t open, std::vector<Hit>* hits, RefStats* stats) {
  // Global number of every edge, -1 for a zero-length one.
  std::vector<std::vector<long>> number(segments.size());
  long total = 0;
  for (size_t s = 0; s < segments.size(); ++s) {
    const std::vector<Vec2>& pts = segments[s].points;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const bool zero = std::fabs(pts[i + 1].x - pts[i].x) < 1e-9 && std::fabs(pts[i + 1].y - pts[i].y) < 1e-9;
      number[s].push_back(zero ? -1 : total++);
    }
  }
  if (total < 3) return;
  for (size_t j = 0; j < segments.size(); ++j) {
    for (size_t k = j; k < segments.size(); ++k) {
      for (size_t i = 0; i < number[j].size(); ++i) {
        for (size_t m = (k == j ? i + 1 : 0); m < number[k].size(); ++m) {
          const long gA = number[j][i], gB = number[k][m];
          if (gA < 0 || gB < 0 || gB < gA + 2) continue;
          if (open == 0 && gA == 0 && gB == total - 1) continue;
          RefEdgePair(segments[j].points[i], segments[j].points[i + 1], segments[k].points[m],
                      segments[k].points[m + 1], hits, stats);
        }
      }
    }
  }
}

// Pairs of paths with a < b come first, then each path's self search, all into one list, so self
// hits are checked against the crossings found between paths.
void RefAll(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits, RefStats* stats) {
  for (size_t a = 0; a < paths.size(); ++a) {
    for (size_t b = a + 1; b < paths.size(); ++b) RefPair(paths[a], paths[b], hits, stats);
  }
  if (!includeSelf) return;
  for (const FetchedPath& path : paths) RefSelf(path.segments, path.open, hits, stats);
}

// How a random scene is drawn.
struct Style {
  const char* name;
  int minPaths, maxPaths;
  int maxVertices;
  double area;    // vertices fall in [offset, offset + area]^2
  double handle;  // handle offsets within ±handle
  double offset;
  bool integerGrid;  // vertices and handles on whole pixels
  double straight;   // share of vertices without handles
  int preexisting;   // up to this many hits in the list before the call
};

// dense packs paths into 30 px with up to 150 hits from before, so duplicates are common; grid
// keeps most vertices handle-free on whole pixels; far shifts everything by 5e9, where adjacent
// doubles are about 1e-6 px apart.
const Style kStyles[] = {
    {"sparse", 2, 6, 8, 200, 40, 0, false, 0.25, 20},
    {"dense", 3, 8, 8, 30, 20, 0, false, 0.25, 150},
    {"grid", 2, 6, 8, 10, 3, 0, true, 0.8, 20},
    {"far", 2, 5, 8, 60, 30, 5e9, false, 0.25, 100},
};

struct Scene {
  std::vector<FetchedPath> paths;
  std::vector<Hit> before;
  bool includeSelf;
};

double Draw(std::mt19937_64& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

bool Chance(std::mt19937_64& rng, double p) { return Draw(rng, 0, 1) < p; }

FetchedPath RandomPath(std::mt19937_64& rng, const Style& st) {
  const int count = std::uniform_int_distribution<int>(2, st.maxVertices)(rng);
  const auto coord = [&](double lo, double hi) {
    const double v = Draw(rng, lo, hi);
    return st.integerGrid ? std::round(v) : v;
  };
  std::vector<PF_PathVertex> v;
  for (int i = 0; i < count; ++i) {
    // The copy takes over the previous out handle, and both handles facing the shared point sit on
    // it, so the two vertices form a segment of coincident points.
    if (!v.empty() && Chance(rng, 0.15)) {  // repeated vertex with the handles on it
      const PF_PathVertex prev = v.back();
      v.push_back(PF_PathVertex{prev.x, prev.y, prev.x, prev.y, prev.tan_out_x, prev.tan_out_y});
      v[v.size() - 2].tan_out_x = prev.x;
      v[v.size() - 2].tan_out_y = prev.y;
      continue;
    }
    const double x = st.offset + coord(0, st.area);
    const double y = st.offset + coord(0, st.area);
    if (Chance(rng, st.straight)) {
      v.push_back(Corner(x, y));
    } else {
      v.push_back(PF_PathVertex{x, y, x + coord(-st.handle, st.handle), y + coord(-st.handle, st.handle),
                                x + coord(-st.handle, st.handle), y + coord(-st.handle, st.handle)});
    }
  }
  return FlattenedPath(v, Chance(rng, 0.5));
}

Scene RandomScene(std::mt19937_64& rng, const Style& st) {
  Scene scene;
  const int paths = std::uniform_int_distribution<int>(st.minPaths, st.maxPaths)(rng);
  for (int i = 0; i < paths; ++i) scene.paths.push_back(RandomPath(rng, st));
  const int before = std::uniform_int_distribution<int>(0, st.preexisting)(rng);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int i = 0; i < before; ++i) {
    // One hit in twenty from before is not finite and sits at y = offset; no search may let it
    // block a new hit.
    if (Chance(rng, 0.05)) {
      scene.before.push_back(Hit{Chance(rng, 0.5) ? nan : inf, st.offset, 0, 0});
    } else {
      scene.before.push_back(
          Hit{st.offset + Draw(rng, 0, st.area), st.offset + Draw(rng, 0, st.area), Draw(rng, -3, 3), 0});
    }
  }
  scene.includeSelf = Chance(rng, 0.7);
  return scene;
}

::testing::AssertionResult SameHitLists(const std::vector<Hit>& got, const std::vector<Hit>& want) {
  // Sizes are checked first so the loop stays in range; hits are then compared pairwise in order,
  // so position matters as much as value.
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << got.size() << " hits, reference " << want.size();
  }
  for (size_t i = 0; i < got.size(); ++i) {
    if (!SameHitBits(got[i], want[i])) {
      return ::testing::AssertionFailure() << "hit " << i << " differs: (" << got[i].x << ", " << got[i].y
                                           << ") reference (" << want[i].x << ", " << want[i].y << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(IntersectionsOracle, RandomScenesMatchThePlainReference) {
  size_t largest = 0, dropped = 0, selfHits = 0;
  for (const Style& st : kStyles) {
    for (uint64_t seed = 1; seed <= 150; ++seed) {
      // Each style gets its own seed stream: seed · 7919 plus the style's index in kStyles.
      std::mt19937_64 rng(seed * 7919 + static_cast<uint64_t>(&st - kStyles));
      const Scene scene = RandomScene(rng, st);

      std::vector<Hit> got = scene.before, want = scene.before;
      RefStats stats;
      FindAllIntersections(scene.paths, scene.includeSelf, &got);
      RefAll(scene.paths, scene.includeSelf, &want, &stats);
      ASSERT_TRUE(SameHitLists(got, want)) << st.name << " seed " << seed;

      std::vector<Hit> gotSelf = scene.before, wantSelf = scene.before;
      // Runs the first path's self search alone, on the same hits from before; every style has
      // minPaths of at least 2, so paths[0] exists.
      FindSelfIntersections(scene.paths[0].segments, scene.paths[0].open, &gotSelf);
      RefSelf(scene.paths[0].segments, scene.paths[0].open, &wantSelf, &stats);
      ASSERT_TRUE(SameHitLists(gotSelf, wantSelf)) << st.name << " seed " << seed << " (self)";

      largest = std::max(largest, got.size());
      dropped += stats.dropped;
      selfHits += wantSelf.size() - scene.before.size();
    }
  }
  // The scenes must exercise what they are meant to: the duplicate rule, self crossings and
  // lists long enough to leave the plain scan behind.
  EXPECT_GT(dropped, 1000u);
  EXPECT_GT(selfHits, 100u);
  EXPECT_GT(largest, 128u);
}

TEST(IntersectionsOracle, ThousandsOfHitsMatchThePlainReference) {
  // Long, mostly straight paths across a wide area cross each other thousands of times.
  const Style crowded{"crowded", 40, 40, 10, 1000, 60, 0, false, 0.9, 0};
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    std::mt19937_64 rng(seed);
    const Scene scene = RandomScene(rng, crowded);
    std::vector<Hit> got, want;
    RefStats stats;
    FindAllIntersections(scene.paths, true, &got);
    RefAll(scene.paths, true, &want, &stats);
    ASSERT_TRUE(SameHitLists(got, want)) << "seed " << seed;
    EXPECT_GT(got.size(), 1000u);
  }
}

}  // namespace
