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

TEST(MergeRings, DensePointsWithoutRepeats) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  OpPath repeatedStart = Rect(0, 0, 10, 10);
  repeatedStart.vertices.push_back(Sharp(0, 0));
  OpPath nanTangent = Rect(0, 0, 10, 10);
  nanTangent.vertices[3].tan_in_x = nan;
  OpPath unusedNan = Polygon({{0, 0}, {10, 0}, {10, 10}}, false);
  unusedNan.vertices[0].tan_in_x = nan;
  struct Case {
    const char* name;
    OpPath path;
    size_t points;  // 0: no ring
  };
  const Case cases[] = {
      // 10 px sides give 5 samples each.
      {"a closed square", Rect(0, 0, 10, 10), 20},
      // Three sides and the end point; the ring closes with one straight segment.
      {"an open square", Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false), 16},
      // The copy of the start at the end is one point with it.
      {"a repeated start", repeatedStart, 20},
      {"a line: collinear points still make a ring", Polygon({{0, 0}, {10, 0}}, false), 6},
      {"two points", Polygon({{0, 0}, {1, 0}}, false), 0},
      {"points within 1e-9", Polygon({{0, 0}, {1e-10, 0}, {0, 1e-10}, {1e-10, 1e-10}}), 0},
      {"a NaN control point", nanTangent, 0},
      // The tangent before an open path's first vertex shapes no segment; the path still has
      // a coordinate that is not a number.
      {"an open path with an unused NaN tangent", unusedNan, 0},
      // Finite vertices whose sides overflow: their samples are not finite.
      {"sides that overflow", Polygon({{-1e308, 0}, {1e308, 0}, {0, 1e308}}), 0},
      {"empty", OpPath{}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Vec2> ring{{1, 1}};
    EXPECT_EQ(MergeRingOf(c.path, &ring), c.points != 0) << c.name;
    EXPECT_EQ(ring.size(), c.points) << c.name;
  }
  // Rings are numbered over the paths that yield one, and shifted by their number.
  const MergeRingSet rings = BuildMergeRings({Polygon({{5, 5}}), Rect(0, 0, 10, 10), OpPath{}, Rect(0, 0, 4, 4)});
  ASSERT_EQ(rings.points.size(), 2u);
  EXPECT_EQ(rings.source[0], 1u);
  EXPECT_EQ(rings.source[1], 3u);
  EXPECT_DOUBLE_EQ(rings.jitterX[0], 0.013);
  EXPECT_DOUBLE_EQ(rings.jitterY[0], 0.021034);
  EXPECT_DOUBLE_EQ(rings.jitterX[1], 0.026);
  EXPECT_DOUBLE_EQ(rings.jitterY[1], 0.042068);
  // The shifts repeat every seven rings.
  std::vector<OpPath> nine;
  for (int k = 0; k < 9; ++k) nine.push_back(Rect(0, 0, 10, 10));
  const MergeRingSet many = BuildMergeRings(nine);
  EXPECT_EQ(many.jitterX[7], many.jitterX[0]);
  EXPECT_DOUBLE_EQ(many.jitterX[6], 7 * 0.013);
  // Bucket boxes: a 20-point ring has one bucket spanning it all.
  ASSERT_EQ(rings.boxes[0].size(), 1u);
  EXPECT_EQ(rings.boxes[0][0].maxX, 10.0);
  EXPECT_EQ(rings.boxes[0][0].maxY, 10.0);
}

TEST(MergeRings, BucketBoxes) {
  // 70 points along a line: buckets of segments 0-31, 32-63 and 64-69, the last one closing
  // back to point 0.
  std::vector<Vec2> ring;
  for (int i = 0; i < 70; ++i) ring.push_back(Vec2{static_cast<double>(i), static_cast<double>(i % 3)});
  const std::vector<MergeBox> boxes = MergeBucketBoxes(ring);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].minX, 0.0);
  EXPECT_EQ(boxes[0].maxX, 32.0);  // segment 31 ends at point 32
  EXPECT_EQ(boxes[1].minX, 32.0);
  EXPECT_EQ(boxes[1].maxX, 64.0);
  EXPECT_EQ(boxes[2].minX, 0.0);  // segment 69 returns to point 0
  EXPECT_EQ(boxes[2].maxX, 69.0);
  EXPECT_EQ(boxes[2].minY, 0.0);
  EXPECT_EQ(boxes[2].maxY, 2.0);
}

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
      {"two points at one key stay open", {{a, Vec2{0.001, 0}}}, {{0, {a, Vec2{0.001, 0}}}}},
      {"three points back at the start close to two", {{a, b}, {b, a}}, {{1, {a, b}}}},
      // The first free arc listed under the end key continues the chain.
      {"first free arc wins", {{a, b}, {b, c}, {b, d}}, {{0, {a, b, c}}, {0, {b, d}}}},
      // Ends match on the 1/64 grid, not exactly.
      {"grid match", {{a, b}, {Vec2{10.005, 0.004}, c}}, {{0, {a, b, c}}}},
      {"an arc with both ends at one key", {{a, b, c, a}, {a, d}}, {{1, {a, b, c}}, {0, {a, d}}}},
      // Two points whose ends match are no closed chain yet: it grows on.
      {"two matching points grow on", {{a, Vec2{0.001, 0}}, {a, b}}, {{0, {a, Vec2{0.001, 0}, b}}}},
  };
  for (const Case& c : cases) {
    const std::vector<OpPath> out = Chain(c.arcs);
    ASSERT_EQ(out.size(), c.out.size()) << c.name;
    for (size_t k = 0; k < out.size(); ++k) ExpectPath(out[k], c.out[k].closed, c.out[k].points, c.name);
  }
}

// The start rules on a chain of three points whose start has the same key on both sides:
// nothing tells a direction, so the chain keeps the one it was built in.
TEST_F(MergeChaining, NoTurnWhenBothNeighboursLookAlike) {
  const Vec2 best{0, 10}, q{5, 0}, q2{5.001, 0}, r{-5, 0};
  // Rule A: the lowest source vertex is `best`; its successor on its ring is q, and both
  // chain neighbours share q's key.
  {
    const std::vector<OpPath> inputs = {Polygon({best, q, r})};
    MergeRingSet rings;
    rings.points = {{best, q, r}};
    rings.source = {0};
    const MergeChainInput in{&inputs, &rings, 2, false, false, Vec2{0, 0}};
    std::vector<OpPath> out;
    ChainMergeArcs({{q, best, q2, q}}, in, &out);
    ASSERT_EQ(out.size(), 1u);
    ExpectPath(out[0], 1, {best, q2, q}, "rule A");
  }
  // Rule B: the chain starts at ring 0's first crossing x; both neighbours are ring 0 points.
  {
    const Vec2 x{2, 5}, p0{0, 0}, p1{4, 0};
    const std::vector<OpPath> inputs = {Polygon({p0, p1, Vec2{2, 9}})};
    MergeRingSet rings;
    rings.points = {{p0, p1, Vec2{2, 9}}};
    rings.source = {0};
    const MergeChainInput in{&inputs, &rings, 3, false, true, x};
    std::vector<OpPath> out;
    ChainMergeArcs({{x, p1, p0, x}}, in, &out);
    ASSERT_EQ(out.size(), 1u);
    ExpectPath(out[0], 1, {x, p1, p0}, "rule B");
  }
}

}  // namespace
