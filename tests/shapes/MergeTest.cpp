// Merge Paths: modes, rings, uncrossed shapes, and the outlines of two overlapping squares.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
        EXPECT_EQ(out[i].vertices.size(), expected.vertices.size()) << c.name;
        EXPECT_EQ(out[i].closed, expected.closed) << c.name;
        EXPECT_EQ(out[i].compoundMember, 1) << c.name;
        EXPECT_EQ(out[i].excludePending, 0) << c.name;
        // NaN never compares equal; compare the bits (an empty list has no data to compare).
        if (expected.vertices.empty() || out[i].vertices.size() != expected.vertices.size()) continue;
        EXPECT_EQ(0, std::memcmp(out[i].vertices.data(), expected.vertices.data(),
                                 expected.vertices.size() * sizeof(PF_PathVertex)))
            << c.name;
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

// The outlines of the two squares. The output starts at the point the start rules give and
// runs the way they say; its area is that of the boolean, up to the ring shifts (< 0.05 px)
// that move the two crossing points.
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
    const std::vector<OpPath> out = Merged(given, c.mode, c.keepSource);
    ASSERT_EQ(out.size(), 1u) << c.name;
    const OpPath& p = out[0];
    EXPECT_EQ(p.closed, 1) << c.name;
    EXPECT_EQ(p.compoundMember, 1) << c.name;
    EXPECT_EQ(p.excludePending, 0) << c.name;
    EXPECT_EQ(p.scale, 1.0) << c.name;
    EXPECT_EQ(p.reversed, 0) << c.name;
    ASSERT_GE(p.vertices.size(), 3u + c.last.size()) << c.name;
    for (const PF_PathVertex& v : p.vertices) {
      EXPECT_TRUE(v.tan_in_x == v.x && v.tan_out_x == v.x && v.tan_in_y == v.y && v.tan_out_y == v.y) << c.name;
    }
    const PF_PathVertex& s = p.vertices[0];
    if (c.startNear) {
      EXPECT_NEAR(s.x, c.start.x, 0.1) << c.name;
      EXPECT_NEAR(s.y, c.start.y, 0.1) << c.name;
      EXPECT_FALSE(s.x == c.start.x && s.y == c.start.y) << c.name << ": the crossing keeps its ring shift";
    } else {
      EXPECT_EQ(s.x, c.start.x) << c.name;
      EXPECT_EQ(s.y, c.start.y) << c.name;
    }
    EXPECT_EQ(p.vertices[1].x, c.next.x) << c.name;
    EXPECT_EQ(p.vertices[1].y, c.next.y) << c.name;
    const size_t tail = p.vertices.size() - c.last.size();
    for (size_t k = 0; k < c.last.size(); ++k) {
      EXPECT_EQ(p.vertices[tail + k].x, c.last[k].x) << c.name << " last " << k;
      EXPECT_EQ(p.vertices[tail + k].y, c.last[k].y) << c.name << " last " << k;
    }
    EXPECT_NEAR(std::fabs(SignedArea(p)), c.area, 0.5) << c.name;
  }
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
