#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "ReshapeTestPaths.h"
#include "shapes/WorkBudget.h"

using namespace reshape_test;

namespace {

constexpr double K = 0.5522847498307936;

// The two vertices a corner P becomes when cut d before it (toward prev) and d after it
// (toward next): sharp on their outer side, handle K of the way toward P on the inner side.
std::vector<VertexAt> Rounded(Point p, Point prev, Point next, double d) {
  const double lb = std::hypot(prev.x - p.x, prev.y - p.y), lf = std::hypot(next.x - p.x, next.y - p.y);
  const Point a{p.x + d * (prev.x - p.x) / lb, p.y + d * (prev.y - p.y) / lb};
  const Point b{p.x + d * (next.x - p.x) / lf, p.y + d * (next.y - p.y) / lf};
  return {VertexAt{a, a, {a.x + K * (p.x - a.x), a.y + K * (p.y - a.y)}},
          VertexAt{b, {b.x + K * (p.x - b.x), b.y + K * (p.y - b.y)}, b}};
}

std::vector<VertexAt> RoundedSquare(double d) {
  std::vector<VertexAt> out;
  const Point c[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  for (int i = 0; i < 4; ++i) {
    for (const VertexAt& v : Rounded(c[i], c[(i + 3) % 4], c[(i + 1) % 4], d)) out.push_back(v);
  }
  return out;
}

OpPath Rounded(OpPath p, double radius) {
  std::vector<OpPath> list = {p};
  ApplyRoundCornersOp(&list, radius);
  EXPECT_EQ(list.size(), 1u);
  return list[0];
}

}  // namespace

TEST(RoundCorners, SquareOf100WithRadius10) {
  // Written out once: cut 10 px from each corner, inner handles 5.522847498307936 px from
  // their vertex toward the corner, outer handles on the vertex.
  const double h = 10.0 - 5.522847498307936;
  const OpPath out = Rounded(Square(0, 0, 100, 100), 10);
  ExpectVertices(out,
                 {{{0, 10}, {0, 10}, {0, h}},
                  {{10, 0}, {h, 0}, {10, 0}},
                  {{90, 0}, {90, 0}, {100 - h, 0}},
                  {{100, 10}, {100, h}, {100, 10}},
                  {{100, 90}, {100, 90}, {100, 100 - h}},
                  {{90, 100}, {100 - h, 100}, {90, 100}},
                  {{10, 100}, {10, 100}, {h, 100}},
                  {{0, 90}, {0, 100 - h}, {0, 90}}},
                 1e-12, "radius 10");
  EXPECT_EQ(out.closed, 1);
}

// The cut distance is the radius times the path's scale (never below 1e-6 of it), and no
// radius up to 0.01 or not finite does anything.
TEST(RoundCorners, RadiusScaleAndThresholds) {
  struct Case {
    const char* name;
    double radius, scale;
    double cut;  // < 0: the square is left exactly as it was
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"radius 0.01", 0.01, 1, -1},
      {"radius 0.02", 0.02, 1, 0.02},
      {"radius 10", 10, 1, 10},
      {"scale 0.5", 10, 0.5, 5},
      {"scale 2", 10, 2, 20},
      {"scale 0 keeps a tiny radius", 10, 0, 1e-5},
      {"radius 0", 0, 1, -1},
      {"negative radius", -20, 1, -1},
      {"NaN radius", std::nan(""), 1, -1},
      {"infinite radius", inf, 1, -1},
      {"negative infinite radius", -inf, 1, -1},
  };
  for (const Case& c : cases) {
    OpPath square = Square(0, 0, 100, 100);
    square.scale = c.scale;
    const OpPath out = Rounded(square, c.radius);
    if (c.cut < 0) {
      EXPECT_TRUE(SamePath(out, square)) << c.name;
      continue;
    }
    ExpectVertices(out, RoundedSquare(c.cut), 1e-12, c.name);
    EXPECT_EQ(out.scale, c.scale) << c.name;
  }
}

// Sides of 20 px and radius 50: each cut stops at half the side, so the cut points of
// neighbouring corners coincide at the middle of their common side. A huge radius does the
// same.
TEST(RoundCorners, CutsStopAtHalfTheEdge) {
  const double hgt = 20.0 * std::sqrt(3.0) / 2.0;
  const Point a{0, 0}, b{20, 0}, c{10, hgt};
  for (double radius : {50.0, 1e300}) {
    const OpPath out = Rounded(PathOf({Sharp(a.x, a.y), Sharp(b.x, b.y), Sharp(c.x, c.y)}, 1), radius);
    std::vector<VertexAt> expected;
    for (const VertexAt& v : Rounded(a, c, b, 10)) expected.push_back(v);
    for (const VertexAt& v : Rounded(b, a, c, 10)) expected.push_back(v);
    for (const VertexAt& v : Rounded(c, b, a, 10)) expected.push_back(v);
    ExpectVertices(out, expected, 1e-12, "triangle");
    EXPECT_NEAR(out.vertices[1].x, 10.0, 1e-12);  // middle of the side a-b
    EXPECT_NEAR(out.vertices[1].x, out.vertices[2].x, 1e-12);
    EXPECT_NEAR(out.vertices[1].y, out.vertices[2].y, 1e-12);
  }
}

