#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "OperatorTestPaths.h"
#include "shapes/Operators.h"
#include "shapes/PathSampling.h"

using optest::IsSharp;
using optest::kInf;
using optest::kNaN;
using optest::Line;
using optest::PathOf;
using optest::SameList;
using optest::Sharp;
using optest::Square;

namespace {

std::vector<OpPath> Twisted(std::vector<OpPath> paths, double angle, double cx = 0, double cy = 0) {
  ApplyTwistOp(&paths, angle, cx, cy);
  return paths;
}

OpPath Dense(OpPath p) {
  DensifyOpPath(&p, 2.0);
  return p;
}

// The turn of point p about c: full angle (degrees) at c, none at distance r, the other way
// beyond it.
Vec2 TurnedPoint(Vec2 p, Vec2 c, double r, double angleDegrees) {
  const double dx = p.x - c.x, dy = p.y - c.y;
  const double theta = angleDegrees * M_PI / 180.0 * (1.0 - std::hypot(dx, dy) / r);
  return Vec2{c.x + std::cos(theta) * dx - std::sin(theta) * dy, c.y + std::sin(theta) * dx + std::cos(theta) * dy};
}

// The vertex of `twisted` that came from the sample of the densified source at (x, y).
const PF_PathVertex& FromSample(const OpPath& twisted, const OpPath& source, double x, double y) {
  const OpPath dense = Dense(source);
  for (size_t i = 0; i < dense.vertices.size(); ++i)
    if (dense.vertices[i].x == x && dense.vertices[i].y == y) return twisted.vertices.at(i);
  ADD_FAILURE() << "no sample at " << x << ", " << y;
  return twisted.vertices.at(0);
}

void ExpectAt(const PF_PathVertex& v, Vec2 e, const char* what) {
  EXPECT_NEAR(v.x, e.x, 1e-9) << what;
  EXPECT_NEAR(v.y, e.y, 1e-9) << what;
}

// Every vertex turned about c with radius r, from the densified source.
void ExpectTurnedAbout(const OpPath& twisted, const OpPath& source, Vec2 c, double r, double angle) {
  const OpPath dense = Dense(source);
  ASSERT_EQ(twisted.vertices.size(), dense.vertices.size());
  for (size_t i = 0; i < dense.vertices.size(); ++i)
    ExpectAt(twisted.vertices[i], TurnedPoint(Vec2{dense.vertices[i].x, dense.vertices[i].y}, c, r, angle), "vertex");
}

}  // namespace

TEST(Twist, AngleThreshold) {
  const std::vector<OpPath> paths = {Square(0, 0, 100)};
  for (double angle : {0.0, 0.009, -0.009}) EXPECT_TRUE(SameList(Twisted(paths, angle), paths)) << angle;
  for (double angle : {-0.01, 0.01}) {
    const std::vector<OpPath> out = Twisted(paths, angle);
    ASSERT_EQ(out.size(), 1u);
    ExpectTurnedAbout(out[0], paths[0], {50, 50}, 50 * std::sqrt(2.0), angle);
  }
  EXPECT_TRUE(Twisted({}, 90).empty());
}

// A 100 px square turned by 90 degrees: its corners lie at R from the centre and stay; the
// middle of its top side, 50 px from the centre, turns by 90·(1 − 50/R) degrees.
TEST(Twist, CornersAtTheRadiusStayAndTheRestTurns) {
  const OpPath square = Square(0, 0, 100);
  const std::vector<OpPath> out = Twisted({square}, 90);
  ASSERT_EQ(out.size(), 1u);
  for (const Vec2 corner : {Vec2{0, 0}, Vec2{100, 0}, Vec2{100, 100}, Vec2{0, 100}})
    ExpectAt(FromSample(out[0], square, corner.x, corner.y), corner, "corner");
  const double theta = M_PI / 2 * (1 - 1 / std::sqrt(2.0));
  ExpectAt(FromSample(out[0], square, 50, 0), {50 + 50 * std::sin(theta), 50 - 50 * std::cos(theta)}, "top middle");
  ExpectTurnedAbout(out[0], square, {50, 50}, 50 * std::sqrt(2.0), 90);
}

// A 30 px line with the centre moved 5 px left: C = (10, 0) and R = 10 (to the box corner
// (0, 0)). The corner, C itself and the point at R stay; the end, at 2R, turns by -90.
TEST(Twist, MovedCentreAndThePointAtTwiceTheRadius) {
  const OpPath line = Line(0, 0, 30, 0);
  const std::vector<OpPath> out = Twisted({line}, 90, -5, 0);
  ASSERT_EQ(out.size(), 1u);
  ExpectAt(FromSample(out[0], line, 0, 0), {0, 0}, "box corner");
  ExpectAt(FromSample(out[0], line, 10, 0), {10, 0}, "centre");
  ExpectAt(FromSample(out[0], line, 20, 0), {20, 0}, "at R");
  ExpectAt(FromSample(out[0], line, 30, 0), {10, -20}, "at 2R");
  // A centre moved along y instead: C = (15, 7), R = |(15, 7)|.
  const std::vector<OpPath> down = Twisted({line}, 90, 0, 7);
  ExpectTurnedAbout(down[0], line, {15, 7}, std::hypot(15, 7), 90);
  ExpectAt(FromSample(down[0], line, 0, 0), {0, 0}, "box corner");
}

