// Merge Paths: modes, rings, uncrossed shapes, and the outlines of two overlapping squares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "MergeFixtures.h"
#include "shapes/Operators.h"

namespace {

using namespace merge_test;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A (0,0)-(10,10) and B (5,5)-(15,15), each clockwise on screen from its top-left corner.
OpPath SquareA() { return Rect(0, 0, 10, 10); }
OpPath SquareB() { return Rect(5, 5, 15, 15); }

std::vector<OpPath> Merged(std::vector<OpPath> paths, int32_t mode, bool keepSource = false) {
  ApplyMergeOp(&paths, mode, keepSource);
  return paths;
}

TEST(MergePaths, FlagOnlyModesChangeNothingButTheCompoundFlag) {
  for (int32_t mode : {1, 0, -3, std::numeric_limits<int32_t>::min()}) {
    std::vector<OpPath> given = {SquareA(), Polygon({{0, 0}, {20, 20}}, false), SquareB(), OpPath{}};
    given[2].scale = 2.5;
    const std::vector<OpPath> out = Merged(given, mode);
    ASSERT_EQ(out.size(), given.size()) << mode;
    for (size_t i = 0; i < out.size(); ++i) {
      OpPath expected = given[i];
      expected.compoundMember = 1;
      EXPECT_TRUE(SameBits(out[i], expected)) << "mode " << mode << " path " << i;
    }
  }
}

TEST(MergePaths, ExcludeOnlyMarks) {
  const std::vector<OpPath> given = {SquareA(), SquareB(), Polygon({{3, 3}}, false)};
  const std::vector<OpPath> out = Merged(given, 5);
  ASSERT_EQ(out.size(), given.size());
  for (size_t i = 0; i < out.size(); ++i) {
    OpPath expected = given[i];
    expected.compoundMember = 1;
    expected.excludePending = 1;
    EXPECT_TRUE(SameBits(out[i], expected)) << i;
  }
}

TEST(MergePaths, ModesAboveExcludeTakeTheUnion) {
  for (const std::vector<OpPath>& given : {std::vector<OpPath>{SquareA(), SquareB()},
                                            std::vector<OpPath>{Rect(0, 0, 4, 4), Rect(10, 10, 20, 20)}}) {
    const std::vector<OpPath> unionOut = Merged(given, 2);
    for (int32_t mode : {6, 7, 1000, std::numeric_limits<int32_t>::max()}) {
      const std::vector<OpPath> out = Merged(given, mode);
      ASSERT_EQ(out.size(), unionOut.size()) << mode;
      for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameBits(out[i], unionOut[i])) << mode;
    }
  }
}

// With fewer than two rings there is nothing to combine: the list stays as given, flagged.
TEST(MergePaths, FewerThanTwoRingsLeaveTheListAsGiven) {
  struct Case {
    const char* name;
    std::vector<OpPath> paths;
  };
  OpPath nanVertex = SquareB();
  nanVertex.vertices[2].x = kNaN;
  OpPath nanTangent = SquareB();
  nanTangent.vertices[1].tan_out_y = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"one path", {SquareA()}},
      {"a single point", {SquareA(), Polygon({{7, 7}})}},
      {"an empty path", {OpPath{}, SquareA()}},
      {"a square of size 0", {Rect(7, 7, 7, 7), SquareA()}},
      {"a point repeated", {SquareA(), Polygon({{7, 7}, {7, 7 + 1e-10}, {7 + 1e-10, 7}})}},
      {"a NaN position", {SquareA(), nanVertex}},
      {"an infinite control point", {nanTangent, SquareA()}},
      {"no ring at all", {OpPath{}, Polygon({{1, 1}})}},
  };
  for (const Case& c : cases) {
    for (int32_t mode : {2, 3, 4, 7}) {
      const std::vector<OpPath> out = Merged(c.paths, mode);
      ASSERT_EQ(out.size(), c.paths.size()) << c.name << " mode " << mode;
      for (size_t i = 0; i < out.size(); ++i) {
        OpPath expected = c.paths[i];
        expected.compoundMember = 1;
        // Bit for bit: NaN coordinates never compare equal.
        EXPECT_TRUE(SameBits(out[i], expected)) << c.name << " mode " << mode << " path " << i;
      }
    }
  }
}