TEST(RoundCorners, PathsWithoutCornersStay) {
  struct Case {
    const char* name;
    OpPath path;
  };
  const Case cases[] = {
      {"one vertex", PathOf({Sharp(5, 5)}, 1)},
      {"two vertices", PathOf({Sharp(0, 0), Sharp(100, 0)}, 1)},
      {"smooth circle", SmoothCircle(0, 0, 50)},
      {"open collinear polyline", PathOf({Sharp(0, 0), Sharp(50, 0), Sharp(100, 0)}, 0)},
      {"coincident points", PathOf({Sharp(7, 7), Sharp(7, 7), Sharp(7, 7), Sharp(7, 7)}, 1)},
      {"ring of samples", Densified(SmoothCircle(0, 0, 50))},
  };
  for (const Case& c : cases) EXPECT_TRUE(SamePath(Rounded(c.path, 30), c.path)) << c.name;
}

TEST(RoundCorners, OpenEndPointsAreNeverRounded) {
  const OpPath out = Rounded(PathOf({Sharp(0, 0), Sharp(100, 0), Sharp(100, 100)}, 0), 10);
  std::vector<VertexAt> expected = {SharpAt(0, 0)};
  for (const VertexAt& v : Rounded({100, 0}, {0, 0}, {100, 100}, 10)) expected.push_back(v);
  expected.push_back(SharpAt(100, 100));
  ExpectVertices(out, expected, 1e-12, "open");
  EXPECT_EQ(out.closed, 0);
}

// A square densified to samples 2 px apart: the samples closer to a corner than the cut
// go, the others stay, and the cuts lie exactly the radius along the sides.
TEST(RoundCorners, DensifiedSquareLosesTheSamplesInsideTheCut) {
  struct Case {
    double radius;
    double cut;
    double firstKept;  // the first sample after the cut along each side
    size_t vertices;   // 4 × kept samples per side + 8 cut points
  };
  const Case cases[] = {
      {9, 9, 10, 4 * 41 + 8},
      // Ends exactly on the sample at 10, which is not inside the cut and stays.
      {10, 10, 10, 4 * 41 + 8},
      // A hair beyond that sample still ends on it: the cut never leaves its edge.
      {10 + 5e-10, 10, 10, 4 * 41 + 8},
      {11, 11, 12, 4 * 39 + 8},
      // Beyond half the side: the reach over all 50 edges of a side halves to 50.
      {60, 50, 50, 4 * 1 + 8},
  };
  for (const Case& c : cases) {
    const OpPath out = Rounded(Densified(Square(0, 0, 100, 100)), c.radius);
    ASSERT_EQ(out.vertices.size(), c.vertices) << c.radius;
    // Corner 0 comes first, then the top side's kept samples, then corner 1.
    ExpectVertices(PathOf({out.vertices.begin(), out.vertices.begin() + 3}, 0),
                   {Rounded({0, 0}, {0, 100}, {100, 0}, c.cut)[0], Rounded({0, 0}, {0, 100}, {100, 0}, c.cut)[1],
                    SharpAt(c.firstKept, 0)},
                   1e-12, "corner 0");
    const size_t kept = (c.vertices - 8) / 4;
    for (size_t k = 0; k < kept; ++k) {
      EXPECT_NEAR(out.vertices[2 + k].x, c.firstKept + 2.0 * static_cast<double>(k), 1e-9);
      EXPECT_EQ(out.vertices[2 + k].y, 0.0);
    }
    ExpectVertices(PathOf({out.vertices[2 + kept], out.vertices[3 + kept]}, 0),
                   Rounded({100, 0}, {0, 0}, {100, 100}, c.cut), 1e-12, "corner 1");
  }
}

