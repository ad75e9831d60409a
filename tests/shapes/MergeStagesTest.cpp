// The stages of Merge Paths one by one: snapping, deduplication, arcs, the grid key and the
// chaining of kept arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "MergeFixtures.h"
#include "shapes/merge/MergeArcs.h"
#include "shapes/merge/MergeChains.h"
#include "shapes/merge/MergeCrossings.h"
#include "shapes/merge/MergeRings.h"

namespace {

using namespace merge_test;

TEST(MergeSnap, NearestSegmentEndWithinReach) {
  struct Case {
    const char* name;
    Vec2 ends[4];
    Vec2 expected;
  };
  const Vec2 far{50, 50};
  const Case cases[] = {
      {"nothing near", {far, far, far, far}, {0, 0}},
      {"at exactly 0.3 it stays", {{0.3, 0}, {0, -0.3}, far, far}, {0, 0}},
      {"just inside 0.3", {far, far, far, {0, 0.2999}}, {0, 0.2999}},
      {"the nearest wins", {{0.2, 0}, far, {0, 0.1}, {-0.15, 0}}, {0, 0.1}},
      {"tie: A's start before A's end", {{0.1, 0}, {-0.1, 0}, far, far}, {0.1, 0}},
      {"tie: A's end before B's start", {far, {0, 0.1}, {0.1, 0}, far}, {0, 0.1}},
      {"tie: B's start before B's end", {far, far, {0, -0.1}, {0.1, 0}}, {0, -0.1}},
  };
  for (const Case& c : cases) {
    const Vec2 got = SnapMergeCross(Vec2{0, 0}, c.ends);
    EXPECT_EQ(got.x, c.expected.x) << c.name;
    EXPECT_EQ(got.y, c.expected.y) << c.name;
  }
}

// Crossings found on real rings: a crossing 0.127 px from a ring point lands on that
// (unshifted) point, one 1 px from every point keeps its shifted position.
TEST(MergeSnap, CrossingsOfRings) {
  // Ring 0 is shifted by (0.013, 0.021034), ring 1 by (0.026, 0.042068).
  const std::vector<OpPath> paths = {Rect(0, 0, 10, 10), Rect(4.1, -5, 8.9, 5)};
  const MergeRingSet rings = BuildMergeRings(paths);
  const std::vector<std::vector<MergeCross>> found = FindMergeCrossings(rings);
  ASSERT_EQ(found.size(), 2u);
  ASSERT_EQ(found[0].size(), 2u);
  ASSERT_EQ(found[1].size(), 2u);
  // B's left side x = 4.126 (shifted) meets A's top y = 0.021034 next to A's point (4, 0).
  // B's right side x = 8.926 lies 0.93 from A's points (8, 0) and (10, 0), and B's samples
  // sit at y = 1 and -1: no snap.
  bool snapped = false, shifted = false;
  for (const MergeCross& c : found[0]) {
    if (c.x == 4.0 && c.y == 0.0) snapped = true;
    if (std::fabs(c.x - 8.926) < 1e-9 && std::fabs(c.y - 0.021034) < 1e-9) shifted = true;
  }
  EXPECT_TRUE(snapped);
  EXPECT_TRUE(shifted);
  // Each crossing is listed on both rings with the same position; A's params lie on its top
  // side (segments 0..4), so at 2 + 0 for (4, 0).
  for (const MergeCross& c : found[0]) {
    EXPECT_GE(c.param, 0.0);
    EXPECT_LE(c.param, 5.0);
    if (c.x == 4.0) {
      EXPECT_NEAR(c.param, 2.0 + (4.126 - 4.013) / 2.0, 1e-9);
    }
  }
}

TEST(MergeDedupe, Thresholds) {
  struct Case {
    const char* name;
    std::vector<MergeCross> sorted;
    std::vector<size_t> kept;
  };
  const Case cases[] = {
      {"param exactly 1e-7 on", {{0, 0, 0}, {1e-7, 5, 5}}, {0}},
      {"param 2e-7 on", {{0, 0, 0}, {2e-7, 5, 5}}, {0, 1}},
      {"both within 0.25", {{0, 0, 0}, {1, 0.25, -0.25}}, {0}},
      {"x beyond 0.25", {{0, 0, 0}, {1, 0.26, 0}}, {0, 1}},
      {"y beyond 0.25", {{0, 0, 0}, {1, 0, -0.26}}, {0, 1}},
      // Compared with the last crossing kept, not the last one seen.
      {"against the last kept", {{0, 0, 0}, {1, 0.2, 0}, {2, 0.4, 0}}, {0, 2}},
      // The last is not compared with the first.
      {"last near first", {{0, 0, 0}, {1, 5, 5}, {2, 0.1, 0.1}}, {0, 1, 2}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<MergeCross> kept = DedupeMergeCrossings(c.sorted);
    ASSERT_EQ(kept.size(), c.kept.size()) << c.name;
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].param, c.sorted[c.kept[k]].param) << c.name;
  }
}