// Shapes that nothing crosses are kept or dropped whole and come back as their given paths.
TEST(MergePaths, UncrossedShapesComeBackWhole) {
  OpPath large = Rect(0, 0, 100, 100);
  OpPath small = Circle(50, 50, 20);  // curved: its tangents must survive
  small.scale = 3.0;
  small.reversed = 1;
  const OpPath farRect = Rect(200, 0, 260, 40);
  const OpPath openL = Polygon({{300, 0}, {340, 0}, {340, 40}}, false);
  struct Case {
    const char* name;
    std::vector<OpPath> paths;
    int32_t mode;
    std::vector<size_t> expected;  // indices of the given paths that come back, in order
  };
  const Case cases[] = {
      {"union of disjoint", {large, farRect}, 2, {0, 1}},
      {"union of disjoint, other order", {farRect, large}, 2, {0, 1}},
      {"subtract of disjoint", {large, farRect}, 3, {0}},
      {"intersect of disjoint", {large, farRect}, 4, {}},
      {"union of nested", {large, small}, 2, {0}},
      {"union of nested, small first", {small, large}, 2, {1}},
      {"intersect of nested", {large, small}, 4, {1}},
      {"subtract of nested, large first", {large, small}, 3, {0, 1}},
      {"subtract of nested, small first", {small, large}, 3, {}},
      {"an open path takes part closed", {large, openL}, 2, {0, 1}},
      {"three, one nested", {farRect, large, small}, 2, {0, 1}},
  };
  for (const Case& c : cases) {
    const std::vector<OpPath> out = Merged(c.paths, c.mode);
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (size_t k = 0; k < out.size(); ++k) {
      OpPath expected = c.paths[c.expected[k]];
      expected.closed = 1;
      expected.compoundMember = 1;
      EXPECT_TRUE(SameBits(out[k], expected)) << c.name << " output " << k;
    }
  }
}

// One closed output path that starts at `start` (or, for a crossing, near it), goes on to
// `next` and ends with `last`, enclosing `area` up to the ring shifts (< 0.05 px) that move
// its crossing points.
void CheckOutline(const char* name, const std::vector<OpPath>& out, Vec2 start, bool startNear, Vec2 next,
                  const std::vector<Vec2>& last, double area) {
  ASSERT_EQ(out.size(), 1u) << name;
  const OpPath& p = out[0];
  EXPECT_EQ(p.closed, 1) << name;
  EXPECT_EQ(p.compoundMember, 1) << name;
  EXPECT_EQ(p.excludePending, 0) << name;
  EXPECT_EQ(p.scale, 1.0) << name;
  EXPECT_EQ(p.reversed, 0) << name;
  ASSERT_GE(p.vertices.size(), 3u + last.size()) << name;
  for (const PF_PathVertex& v : p.vertices) {
    EXPECT_TRUE(v.tan_in_x == v.x && v.tan_out_x == v.x && v.tan_in_y == v.y && v.tan_out_y == v.y) << name;
  }
  const PF_PathVertex& s = p.vertices[0];
  if (startNear) {
    EXPECT_NEAR(s.x, start.x, 0.1) << name;
    EXPECT_NEAR(s.y, start.y, 0.1) << name;
    EXPECT_FALSE(s.x == start.x && s.y == start.y) << name << ": the crossing keeps its ring shift";
  } else {
    EXPECT_EQ(s.x, start.x) << name;
    EXPECT_EQ(s.y, start.y) << name;
  }
  EXPECT_EQ(p.vertices[1].x, next.x) << name;
  EXPECT_EQ(p.vertices[1].y, next.y) << name;
  const size_t tail = p.vertices.size() - last.size();
  for (size_t k = 0; k < last.size(); ++k) {
    EXPECT_EQ(p.vertices[tail + k].x, last[k].x) << name << " last " << k;
    EXPECT_EQ(p.vertices[tail + k].y, last[k].y) << name << " last " << k;
  }
  EXPECT_NEAR(std::fabs(SignedArea(p)), area, 0.5) << name;
}