// The cut is measured along the straight line to a smooth neighbour, even where the segment
// to it is curved, and the smooth vertex keeps its handles.
TEST(RoundCorners, CornerNextToASmoothVertex) {
  const PF_PathVertex smooth = Smooth(100, 0, 90, -20, 110, 20);
  const OpPath out = Rounded(PathOf({Sharp(0, 0), smooth, Sharp(100, 100), Sharp(0, 100)}, 1), 10);
  std::vector<VertexAt> expected;
  for (const VertexAt& v : Rounded({0, 0}, {0, 100}, {100, 0}, 10)) expected.push_back(v);
  expected.push_back(VertexAt{{100, 0}, {90, -20}, {110, 20}});
  for (const VertexAt& v : Rounded({100, 100}, {100, 0}, {0, 100}, 10)) expected.push_back(v);
  for (const VertexAt& v : Rounded({0, 100}, {100, 100}, {0, 0}, 10)) expected.push_back(v);
  ExpectVertices(out, expected, 1e-12, "smooth neighbour");
}

// A ring of samples with one corner: the reach walks all the way round back to the corner
// and stops there; only the samples within the cut go.
TEST(RoundCorners, SingleCornerOnARingOfSamples) {
  // Three quarters of a circle of radius 50 about (0, 0) closed by two straight sides that
  // meet at right angles at the tip (50, −50); everything 2 px apart but the tip is a sample.
  std::vector<PF_PathVertex> v = {Sharp(50, -50)};
  for (int k = 1; k <= 24; ++k) v.push_back(Sharp(50, -50 + 2 * k));
  for (int k = 0; k <= 118; ++k) {
    const double a = 1.5 * M_PI * k / 118.0;
    v.push_back(Sharp(50 * std::cos(a), 50 * std::sin(a)));
  }
  for (int k = 1; k <= 24; ++k) v.push_back(Sharp(2 * k, -50));
  const OpPath ring = PathOf(v, 1);
  std::vector<SampleKind> kinds;
  ClassifyPathSamples(ring, &kinds);
  ASSERT_EQ(kinds[0], SampleKind::Corner);
  for (size_t i = 1; i < kinds.size(); ++i) ASSERT_EQ(kinds[i], SampleKind::Sample) << i;

  const OpPath out = Rounded(ring, 9);
  ASSERT_EQ(out.vertices.size(), v.size() - 1 - 8 + 2);
  ExpectVertices(PathOf({out.vertices[0], out.vertices[1], out.vertices[2], out.vertices.back()}, 0),
                 {Rounded({50, -50}, {0, -50}, {50, 0}, 9)[0], Rounded({50, -50}, {0, -50}, {50, 0}, 9)[1],
                  SharpAt(50, -40), SharpAt(40, -50)},
                 1e-12, "tip");
}

TEST(RoundCorners, ExcludeIsResolvedWhateverTheRadius) {
  for (double radius : {0.0, 0.01, std::nan("")})
    ExpectExcludeResolvedFirst([radius](std::vector<OpPath>* p) { ApplyRoundCornersOp(p, radius); });
}

// Every path of the list is rounded with its own scale; an empty list stays empty.
TEST(RoundCorners, EveryPathOfTheList) {
  std::vector<OpPath> list = {Square(0, 0, 100, 100), PathOf({Sharp(0, 0)}, 0), Square(0, 0, 100, 100)};
  list[2].scale = 0.5;
  ApplyRoundCornersOp(&list, 10);
  ASSERT_EQ(list.size(), 3u);
  ExpectVertices(list[0], RoundedSquare(10), 1e-12, "first");
  EXPECT_EQ(list[1].vertices.size(), 1u);
  ExpectVertices(list[2], RoundedSquare(5), 1e-12, "third");

  std::vector<OpPath> none;
  ApplyRoundCornersOp(&none, 10);
  EXPECT_TRUE(none.empty());
}

// Every corner becomes two vertices, so rounding may double a list: the vertex budget is
// checked, counting the list and the new path together, before a path is rebuilt.
TEST(RoundCorners, GrowthIsCheckedAgainstTheVertexBudget) {
  // An open saw-tooth whose inner vertices are all corners: n vertices become 2n − 2.
  auto saw = [](size_t n) {
    std::vector<PF_PathVertex> v;
    for (size_t i = 0; i < n; ++i) v.push_back(Sharp(10.0 * static_cast<double>(i), i % 2 ? 10.0 : 0.0));
    return PathOf(v, 0);
  };
  const size_t fits = (kShapeVertexBudget + 2) / 3;  // n + (2n − 2) ≤ budget
  std::vector<OpPath> list = {saw(fits)};
  ApplyRoundCornersOp(&list, 2);
  EXPECT_EQ(list[0].vertices.size(), 2 * fits - 2);

  list = {saw(fits + 1)};
  const std::vector<OpPath> before = list;
  EXPECT_THROW(ApplyRoundCornersOp(&list, 2), std::length_error);
  EXPECT_TRUE(SameList(list, before));
}
