#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "OffsetGeometry.h"
#include "shapes/Offset.h"
#include "shapes/Operators.h"
#include "shapes/PathSampling.h"

namespace offset_test {
namespace {

std::vector<OpPath> Apply(std::vector<OpPath> paths, double amount, int join = 1, double limit = 4, double copies = 1,
                          double copyOffset = 0) {
  ApplyOffsetOp(&paths, amount, join, limit, copies, copyOffset);
  return paths;
}

struct Box {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
};

Box BoxOf(const OpPath& p) {
  Box b;
  for (const PF_PathVertex& v : p.vertices) {
    b.minX = std::min(b.minX, v.x), b.minY = std::min(b.minY, v.y);
    b.maxX = std::max(b.maxX, v.x), b.maxY = std::max(b.maxY, v.y);
  }
  return b;
}

void ExpectBox(const OpPath& p, double minX, double minY, double maxX, double maxY, double tol = 1e-9) {
  const Box b = BoxOf(p);
  EXPECT_NEAR(b.minX, minX, tol);
  EXPECT_NEAR(b.minY, minY, tol);
  EXPECT_NEAR(b.maxX, maxX, tol);
  EXPECT_NEAR(b.maxY, maxY, tol);
}

// Fresh output: closed, sharp, scale 1, not reversed, no exclude pending.
void ExpectOutputRecord(const OpPath& p, uint8_t compoundMember) {
  EXPECT_EQ(p.closed, 1);
  EXPECT_EQ(p.compoundMember, compoundMember);
  EXPECT_EQ(p.excludePending, 0);
  EXPECT_EQ(p.scale, 1.0);
  EXPECT_EQ(p.reversed, 0);
  for (const PF_PathVertex& v : p.vertices) ASSERT_TRUE(v.tan_in_x == v.x && v.tan_out_y == v.y);
}

// A 6-point star around the origin, its points at radius outer and its notches at inner.
OpPath SixPointStar(double outer, double inner) {
  OpPath star;
  star.closed = 1;
  for (int i = 0; i < 12; ++i) {
    const double r = i % 2 ? inner : outer, a = i * M_PI / 6;
    star.vertices.push_back(Sharp(r * std::cos(a), r * std::sin(a)));
  }
  return star;
}

OpPath Anticlockwise(double side = 100) { return MakePath({{0, 0}, {0, side}, {side, side}, {side, 0}}, true); }

// Two 100 x 100 squares joined by a centred bar 40 high and 60 long.
OpPath Dumbbell() {
  return MakePath({{0, 0}, {100, 0}, {100, 30}, {160, 30}, {160, 0}, {260, 0}, {260, 100}, {160, 100}, {160, 70},
                   {100, 70}, {100, 100}, {0, 100}},
                  true);
}

// A closed curved path with handles, reversed by its shape direction, in a compound.
OpPath CurvedReversed() {
  OpPath p;
  p.vertices = {PF_PathVertex{0, 0, -5, 3, 5, -3}, PF_PathVertex{50, 0, 45, -3, 55, 3},
                PF_PathVertex{25, 40, 30, 40, 20, 40}};
  p.closed = 1;
  p.compoundMember = 1;
  ReverseOpPath(&p);
  return p;
}

TEST(OffsetCopyCount, RoundsUpWithinOneToSixtyFour) {
  struct Case {
    double copies;
    int count;
  };
  for (const Case& c : {Case{0, 1}, Case{0.5, 1}, Case{1, 1}, Case{1.00005, 1}, Case{1.0002, 2}, Case{2.00011, 3},
                        Case{64, 64}, Case{100, 64}, Case{-5, 1}, Case{1e300, 64}, Case{-INFINITY, 1},
                        Case{INFINITY, 64}, Case{std::nan(""), 1}}) {
    EXPECT_EQ(OffsetCopyCount(c.copies), c.count) << c.copies;
  }
}

// Below 0.001 with one copy (or no copy offset) the list stays exactly as given.
TEST(ApplyOffsetOp, NoOpThresholdLeavesEverythingAsGiven) {
  struct Case {
    double amount, copies, copyOffset;
  };
  const OpPath given = CurvedReversed();
  for (const Case& c : {Case{0.0005, 1, 50}, Case{-0.0009, 1, 0}, Case{0, 5, 0.0009}, Case{0, 0.3, 10}}) {
    const std::vector<OpPath> out = Apply({given}, c.amount, 2, 4, c.copies, c.copyOffset);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(SamePath(out[0], given)) << c.amount << " " << c.copies;
  }
}

// Square 0..100 clockwise: a copy at distance d is the square grown by d (miter joins), with
// twice-area 2 (100 + 2d)^2 and its first vertex at the corner of largest y, then largest x.
struct RingCase {
  const char* name;
  OpPath path;
  double amount, copies, copyOffset;
  std::vector<double> distances;  // expected growth of each output ring, in order
};

TEST(ApplyOffsetOp, SquaresGrowAndShrinkIntoSquares) {
  OpPath scaled = Square();
  scaled.scale = 2;
  OpPath reversed = Square();
  ReverseOpPath(&reversed);  // runs anticlockwise now, but is offset as drawn
  const std::vector<RingCase> cases = {
      {"grow by 10", Square(), 10, 1, 0, {10}},
      {"shrink by 10", Square(), -10, 1, 0, {-10}},
      {"anticlockwise grows too", Anticlockwise(), 10, 1, 0, {10}},
      {"reversed grows too", reversed, 10, 1, 0, {10}},
      {"scale 2 doubles the amount", scaled, 10, 1, 0, {20}},
      {"amount 0 with copies", Square(), 0, 3, 10, {0, 10, 20}},
      {"copies and copy offset", Square(), 5, 2.00011, 3, {5, 13, 21}},
      {"copies 0.5 is one copy", Square(), 10, 0.5, 7, {10}},
      {"anticlockwise shrinks with copies", Anticlockwise(), -10, 2, -5, {-10, -25}},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<OpPath> out = Apply({c.path}, c.amount, 1, 4, c.copies, c.copyOffset);
    ASSERT_EQ(out.size(), c.distances.size());
    for (size_t i = 0; i < out.size(); ++i) {
      const double d = c.distances[i], side = 100 + 2 * d;
      ExpectBox(out[i], -d, -d, 100 + d, 100 + d);
      EXPECT_NEAR(std::fabs(Area2(out[i].vertices)), 2 * side * side, 1e-6);
      EXPECT_EQ(out[i].vertices[0].x, 100 + d);
      EXPECT_EQ(out[i].vertices[0].y, 100 + d);
      ExpectOutputRecord(out[i], 0);
    }
  }
}

TEST(ApplyOffsetOp, ExactRingsOfTheSquare) {
  const std::vector<OpPath> grown = Apply({Square()}, 10);
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_EQ(Area2(grown[0].vertices), 28800.0);
  const std::vector<OpPath> shrunk = Apply({Square()}, -10);
  ASSERT_EQ(shrunk.size(), 1u);
  EXPECT_EQ(Area2(shrunk[0].vertices), 12800.0);
  EXPECT_EQ(shrunk[0].vertices[0].x, 90.0);
  EXPECT_EQ(shrunk[0].vertices[0].y, 90.0);
  // Reversal undone: bit for bit the offset of the path as drawn.
  OpPath reversed = Square();
  ReverseOpPath(&reversed);
  const std::vector<OpPath> again = Apply({reversed}, 10);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(SamePath(again[0], grown[0]));
}

TEST(ApplyOffsetOp, CopiesAreLimitedToSixtyFour) {
  EXPECT_EQ(Apply({Square()}, 1, 1, 4, 100, 0).size(), 64u);
  EXPECT_EQ(Apply({Square()}, 1, 1, 4, 0, 0).size(), 1u);
}

// The backtracked ring of the square shrunk by 60 has fewer than 3 points: nothing.
TEST(ApplyOffsetOp, CollapsedSquareYieldsNothing) {
  EXPECT_TRUE(Apply({Square()}, -60).empty());
  EXPECT_TRUE(Apply({Square()}, -60, 2).empty());
}

// The bar collapses at -30; the backtracked ring folds and its sound loops are the two
// 40 x 40 squares, kept with the source's compound flag. With round joins the bar's concave
// corners become arcs of radius 30 around (100, 30) and (100, 70) (and their mirror images),
// which meet at x = 100 - sqrt(30^2 - 20^2): each loop keeps that rounded bulge.
TEST(ApplyOffsetOp, DumbbellShrinksIntoTwoLoops) {
  struct Case {
    int join;
    uint8_t compound;
  };
  const double bulge = std::sqrt(500.0);
  for (const Case& c : {Case{1, 0}, Case{0, 1}, Case{2, 0}}) {
    SCOPED_TRACE(c.join);
    OpPath dumbbell = Dumbbell();
    dumbbell.compoundMember = c.compound;
    std::vector<OpPath> out = Apply({dumbbell}, -30, c.join);
    ASSERT_EQ(out.size(), 2u);
    std::sort(out.begin(), out.end(), [](const OpPath& a, const OpPath& b) { return BoxOf(a).minX < BoxOf(b).minX; });
    for (const OpPath& p : out) ExpectOutputRecord(p, c.compound);
    if (c.join != 2) {
      ExpectBox(out[0], 30, 30, 70, 70);
      ExpectBox(out[1], 190, 30, 230, 70);
      for (const OpPath& p : out) EXPECT_NEAR(Area2(p.vertices), 3200, 1e-6);  // runs like the source
    } else {
      ExpectBox(out[0], 30, 30, 100 - bulge, 70, 0.1);
      ExpectBox(out[1], 160 + bulge, 30, 230, 70, 0.1);
      for (const OpPath& p : out) {
        EXPECT_GT(Area2(p.vertices), 3200);
        EXPECT_LT(Area2(p.vertices), 3200 + 2 * 40 * (30 - bulge));
      }
    }
  }
}

// An L whose test point (mean of its samples, about (30, 30)) lies outside it keeps its
// backtracked ring whatever the winding, flip and area tests would say.
TEST(ApplyOffsetOp, ShapeAroundAnOutsideTestPointKeepsItsRing) {
  OpPath l = MakePath({{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 100}, {0, 100}}, true);
  l.compoundMember = 1;  // a loop would keep it; an accepted ring has 0
  const std::vector<OpPath> out = Apply({l}, 5);
  ASSERT_EQ(out.size(), 1u);
  ExpectOutputRecord(out[0], 0);
  EXPECT_EQ(out[0].vertices[0].x, 15.0);  // accepted rings are rotated to start there
  EXPECT_EQ(out[0].vertices[0].y, 105.0);
  ExpectBox(out[0], -5, -5, 105, 105);
  EXPECT_NEAR(Area2(out[0].vertices), 2 * (110 * 20 + 20 * 90), 1e-6);
}

// The square 0..100 and a rectangle B, x 50..150 and y -20..120, over its right half.
std::vector<OpPath> OverlappingPair(uint8_t compound, uint8_t exclude) {
  std::vector<OpPath> paths = {Square(), MakePath({{50, -20}, {150, -20}, {150, 120}, {50, 120}}, true)};
  for (OpPath& p : paths) {
    p.compoundMember = compound;
    p.excludePending = exclude;
  }
  return paths;
}

// Compound members are united before they are offset. A pending exclude is resolved first
// into its pieces, the rectangle 0..50 x 0..100 and B's U around the square's right half;
// with one copy and a positive amount the grown pieces are united once more, and the union
// marks its rings as compound members. Expected boxes, twice-areas and compound flags of the
// outputs, by hand (miter joins: offsets of axis-aligned polygons).
TEST(ApplyOffsetOp, CompoundAndExcludeInputs) {
  struct Ring {
    double minX, minY, maxX, maxY, area2;
    int compound = -1;  // -1: not checked
  };
  struct Case {
    const char* name;
    std::vector<OpPath> paths;
    double amount, copies;
    std::vector<Ring> rings;  // in any order; an area of 0 is not checked
    double boxTolerance = 1e-6;
  };
  const std::vector<Case> cases = {
      // The union, B plus 0..50 x 0..100, grown: B's box grown and the left part grown.
      {"compound grown", OverlappingPair(1, 0), 10, 1, {{-10, -30, 160, 130, 2 * (120 * 160 + 50 * 120)}}},
      {"compound shrunk", OverlappingPair(1, 0), -10, 1, {{10, -10, 140, 110, 2 * (80 * 120 + 50 * 80)}}},
      {"not compound: each path", OverlappingPair(0, 0), 10, 1,
       {{-10, -10, 110, 110, 2 * 120 * 120}, {40, -30, 160, 130, 2 * 120 * 160}}},
      // Grown by 30 the rectangle covers what is left of the U's notch: one outline, the
      // union of the boxes -30..80 x -30..130 and 20..180 x -50..150.
      {"exclude grown: united", OverlappingPair(1, 1), 30, 1, {{-30, -50, 180, 150, 2 * 40000, 1}}},
      {"exclude with two copies: not united", OverlappingPair(1, 1), 30, 2,
       {{-30, -30, 80, 130, 2 * 110 * 160}, {-60, -60, 110, 160, 2 * 170 * 220},
        {20, -50, 180, 150, 2 * (160 * 200 - 50 * 40)}, {-10, -80, 210, 180, 0}}},
      // Shrunk by 5: the rectangle 5..45 x 5..95 and the U with arms 10 thick. The U's ring
      // folds where the cut piece has short edges at its corners: it comes out as a loop
      // whose kept points may stand up to a pixel out (they need only be 4 px from the piece).
      {"exclude shrunk: not united", OverlappingPair(1, 1), -5, 1,
       {{5, 5, 45, 95, 2 * 40 * 90}, {55, -15, 145, 115, 2 * (2 * 90 * 10 + 40 * 110)}}, 1.01},
      // Shrunk by 2 both pieces are sound rings, taken whole: they stay two shapes, flag 0.
      {"exclude shrunk a little: two rings", OverlappingPair(1, 1), -2, 1,
       {{2, 2, 48, 98, 2 * 46 * 96, 0}, {52, -18, 148, 118, 2 * (96 * 136 - 50 * 104), 0}}},
      {"one path awaiting an exclude is offset as it is", {OverlappingPair(1, 1)[1]}, 10, 1,
       {{40, -30, 160, 130, 2 * 120 * 160}}},
  };
  auto less = [](const Ring& a, const Ring& b) {
    return a.minX != b.minX ? a.minX < b.minX : a.minY < b.minY;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<OpPath> out = Apply(c.paths, c.amount, 1, 4, c.copies, 0);
    ASSERT_EQ(out.size(), c.rings.size());
    std::vector<Ring> got, want = c.rings;
    for (const OpPath& p : out) {
      const Box b = BoxOf(p);
      got.push_back({b.minX, b.minY, b.maxX, b.maxY, std::fabs(Area2(p.vertices)), p.compoundMember});
    }
    std::sort(got.begin(), got.end(), less);
    std::sort(want.begin(), want.end(), less);
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].minX, want[i].minX, c.boxTolerance);
      EXPECT_NEAR(got[i].minY, want[i].minY, c.boxTolerance);
      EXPECT_NEAR(got[i].maxX, want[i].maxX, c.boxTolerance);
      EXPECT_NEAR(got[i].maxY, want[i].maxY, c.boxTolerance);
      if (want[i].area2 > 0) {
        EXPECT_NEAR(got[i].area2, want[i].area2, 1e-3);
      }
      if (want[i].compound >= 0) {
        EXPECT_EQ(got[i].compound, want[i].compound);
      }
    }
  }
}