// The outlines of the two squares: each starts at the point the start rules give and runs
// the way they say.
TEST(MergePaths, OutlinesOfTwoOverlappingSquares) {
  struct Case {
    const char* name;
    bool bFirst;
    int32_t mode;
    bool keepSource;
    Vec2 start;          // exact unless startNear
    bool startNear;      // the start is a crossing, within 0.1 of `start`
    Vec2 next;           // the second point
    std::vector<Vec2> last;  // the last points, in order
    double area;
  };
  const Case cases[] = {
      // Of the source vertices on the outline, (5, 15) and (15, 15) are lowest; the smaller x
      // wins. Its successor on B's ring is (5, 13): the outline runs like B.
      {"union", false, 2, false, {5, 15}, false, {5, 13}, {{7, 15}}, 175},
      {"union, B first", true, 2, false, {5, 15}, false, {5, 13}, {{7, 15}}, 175},
      // (10, 10) is A's corner; A runs on to (8, 10).
      {"intersect", false, 4, false, {10, 10}, false, {8, 10}, {{10, 8}}, 25},
      {"intersect, B first", true, 4, false, {10, 10}, false, {8, 10}, {{10, 8}}, 25},
      // Ring 0's first crossing on A's right side; it leaves along B (9, 5) and comes back down
      // A's right side.
      {"A minus B", false, 3, false, {10, 5}, true, {9, 5}, {{10, 2}, {10, 4}}, 75},
      // B minus A: ring 0 is B, first crossed on its top side near (10, 5); it leaves along A
      // (10, 6) and comes back along B's top side from the right.
      {"B minus A", true, 3, false, {10, 5}, true, {10, 6}, {{13, 5}, {11, 5}}, 75},
      // Keeping the sources' orientation: the lowest source vertex on the outline, (0, 10),
      // followed by its successor on A's ring.
      {"A minus B keeping orientation", false, 3, true, {0, 10}, false, {0, 8}, {{2, 10}}, 75},
  };
  for (const Case& c : cases) {
    std::vector<OpPath> given = {SquareA(), SquareB()};
    if (c.bFirst) std::swap(given[0], given[1]);
    CheckOutline(c.name, Merged(given, c.mode, c.keepSource), c.start, c.startNear, c.next, c.last, c.area);
  }
}

// B listed counter-clockwise: the union is chained along A's direction, and the start rule
// turns it round to run like B from (5, 15), the lowest source vertex (B's), on to (7, 15).
// A path with a coordinate that is not a number offers no start vertex even where its other
// vertices lie on the outline: listed first with a vertex at (5, 15), it changes nothing.
TEST(MergePaths, TheStartVertexDecidesTheDirection) {
  const OpPath bCounter = Polygon({{5, 5}, {5, 15}, {15, 15}, {15, 5}});
  const OpPath notFinite = Polygon({{5, 15}, {kNaN, 0}, {0, 0}});
  CheckOutline("B counter-clockwise", Merged({SquareA(), bCounter}, 2), {5, 15}, false, {7, 15}, {{5, 13}}, 175);
  CheckOutline("with a NaN path", Merged({notFinite, SquareA(), bCounter}, 2), {5, 15}, false, {7, 15}, {{5, 13}}, 175);
}

// An open path takes part as the ring that closes it: three sides of A behave as A whose
// left side is one straight segment.
TEST(MergePaths, OpenPathsTakePartClosed) {
  const OpPath threeSides = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  const std::vector<OpPath> out = Merged({threeSides, SquareB()}, 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].closed, 1);
  EXPECT_NEAR(std::fabs(SignedArea(out[0])), 175.0, 0.5);
  EXPECT_TRUE(HasVertex(out[0], 0, 10));
  EXPECT_TRUE(HasVertex(out[0], 0, 0));
  EXPECT_FALSE(HasVertex(out[0], 0, 4)) << "the closing side has no samples";
}

}  // namespace

namespace {

// Shortest distance from (x, y) to the outline of a sharp polygon.
double DistanceToOutline(const OpPath& p, double x, double y) {
  double best = std::numeric_limits<double>::infinity();
  const size_t n = p.vertices.size();
  for (size_t i = 0; i < n; ++i) {
    const PF_PathVertex& a = p.vertices[i];
    const PF_PathVertex& b = p.vertices[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
  }
  return best;
}

// Degenerate and touching shapes. Whatever the outlines become (such shapes are where the
// boolean may give open outlines or lose a region), every output point lies on an input
// outline or at a crossing moved by at most the ring shifts and the 0.3 snap.
TEST(MergePaths, TouchingAndDegenerateShapesStayOnTheirOutlines) {
  struct Case {
    const char* name;
    std::vector<OpPath> paths;
  };
  const Case cases[] = {
      {"a square and its copy", {SquareA(), SquareA()}},
      {"coincident squares listed other ways", {SquareA(), Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), SquareA()}},
      {"a shared edge", {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)}},
      {"a shared part of an edge", {Rect(0, 0, 10, 10), Rect(10, 3, 20, 7)}},
      {"a T-junction", {Rect(0, 0, 20, 10), Rect(8, 10, 12, 20), Polygon({{10, -5}, {10, 25}}, false)}},
      {"a ring through another's vertex", {Rect(0, 0, 10, 10), Polygon({{10, 10}, {20, 0}, {20, 20}})}},
      {"a ring through another's vertex, crossing", {Rect(0, 0, 10, 10), Polygon({{5, 15}, {15, 5}, {20, 20}})}},
      {"all collinear", {Polygon({{0, 5}, {20, 5}}, false), Polygon({{5, 5}, {15, 5}, {25, 5}}), SquareA()}},
      {"three rings through one point", {Rect(0, 0, 10, 10), Rect(10, 10, 20, 20), Polygon({{10, 10}, {0, 20}, {20, 0}})}},
  };
  for (const Case& c : cases) {
    for (int32_t mode : {2, 3, 4}) {
      const std::vector<OpPath> out = Merged(c.paths, mode);
      for (const OpPath& p : out) {
        EXPECT_EQ(p.compoundMember, 1) << c.name;
        for (const PF_PathVertex& v : p.vertices) {
          double nearest = std::numeric_limits<double>::infinity();
          for (const OpPath& in : c.paths) nearest = std::min(nearest, DistanceToOutline(in, v.x, v.y));
          EXPECT_LE(nearest, 0.4) << c.name << " mode " << mode << " point " << v.x << ", " << v.y;
        }
      }
    }
  }
}

