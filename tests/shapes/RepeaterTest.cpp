#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "OperatorTestPaths.h"
#include "shapes/Operators.h"
#include "shapes/WorkBudget.h"

using optest::kInf;
using optest::kNaN;
using optest::Line;
using optest::PathOf;
using optest::SameList;
using optest::Sharp;

namespace {

struct Repeat {
  double copies = 3, offset = 0;
  Vec2 anchor{0, 0}, position{100, 0}, scale{100, 100};
  double rotation = 0;
  bool reverseOrder = false;
};

std::vector<OpPath> Repeated(std::vector<OpPath> paths, const Repeat& r) {
  ApplyRepeaterOp(&paths, r.copies, r.offset, r.anchor, r.position, r.scale, r.rotation, r.reverseOrder);
  return paths;
}

// A path with handles, so that the tangent points are seen to move with the positions.
OpPath Curve() {
  OpPath p = PathOf({PF_PathVertex{10, 20, 5, 20, 15, 20}, PF_PathVertex{30, 40, 30, 35, 30, 45}}, 0);
  p.scale = 2.0;
  return p;
}

// Where the map p -> q sends every point of source (positions and both control points).
template <typename Map>
void ExpectMapped(const OpPath& copy, const OpPath& source, Map q, const char* what) {
  ASSERT_EQ(copy.vertices.size(), source.vertices.size()) << what;
  for (size_t i = 0; i < source.vertices.size(); ++i) {
    const PF_PathVertex& s = source.vertices[i];
    const PF_PathVertex& c = copy.vertices[i];
    const double from[3][2] = {{s.x, s.y}, {s.tan_in_x, s.tan_in_y}, {s.tan_out_x, s.tan_out_y}};
    const double to[3][2] = {{c.x, c.y}, {c.tan_in_x, c.tan_in_y}, {c.tan_out_x, c.tan_out_y}};
    for (int k = 0; k < 3; ++k) {
      const Vec2 e = q(Vec2{from[k][0], from[k][1]});
      EXPECT_NEAR(to[k][0], e.x, 1e-9) << what << " vertex " << i << " point " << k;
      EXPECT_NEAR(to[k][1], e.y, 1e-9) << what << " vertex " << i << " point " << k;
    }
  }
}

auto Shift(double dx, double dy) {
  return [dx, dy](Vec2 p) { return Vec2{p.x + dx, p.y + dy}; };
}

}  // namespace

// Copy-major order: every path of the first copy, then every path of the next.
TEST(Repeater, DefaultsAndReverseOrder) {
  const OpPath a = Curve(), b = Line(0, 0, 0, 50);
  for (bool reverse : {false, true}) {
    Repeat r;
    r.reverseOrder = reverse;
    const std::vector<OpPath> out = Repeated({a, b}, r);
    ASSERT_EQ(out.size(), 6u);
    const double shifts[3] = {0, 100, 200};
    for (int i = 0; i < 3; ++i) {
      const double dx = shifts[reverse ? 2 - i : i];
      ExpectMapped(out[2 * i], a, Shift(dx, 0), "a");
      ExpectMapped(out[2 * i + 1], b, Shift(dx, 0), "b");
      EXPECT_EQ(out[2 * i].scale, 2.0);
      EXPECT_EQ(out[2 * i + 1].scale, 1.0);
    }
  }
}

TEST(Repeater, OffsetShiftsTheSteps) {
  struct Case {
    double offset;
    double shifts[3];
  };
  for (const Case& c : {Case{1, {100, 200, 300}}, Case{-1, {-100, 0, 100}}, Case{0.5, {50, 150, 250}}}) {
    Repeat r;
    r.offset = c.offset;
    const std::vector<OpPath> out = Repeated({Curve()}, r);
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i) ExpectMapped(out[i], Curve(), Shift(c.shifts[i], 0), "copy");
  }
}

// Scales act about the anchor, once per step; the sign of a negative scale is applied once.
TEST(Repeater, ScaleStepsAboutTheAnchor) {
  const Vec2 anchor{10, -20};
  struct Case {
    const char* name;
    Vec2 scale;
    double fx[3], fy[3];  // the factor of copy k in x and y
    double h[3];          // its scale factor
  };
  const Case cases[] = {
      {"(50, 50)", {50, 50}, {1, 0.5, 0.25}, {1, 0.5, 0.25}, {1, 0.5, 0.25}},
      {"(-100, 100)", {-100, 100}, {-1, -1, -1}, {1, 1, 1}, {1, 1, 1}},
      {"(0, 100)", {0, 100}, {1, 0, 0}, {1, 1, 1}, {1, 0, 0}},
      {"(200, 50)", {200, 50}, {1, 2, 4}, {1, 0.5, 0.25}, {1, 1, 1}},
      {"(-50, 400)", {-50, 400}, {-1, -0.5, -0.25}, {1, 4, 16}, {1, std::sqrt(2.0), 2}},
  };
  for (const Case& c : cases) {
    Repeat r;
    r.anchor = anchor;
    r.position = {30, 5};
    r.scale = c.scale;
    const std::vector<OpPath> out = Repeated({Curve()}, r);
    ASSERT_EQ(out.size(), 3u) << c.name;
    for (int k = 0; k < 3; ++k) {
      ExpectMapped(
          out[k], Curve(),
          [&](Vec2 p) {
            return Vec2{anchor.x + k * 30 + c.fx[k] * (p.x - anchor.x), anchor.y + k * 5 + c.fy[k] * (p.y - anchor.y)};
          },
          c.name);
      EXPECT_NEAR(out[k].scale, 2.0 * c.h[k], 1e-12) << c.name << " copy " << k;
    }
  }
}