// A backtracked ring that does not cross itself is checked before it is kept. Each case fails
// one check and the retry without backtracking has no loop to give, so nothing comes out:
// - a 6-point star of radii 6 and 3 grown by 3 flips: its offset runs against it at the inner
//   corners over more than half of its length (a sound ring lost, as specified);
// - a 6 x 2.1 rectangle along the test point's nudge (0.377, 0.611) shrunk by 1 still holds
//   the test point, but its 4 x 0.1 ring has twice-area 0.8, below the floor of 2;
// - a square shrunk by 49.9 leaves a 0.2 px ring that misses the test point.
TEST(ApplyOffsetOp, UnsoundRingsAreDropped) {
  const OpPath star = SixPointStar(6, 3);
  const double len = std::hypot(0.377, 0.611);
  const Pt u{0.377 / len, 0.611 / len}, v{-u.y, u.x};
  std::vector<Pt> corners;
  for (const Pt& k : {Pt{-1, -1}, Pt{1, -1}, Pt{1, 1}, Pt{-1, 1}})
    corners.push_back({50 + k.x * 3 * u.x + k.y * 1.05 * v.x, 50 + k.x * 3 * u.y + k.y * 1.05 * v.y});
  const OpPath sliver = MakePath(corners, true);
  EXPECT_TRUE(Apply({star}, 3).empty());
  EXPECT_EQ(Apply({star}, 2).size(), 1u);  // less far it holds
  EXPECT_TRUE(Apply({sliver}, -1).empty());
  EXPECT_EQ(Apply({sliver}, -0.9).size(), 1u);  // 4.2 x 0.3: twice-area 2.52
  EXPECT_TRUE(Apply({Square()}, -49.9).empty());
  EXPECT_EQ(Apply({Square()}, -49).size(), 1u);
}