// Sizes at the ends of the double range: no crash, no conversion of a non-finite value (the
// sanitizer build checks that), and outputs only where the boolean can be computed.
TEST(MergePaths, ExtremeCoordinatesDoNotBreakIt) {
  const double big = 1e300, tiny = 1e-300;
  struct Case {
    const char* name;
    std::vector<OpPath> paths;
  };
  const Case cases[] = {
      {"huge overlapping", {Rect(0, 0, big, big), Rect(big / 2, big / 2, 1.5 * big, 1.5 * big)}},
      {"huge and small", {Rect(-big, -big, big, big), SquareA()}},
      {"beyond the 64-bit grid", {Rect(1e19, 1e19, 1e19 + 100, 1e19 + 100), Rect(1e19 + 50, 1e19 + 50, 1e19 + 150, 1e19 + 150)}},
      {"tiny", {Rect(0, 0, tiny, tiny), Rect(tiny / 2, 0, 2 * tiny, tiny)}},
      {"a NaN among crossing squares", {SquareA(), Polygon({{5, kNaN}, {20, 5}, {5, 20}}), SquareB()}},
  };
  for (const Case& c : cases) {
    for (int32_t mode : {2, 3, 4}) {
      const std::vector<OpPath> out = Merged(c.paths, mode);
      for (const OpPath& p : out) EXPECT_EQ(p.compoundMember, 1) << c.name;
    }
  }
  // The NaN path takes no part: the two squares merge as without it.
  const std::vector<OpPath> with = Merged({SquareA(), Polygon({{5, kNaN}, {20, 5}, {5, 20}}), SquareB()}, 2);
  ASSERT_EQ(with.size(), 1u);
  EXPECT_NEAR(SignedArea(with[0]), 175.0, 0.5);
}

// A merge holds its rings and crossings within the shape vertex budget.
TEST(MergePaths, WorkBeyondTheVertexBudgetThrows) {
  // Four disjoint rings of about 300,000 points each: 1,200 sides of 523 px, 256 samples each.
  std::vector<OpPath> rings;
  for (int k = 0; k < 4; ++k) {
    std::vector<Vec2> corners;
    for (int i = 0; i < 1200; ++i) {
      const double a = 2 * M_PI * i / 1200;
      corners.push_back(Vec2{3e5 * k + 1e5 * std::cos(a), 1e5 * std::sin(a)});
    }
    rings.push_back(Polygon(corners));
  }
  EXPECT_THROW(ApplyMergeOp(&rings, 2, false), std::length_error);

  // Two zigzags of 300,000 points each, crossing about once per segment: 600,000 ring
  // points and as many crossings, each listed on both rings. A rectangle around them takes
  // every arc away from the union, so only the crossings themselves exceed the budget.
  OpPath up, down;
  for (int i = 0; i < 300000; ++i) {
    up.vertices.push_back(Sharp(0.1 * i, (i % 2) * 1.8));
    down.vertices.push_back(Sharp(0.1 * i + 0.05, ((i + 1) % 2) * 1.8));
  }
  std::vector<OpPath> zigzags = {Rect(-10, -10, 30010, 10), up, down};
  EXPECT_THROW(ApplyMergeOp(&zigzags, 2, false), std::length_error);

  // Well below the budget the same shapes merge.
  up.vertices.resize(2000);
  down.vertices.resize(2000);
  std::vector<OpPath> small = {up, down};
  EXPECT_NO_THROW(ApplyMergeOp(&small, 2, false));
}

}  // namespace