TEST(MergeCrossOrder, ByParamOnly) {
  EXPECT_TRUE(MergeCrossLess({1.0, 9, 9}, {1.5, 0, 0}));
  EXPECT_FALSE(MergeCrossLess({1.5, 0, 0}, {1.0, 9, 9}));
  EXPECT_FALSE(MergeCrossLess({1.0, 0, 0}, {1.0, 9, 9}));
}

// Arcs along a 10-point ring (a 10 x 8 rectangle's samples: (0,0) (2,0) .. (10,0) ...).
TEST(MergeArcs, RunFromCrossingToCrossing) {
  const std::vector<Vec2> ring = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {8, 2}, {8, 4}, {6, 4}, {4, 4}, {2, 4}};
  struct Case {
    const char* name;
    std::vector<MergeCross> kept;
    std::vector<std::vector<Vec2>> arcs;
  };
  const Case cases[] = {
      {"two crossings",
       {{0.5, 1, 0}, {5.5, 8, 3}},
       {{{1, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {8, 2}, {8, 3}},
        {{8, 3}, {8, 4}, {6, 4}, {4, 4}, {2, 4}, {0, 0}, {1, 0}}}},
      // With one crossing the arc runs once round and ends where it started.
      {"one crossing",
       {{7.5, 5, 4}},
       {{{5, 4}, {4, 4}, {2, 4}, {0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {8, 2}, {8, 4}, {6, 4}, {5, 4}}}},
      // Ring points within 1e-6 of an end crossing are left out; the crossing stands for them.
      {"crossings on ring points",
       {{1.0 + 1e-7, 2 + 2e-7, 0}, {3.0 - 1e-9, 6 + 5e-7, 0}},
       {{{2 + 2e-7, 0}, {4, 0}, {6 + 5e-7, 0}},
        {{6 + 5e-7, 0}, {8, 0}, {8, 2}, {8, 4}, {6, 4}, {4, 4}, {2, 4}, {0, 0}, {2 + 2e-7, 0}}}},
  };
  for (const Case& c : cases) {
    const std::vector<MergeArc> arcs = CutRingArcs(ring, c.kept);
    ASSERT_EQ(arcs.size(), c.arcs.size()) << c.name;
    for (size_t a = 0; a < arcs.size(); ++a) {
      ASSERT_EQ(arcs[a].size(), c.arcs[a].size()) << c.name << " arc " << a;
      for (size_t k = 0; k < arcs[a].size(); ++k) {
        EXPECT_EQ(arcs[a][k].x, c.arcs[a][k].x) << c.name << " arc " << a << " point " << k;
        EXPECT_EQ(arcs[a][k].y, c.arcs[a][k].y) << c.name << " arc " << a << " point " << k;
      }
    }
  }
}

TEST(MergeArcs, TestPoint) {
  const Vec2 two = MergeArcTestPoint({{0, 0}, {3, 5}});
  EXPECT_EQ(two.x, 1.5);
  EXPECT_EQ(two.y, 2.5);
  const Vec2 three = MergeArcTestPoint({{0, 0}, {3, 5}, {9, 9}});
  EXPECT_EQ(three.x, 3.0);
  const Vec2 four = MergeArcTestPoint({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  EXPECT_EQ(four.x, 2.0);
}

TEST(MergeGridKey, SixtyFourthsRoundingHalvesUp) {
  const MergeKey zero = MergeGridKey(0.0, 0.0);
  EXPECT_TRUE(MergeGridKey(0.0078, 0.0) == zero);
  EXPECT_TRUE(MergeGridKey(0.0, 0.0078) == zero);
  EXPECT_FALSE(MergeGridKey(0.0078125, 0.0) == zero);  // exactly 1/128
  EXPECT_EQ(MergeGridKey(0.0078125, 0.0).x, 1);
  EXPECT_EQ(MergeGridKey(-0.0078125, 0.0).x, 0);
  EXPECT_EQ(MergeGridKey(-0.0079, 0.0).x, -1);
  EXPECT_EQ(MergeGridKey(10.0, -3.5).x, 640);
  EXPECT_EQ(MergeGridKey(10.0, -3.5).y, -224);
  // Values beyond the integer range and values that are not numbers saturate.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(MergeGridKey(1e300, -1e300).x, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(MergeGridKey(1e300, -1e300).y, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(MergeGridKey(inf, -inf).x, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(MergeGridKey(std::nan(""), 0.0).x, std::numeric_limits<int64_t>::min());
}

// Chaining on hand-made arcs. No source paths: every closed chain keeps its built order.
class MergeChaining : public ::testing::Test {
 protected:
  std::vector<OpPath> Chain(const std::vector<MergeArc>& arcs) {
    const std::vector<OpPath> inputs;
    const MergeRingSet rings;
    const MergeChainInput in{&inputs, &rings, 2, false, false, Vec2{0, 0}};
    std::vector<OpPath> out;
    ChainMergeArcs(arcs, in, &out);
    return out;
  }
  static void ExpectPath(const OpPath& p, uint8_t closed, const std::vector<Vec2>& points, const char* name) {
    EXPECT_EQ(p.closed, closed) << name;
    ASSERT_EQ(p.vertices.size(), points.size()) << name;
    for (size_t k = 0; k < points.size(); ++k) {
      const PF_PathVertex& v = p.vertices[k];
      EXPECT_EQ(v.x, points[k].x) << name << " point " << k;
      EXPECT_EQ(v.y, points[k].y) << name << " point " << k;
      EXPECT_TRUE(v.tan_in_x == v.x && v.tan_in_y == v.y && v.tan_out_x == v.x && v.tan_out_y == v.y) << name;
    }
    EXPECT_EQ(p.compoundMember, 0) << name;
    EXPECT_EQ(p.excludePending, 0) << name;
    EXPECT_EQ(p.scale, 1.0) << name;
    EXPECT_EQ(p.reversed, 0) << name;
  }
};

TEST_F(MergeChaining, JoinsClosesAndLeavesOpen) {
  const Vec2 a{0, 0}, b{10, 0}, c{10, 10}, d{0, 10};
  struct Expected {
    uint8_t closed;
    std::vector<Vec2> points;
  };
  struct Case {
    const char* name;
    std::vector<MergeArc> arcs;
    std::vector<Expected> out;
  };
  const Case cases[] = {
      {"an arc that closes by itself", {{a, b, c, a}}, {{1, {a, b, c}}}},
      {"arcs joined head to tail", {{a, b}, {b, c}, {c, d}, {d, a}}, {{1, {a, b, c, d}}}},
      {"an arc joined backwards", {{a, b}, {c, b}, {c, a}}, {{1, {a, b, c}}}},
      {"a chain that cannot return stays open", {{a, b}, {b, c}}, {{0, {a, b, c}}}},
      {"two points stay open", {{a, b}}, {{0, {a, b}}}},
      {"three points back at the start close to two", {{a, b}, {b, a}}, {{1, {a, b}}}},
      // The first free arc listed under the end key continues the chain.
      {"first free arc wins", {{a, b}, {b, c}, {b, d}}, {{0, {a, b, c}}, {0, {b, d}}}},
      // Ends match on the 1/64 grid, not exactly.
      {"grid match", {{a, b}, {Vec2{10.005, 0.004}, c}}, {{0, {a, b, c}}}},
      {"an arc with both ends at one key", {{a, b, c, a}, {a, d}}, {{1, {a, b, c}}, {0, {a, d}}}},
  };
  for (const Case& c : cases) {
    const std::vector<OpPath> out = Chain(c.arcs);
    ASSERT_EQ(out.size(), c.out.size()) << c.name;
    for (size_t k = 0; k < out.size(); ++k) ExpectPath(out[k], c.out[k].closed, c.out[k].points, c.name);
  }
}

}  // namespace