// A ring that does not cross itself is taken whole (flag 0) only when it winds round the test
// point, and the same way as the source; otherwise the retry's loops come out, with the
// source's flag (1 here), or nothing.
// - A parallelogram 20 high with 45 degree ends. Shrunk by 5 it is the parallelogram y 5..15
//   between the lines x - y = 5 sqrt 2 and x - y = 200 - 5 sqrt 2. Shrunk by 15 its long sides
//   pass each other: what is left runs anticlockwise round the test point while the source
//   runs clockwise, and so does every loop of the retry.
// - A long triangle, base 40 and apex 200 to the right, inradius r = 8000 / (40 + 2 sqrt 40400)
//   = 18.1. Shrunk by d it is the triangle scaled by (r - d) / r about its incentre (18.1, 20).
//   The test point, the mean of its 2 px samples, lies near x = 91: shrunk by 8 the apex is at
//   x = 120 and the ring holds it; shrunk by 14 the apex is at x = 59 and the ring misses it,
//   so the same triangle comes out of the retry as a loop.
TEST(ApplyOffsetOp, RingIsTakenWholeOnlyAroundTheTestPointLikeTheSource) {
  OpPath strip = MakePath({{0, 0}, {200, 0}, {220, 20}, {20, 20}}, true);
  OpPath triangle = MakePath({{0, 0}, {200, 20}, {0, 40}}, true);
  strip.compoundMember = triangle.compoundMember = 1;
  const double r = 8000 / (40 + 2 * std::sqrt(40400.0));
  auto shrunkTriangle = [r](double d) { return 8000 * (r - d) / r * (r - d) / r; };
  struct Case {
    const char* name;
    const OpPath& path;
    double amount;
    std::vector<std::pair<uint8_t, double>> rings;  // compound flag and twice-area, in order
  };
  const Case cases[] = {
      {"strip shrunk by 5", strip, -5, {{0, 2 * 10 * (200 - 10 * std::sqrt(2.0))}}},
      {"strip shrunk past its middle", strip, -15, {}},
      {"triangle shrunk round the test point", triangle, -8, {{0, shrunkTriangle(8)}}},
      {"triangle shrunk off the test point", triangle, -14, {{1, shrunkTriangle(14)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<OpPath> out = Apply({c.path}, c.amount);
    ASSERT_EQ(out.size(), c.rings.size());
    for (size_t i = 0; i < out.size(); ++i) {
      ExpectOutputRecord(out[i], c.rings[i].first);
      EXPECT_NEAR(Area2(out[i].vertices), c.rings[i].second, 1e-6);
    }
  }
}

// The stadium around a segment from (0,0) to (100,0): side one at y = -10, the end cap, side
// two at y = +10 back, the start cap; it starts at (100, 10), the largest y with the largest x.
TEST(ApplyOffsetOp, OpenPathOutlines) {
  const OpPath line = MakePath({{0, 0}, {100, 0}}, false);
  struct Case {
    int join;
    double amount;
    size_t points;  // each side: 51 samples give 1 + 2 * 49 + 1 points; a cap of r = 10 adds 14
  };
  for (const Case& c : {Case{2, 10, 228}, Case{1, 10, 200}, Case{0, -10, 200}, Case{2, -10, 228}}) {
    SCOPED_TRACE(c.join);
    const std::vector<OpPath> out = Apply({line}, c.amount, c.join);
    ASSERT_EQ(out.size(), 1u);
    ExpectOutputRecord(out[0], 0);
    ASSERT_EQ(out[0].vertices.size(), c.points);
    EXPECT_EQ(out[0].vertices[0].x, 100.0);
    EXPECT_EQ(out[0].vertices[0].y, 10.0);
    for (const PF_PathVertex& v : out[0].vertices) {
      const double along = std::min(100.0, std::max(0.0, v.x));
      EXPECT_NEAR(std::hypot(v.x - along, v.y), 10, 1e-9);
    }
    const Box b = BoxOf(out[0]);
    EXPECT_EQ(b.minX < -9, c.join == 2);  // caps reach round the ends
    EXPECT_GT(Area2(out[0].vertices), 0);
  }
  EXPECT_TRUE(SamePath(Apply({line}, 5, 2)[0], Apply({line}, -5, 2)[0]));
}

// A path of one vertex passes once, untouched, whatever the number of copies; a path of
// coincident points (no segment left) yields nothing.
TEST(ApplyOffsetOp, ShortAndDegeneratePaths) {
  OpPath one;
  one.vertices = {PF_PathVertex{1, 2, 3, 4, 5, 6}};
  one.reversed = 1;
  one.scale = 3;
  const std::vector<OpPath> out = Apply({one, Square()}, 10, 1, 4, 3, 0);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_TRUE(SamePath(out[0], one));
  EXPECT_TRUE(Apply({MakePath({{5, 5}, {5, 5}, {5, 5}}, true)}, 10).empty());
  EXPECT_TRUE(Apply({MakePath({{5, 5}, {5, 5}}, false)}, 10).empty());
}

// Hairpins, rings without area and rings through their own vertex complete with finite points.
TEST(ApplyOffsetOp, DegenerateRingsComplete) {
  const std::vector<OpPath> paths = {
      MakePath({{0, 0}, {100, 0}, {0, 0.5}}, true),                       // closed hairpin
      MakePath({{0, 0}, {100, 0}}, true),                                 // zero area, there and back
      MakePath({{0, 0}, {100, 0}, {50, 0}, {50, 40}}, false),             // open, doubling back
      MakePath({{0, 0}, {50, 50}, {100, 100}, {100, 0}, {0, 100}}, true),  // crosses itself at (50, 50)
      MakePath({{0, 0}, {100, 100}, {100, 0}, {0, 100}}, true),            // figure eight
  };
  for (double amount : {-30.0, -5.0, 5.0, 30.0}) {
    for (int join : {0, 1, 2}) {
      const std::vector<OpPath> out = Apply(paths, amount, join, 4, 2, 3);
      for (const OpPath& p : out) {
        ExpectOutputRecord(p, 0);
        for (const PF_PathVertex& v : p.vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
      }
    }
  }
}

TEST(RotateRingToMaxY, LargestYThenLargestX) {
  struct Case {
    std::vector<Pt> ring;
    Pt first;
  };
  const std::vector<Case> cases = {
      {{{0, 0}, {3, 100.0000005}, {5, 100.0}}, {5, 100}},
      {{{0, 0}, {5, 100.0}, {3, 100.0000005}}, {5, 100}},
      {{{0, 0}, {3, 100.000002}, {5, 100.0}}, {3, 100.000002}},
      {{{9, 1}, {0, 0}, {2, 1}}, {9, 1}},
      {{{4, 7}, {9, 7}}, {4, 7}},  // fewer than 3 vertices stay
  };
  for (const Case& c : cases) {
    std::vector<PF_PathVertex> v = Vertices(c.ring);
    const std::vector<PF_PathVertex> before = v;
    RotateRingToMaxY(&v);
    EXPECT_EQ(v[0].x, c.first.x);
    EXPECT_EQ(v[0].y, c.first.y);
    // Same cyclic order.
    size_t shift = 0;
    while (!SameVertex(before[shift], v[0])) ++shift;
    for (size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(SameVertex(v[i], before[(i + shift) % v.size()]));
  }
}

TEST(OpPathWinding, NonzeroWindingOfPoints) {
  const std::vector<PF_PathVertex> cw = Square().vertices, ccw = Anticlockwise().vertices;
  struct Case {
    double x, y;
    int cwWinding;
  };
  for (const Case& c : {Case{50, 50, 1}, Case{150, 50, 0}, Case{50, -1, 0}, Case{0.5, 99.5, 1}}) {
    EXPECT_EQ(OpPathWinding(cw, c.x, c.y), c.cwWinding);
    EXPECT_EQ(OpPathWinding(ccw, c.x, c.y), -c.cwWinding);
  }
  // A ring wound twice counts twice.
  std::vector<PF_PathVertex> twice = cw;
  twice.insert(twice.end(), cw.begin(), cw.end());
  EXPECT_EQ(OpPathWinding(twice, 50, 50), 2);
}

// A circle of radius 40 offset inward past its centre runs against itself; less far, or
// outward, it does not.
TEST(OffsetRingFlips, OnlyPastTheCentre) {
  std::vector<Pt> pts;
  for (int i = 0; i < 126; ++i) pts.push_back({40 * std::cos(i * 2 * M_PI / 126), 40 * std::sin(i * 2 * M_PI / 126)});
  const std::vector<PF_PathVertex> circle = Vertices(pts);  // clockwise on screen: +d grows
  struct Case {
    double d;
    bool flips;
  };
  for (const Case& c : {Case{-30, false}, Case{-45, true}, Case{-200, true}, Case{200, false}, Case{0, false}}) {
    EXPECT_EQ(OffsetRingFlips(circle, c.d), c.flips) << c.d;
  }
  EXPECT_FALSE(OffsetRingFlips(Vertices({{1, 1}, {1, 1}, {1, 1}}), -100));  // no length at all
  // A D shape: the half circle is about 61 % of the length. Past its centre only the arc runs
  // backwards, which is more than half.
  std::vector<Pt> d;
  for (int i = 0; i <= 63; ++i) d.push_back({40 * std::cos(i * M_PI / 63), 40 * std::sin(i * M_PI / 63)});
  for (int i = 1; i < 40; ++i) d.push_back({-40 + 2.0 * i, 0});
  EXPECT_TRUE(OffsetRingFlips(Vertices(d), -45));
  EXPECT_FALSE(OffsetRingFlips(Vertices(d), -30));
  // The same arc closed by a far apex at (0, -200) instead: weighted by the tangent lengths,
  // the two long sides outweigh the arc, so the ring does not flip.
  std::vector<Pt> heavy(d.begin(), d.begin() + 64);
  heavy.push_back({0, -200});
  EXPECT_FALSE(OffsetRingFlips(Vertices(heavy), -45));
}

// Random convex polygons grown with round joins: every output point lies at the distance d
// from the source polygon (within 0.05 px), and the output encloses the source.
TEST(ApplyOffsetOp, GrownConvexPolygonsKeepTheirDistance) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(20, 200), dist(0.5, 60);
  for (int trial = 0; trial < 60; ++trial) {
    // Points on an ellipse in angle order form a convex polygon.
    std::vector<double> angles(3 + trial % 9);
    for (double& a : angles) a = angle(rng);
    std::sort(angles.begin(), angles.end());
    const double rx = radius(rng), ry = radius(rng), d = dist(rng);
    std::vector<Pt> pts;
    for (double a : angles) pts.push_back({300 + rx * std::cos(a), 300 + ry * std::sin(a)});
    OpPath src = MakePath(pts, true);
    if (trial % 2) ReverseOpPath(&src);
    if (std::fabs(Area2(src.vertices)) < 100) continue;
    const std::vector<OpPath> out = Apply({src}, d, 2);
    ASSERT_EQ(out.size(), 1u) << trial;
    for (const PF_PathVertex& v : out[0].vertices) {
      double best = INFINITY;
      for (size_t i = 0; i < pts.size(); ++i) {
        const Pt a = pts[i], b = pts[(i + 1) % pts.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double t = std::min(1.0, std::max(0.0, ((v.x - a.x) * ex + (v.y - a.y) * ey) / (ex * ex + ey * ey)));
        best = std::min(best, std::hypot(v.x - a.x - t * ex, v.y - a.y - t * ey));
      }
      ASSERT_NEAR(best, d, 0.05) << trial;
    }
    for (const Pt& p : pts) EXPECT_NE(OpPathWinding(out[0].vertices, p.x, p.y), 0) << trial;
  }
}

// Arguments that are not finite leave the list as it is; a path with a coordinate that is not
// finite is carried through as given, not densified and its reversal not undone.
TEST(ApplyOffsetOp, NonFiniteInput) {
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    double amount, limit, copyOffset;
  };
  const std::vector<OpPath> given = {CurvedReversed(), Square()};
  for (const Case& c : {Case{nan, 4, 0}, Case{inf, 4, 0}, Case{-inf, 4, 0}, Case{10, nan, 0}, Case{10, inf, 0},
                        Case{10, 4, nan}, Case{10, 4, -inf}}) {
    const std::vector<OpPath> out = Apply(given, c.amount, 1, c.limit, 3, c.copyOffset);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(SamePath(out[0], given[0]) && SamePath(out[1], given[1]))
        << c.amount << " " << c.limit << " " << c.copyOffset;
  }
  OpPath broken = CurvedReversed();
  broken.compoundMember = 0;
  broken.vertices[1].tan_in_y = nan;
  const std::vector<OpPath> out = Apply({Square(), broken}, 10, 1, 4, 2, 0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(SamePath(out[2], broken));
  // Copies that are not a number make one copy.
  EXPECT_EQ(Apply({Square()}, 10, 1, 4, nan, 0).size(), 1u);
}

// Huge amounts complete, with no conversion out of range (the sanitizer build checks that):
// join and cap counts come from |a| * |d| and r, grid keys from the crossing points. With
// 1e308 the third copy's distance overflows to infinity.
TEST(ApplyOffsetOp, HugeAmountsComplete) {
  const OpPath star = SixPointStar(100, 30);
  for (double amount : {1e12, -1e12, 1e300, -1e300, 1e308}) {
    for (int join : {0, 1, 2}) {
      std::vector<OpPath> paths = {star, Dumbbell(), MakePath({{0, 0}, {50, 10}, {100, 0}}, false),
                                   MakePath({{0, 0}, {100, 0}}, true), MakePath({{0, 0}, {10, 0}, {0, 0.5}}, true)};
      EXPECT_NO_THROW(ApplyOffsetOp(&paths, amount, join, 1e300, 3, amount)) << amount << " " << join;
    }
  }
}

// Three 100-gons of radius 1000 grown with round joins in 64 copies: each copy has 100 joins
// of 64 points and some 6,000 side points, about 2.4 million points in all. The budget stops it.
TEST(ApplyOffsetOp, VertexBudgetBoundsTheOutput) {
  OpPath polygon;
  polygon.closed = 1;
  for (int i = 0; i < 100; ++i) {
    const double a = i * 2 * M_PI / 100;
    polygon.vertices.push_back(Sharp(1000 * std::cos(a), 1000 * std::sin(a)));
  }
  std::vector<OpPath> paths = {polygon, polygon, polygon};
  EXPECT_THROW(ApplyOffsetOp(&paths, 1e4, 2, 4, 64, 0), std::length_error);
  paths = {polygon, polygon, polygon};
  ApplyOffsetOp(&paths, 1e4, 2, 4, 8, 0);  // an eighth of that fits
  EXPECT_EQ(paths.size(), 24u);
}

}  // namespace
}  // namespace offset_test