// A box that collapses to a point: the path is densified and left where it is.
TEST(Twist, CollapsedBoxIsDensifiedButNotTurned) {
  const OpPath tiny = PathOf({PF_PathVertex{5, 5, 5, 5, 5.0002, 5}, PF_PathVertex{5.0005, 5, 5.0003, 5, 5.0005, 5}}, 0);
  const std::vector<OpPath> out = Twisted({tiny}, 180);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(SameList(out, {Dense(tiny)}));
  EXPECT_EQ(out[0].vertices.size(), 5u);
}

// Two 10 px squares 20 px apart. Alone, each turns about its own centre and keeps its
// corners; as a compound they turn about the centre of their common box, whose outer
// corners stay while their inner corners move.
TEST(Twist, CompoundMembersShareOneBox) {
  const OpPath left = Square(0, 0, 10), right = Square(30, 0, 10);
  {
    const std::vector<OpPath> out = Twisted({left, right}, 45);
    ExpectTurnedAbout(out[0], left, {5, 5}, std::hypot(5, 5), 45);
    ExpectTurnedAbout(out[1], right, {35, 5}, std::hypot(5, 5), 45);
    ExpectAt(FromSample(out[0], left, 10, 0), {10, 0}, "own corner");
  }
  OpPath a = left, b = right, other = Square(100, 100, 10);
  a.compoundMember = b.compoundMember = 1;
  const Vec2 c{20, 5};
  const double r = std::hypot(20, 5);
  const std::vector<OpPath> out = Twisted({a, other, b}, 45);
  ASSERT_EQ(out.size(), 3u);
  ExpectTurnedAbout(out[0], a, c, r, 45);
  ExpectTurnedAbout(out[2], b, c, r, 45);
  ExpectTurnedAbout(out[1], other, {105, 105}, std::hypot(5, 5), 45);
  ExpectAt(FromSample(out[0], a, 0, 0), {0, 0}, "outer corner");
  ExpectAt(FromSample(out[2], b, 40, 10), {40, 10}, "outer corner");
  const PF_PathVertex& inner = FromSample(out[0], a, 10, 0);
  EXPECT_GT(std::hypot(inner.x - 10, inner.y), 1.0) << "inner corner moves";
}

TEST(Twist, OutputIsSharpAndKeepsEveryOtherField) {
  OpPath circle = optest::Circle(30);
  circle.scale = 0.25;
  circle.excludePending = 1;  // a pending exclude is not resolved here
  circle.compoundMember = 1;
  circle.reversed = 1;
  OpPath open = Line(0, 0, 40, 40);
  open.scale = 3;
  const std::vector<OpPath> out = Twisted({circle, open}, 120);
  ASSERT_EQ(out.size(), 2u);
  const OpPath* sources[2] = {&circle, &open};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(out[i].closed, sources[i]->closed);
    EXPECT_EQ(out[i].scale, sources[i]->scale);
    EXPECT_EQ(out[i].compoundMember, sources[i]->compoundMember);
    EXPECT_EQ(out[i].excludePending, sources[i]->excludePending);
    EXPECT_EQ(out[i].reversed, sources[i]->reversed);
    for (const PF_PathVertex& v : out[i].vertices) EXPECT_TRUE(IsSharp(v));
  }
}

TEST(Twist, ArgumentsThatAreNotFiniteLeaveTheList) {
  const std::vector<OpPath> paths = {Square(0, 0, 100), Line(0, 0, 10, 10)};
  struct Case {
    double angle, cx, cy;
  };
  for (const Case& c : {Case{kNaN, 0, 0}, Case{kInf, 0, 0}, Case{-kInf, 0, 0}, Case{90, kNaN, 0}, Case{90, 0, kInf}})
    EXPECT_TRUE(SameList(Twisted(paths, c.angle, c.cx, c.cy), paths)) << c.angle << " " << c.cx << " " << c.cy;
}

TEST(Twist, HugeAnglesAndBrokenVerticesComplete) {
  const OpPath square = Square(0, 0, 100);
  std::vector<OpPath> out = Twisted({square}, 1e300);
  ASSERT_EQ(out.size(), 1u);
  for (const PF_PathVertex& v : out[0].vertices) EXPECT_LE(std::hypot(v.x - 50, v.y - 50), 50 * std::sqrt(2.0) + 1e-9);

  // A path with a vertex that is not a number leaves the other paths turned as usual.
  out = Twisted({PathOf({Sharp(0, 0), Sharp(kNaN, 5), Sharp(10, 10)}, 1), square}, 30);
  ASSERT_EQ(out.size(), 2u);
  ExpectTurnedAbout(out[1], square, {50, 50}, 50 * std::sqrt(2.0), 30);
}

// Densifying in place counts against the work budget over the whole list.
TEST(Twist, DensifiedListStaysWithinTheBudget) {
  // 1,000 segments of 600 px: 256 samples each, 256,001 vertices per path.
  OpPath zigzag;
  for (int i = 0; i <= 1000; ++i) zigzag.vertices.push_back(Sharp(i % 2 ? 600 : 0, i));
  EXPECT_EQ(Twisted({zigzag, zigzag}, 10)[1].vertices.size(), 256001u);
  // As compound members all four are densified before any is turned.
  zigzag.compoundMember = 1;
  EXPECT_THROW(Twisted({zigzag, zigzag, zigzag, zigzag}, 10), std::length_error);
}