// With y pointing down, a positive rotation turns clockwise on screen: (1, 0) -> (0, 1).
TEST(Repeater, RotationTurnsEachStepAboutTheAnchor) {
  Repeat r;
  r.copies = 4;
  r.anchor = {50, 60};
  r.position = {0, 0};
  r.rotation = 90;
  const std::vector<OpPath> out = Repeated({Line(60, 60, 60, 65)}, r);
  ASSERT_EQ(out.size(), 4u);
  const double expected[4][4] = {{60, 60, 60, 65}, {50, 70, 45, 70}, {40, 60, 40, 55}, {50, 50, 55, 50}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(out[k].vertices[0].x, expected[k][0], 1e-12) << k;
    EXPECT_NEAR(out[k].vertices[0].y, expected[k][1], 1e-12) << k;
    EXPECT_NEAR(out[k].vertices[1].x, expected[k][2], 1e-12) << k;
    EXPECT_NEAR(out[k].vertices[1].y, expected[k][3], 1e-12) << k;
    EXPECT_EQ(out[k].scale, 1.0);
  }
}

TEST(Repeater, CopyCountRule) {
  struct Case {
    double copies;
    size_t count;
  };
  const Case cases[] = {{3, 3},      {2.5, 3},    {3.00005, 3}, {3.0002, 4},  {0.5, 1},    {0.0002, 1},
                        {0.0001, 0}, {0, 0},      {-2, 0},      {-1e300, 0},  {kNaN, 0},   {kInf, 0},
                        {-kInf, 0}};
  for (const Case& c : cases) {
    Repeat r;
    r.copies = c.copies;
    r.offset = 0.5;
    const std::vector<OpPath> out = Repeated({Curve()}, r);
    ASSERT_EQ(out.size(), c.count) << c.copies;
    if (c.count == 1) ExpectMapped(out[0], Curve(), Shift(50, 0), "the one copy takes step k = offset");
  }
}

TEST(Repeater, FlagsTravelWithEveryCopy) {
  OpPath p = Curve();
  p.closed = 1;
  p.compoundMember = 1;
  p.excludePending = 1;
  p.reversed = 1;
  for (const OpPath& c : Repeated({p}, Repeat{})) {
    EXPECT_EQ(c.closed, 1);
    EXPECT_EQ(c.compoundMember, 1);
    EXPECT_EQ(c.excludePending, 1);
    EXPECT_EQ(c.reversed, 1);
  }
}

// Counts far beyond what can be held hit the work budget before anything is reserved; an
// empty list stays empty without a loop over copies of nothing.
TEST(Repeater, CountsBeyondTheBudget) {
  Repeat r;
  for (double copies : {1e12, 3e9, 2147483647.0}) {
    r.copies = copies;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(Repeated({}, r).empty());
    EXPECT_THROW(Repeated({Curve()}, r), std::length_error) << copies;
    // Paths without vertices count as one vertex each.
    EXPECT_THROW(Repeated({OpPath{}, OpPath{}}, r), std::length_error) << copies;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  }
  // A path of 10,000 vertices: 100 copies fill the budget exactly, 101 exceed it.
  OpPath big;
  for (int i = 0; i < 10000; ++i) big.vertices.push_back(Sharp(i, 0));
  r.copies = 100;
  EXPECT_EQ(Repeated({big}, r).size(), 100u);
  r.copies = 101;
  EXPECT_THROW(Repeated({big}, r), std::length_error);
}

TEST(Repeater, ArgumentsThatAreNotFiniteLeaveTheList) {
  const std::vector<OpPath> paths = {Curve(), Line(0, 0, 5, 5)};
  for (double bad : {kNaN, kInf, -kInf}) {
    Repeat cases[8];
    cases[0].offset = bad;
    cases[1].anchor.x = bad;
    cases[2].anchor.y = bad;
    cases[3].position.x = bad;
    cases[4].position.y = bad;
    cases[5].scale.x = bad;
    cases[6].scale.y = bad;
    cases[7].rotation = bad;
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(SameList(Repeated(paths, cases[i]), paths)) << "argument " << i;
  }
}

// Powers that overflow, and |0| raised to a negative step, give infinite and NaN coordinates
// that flow on; the operator itself completes.
TEST(Repeater, OverflowingScalesComplete) {
  Repeat r;
  r.copies = 30;
  r.scale = {1e20, 1e20};  // (1e18)^29 is beyond the largest double
  std::vector<OpPath> out = Repeated({Curve()}, r);
  ASSERT_EQ(out.size(), 30u);
  EXPECT_FALSE(std::isfinite(out[29].vertices[0].x));
  EXPECT_TRUE(std::isinf(out[29].scale));

  r.copies = 3;
  r.offset = -1;
  r.scale = {0, 100};
  out = Repeated({Curve()}, r);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(std::isnan(out[0].vertices[0].x));  // infinity times 0 at the anchor
  EXPECT_TRUE(std::isinf(out[0].scale));
}
