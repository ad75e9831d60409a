#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "ReshapeTestPaths.h"
#include "shapes/WorkBudget.h"
#include "shapes/ZigZag.h"

using namespace reshape_test;

namespace {

OpPath ZigZagged(OpPath p, double size, double ridges, bool smooth) {
  std::vector<OpPath> list = {p};
  ApplyZigZagOp(&list, size, ridges, smooth);
  EXPECT_EQ(list.size(), 1u);
  return list[0];
}

OpPath Line() { return PathOf({Sharp(0, 0), Sharp(100, 0)}, 0); }

// The two forms a path can have: as drawn, and densified by an earlier operator.
struct Form {
  const char* name;
  bool dense;
};
const Form kForms[] = {{"bezier", false}, {"densified", true}};

OpPath InForm(const OpPath& p, const Form& f) { return f.dense ? Densified(p) : p; }

const double kDiag = 10.0 / std::sqrt(2.0);  // a 10 px push along a diagonal

}  // namespace

// ridges + 0.5 truncated; nothing below 1 ridge; a count that is not a number is 0.
TEST(ZigZag, RidgeCountRule) {
  struct Case {
    double ridges;
    size_t points;  // on an open 2-vertex path: cnt + 2
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {{0.4, 2}, {-3, 2}, {2.5, 5}, {1.49, 3}, {1.5, 4}, {0, 2},
                        {std::nan(""), 2}, {-inf, 2}, {-1e300, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(ZigZagged(Line(), 10, c.ridges, false).vertices.size(), c.points) << c.ridges;

  // 2.5 ridges: 3 ridge points a quarter apart, sides alternating from +10 (y down).
  ExpectPositions(ZigZagged(Line(), 10, 2.5, false), {{0, 10}, {25, -10}, {50, 10}, {75, -10}, {100, 10}}, 1e-12,
                  "2.5 ridges");
}

TEST(ZigZag, OpenStraightPathSharpAndSmooth) {
  for (const Form& f : kForms) {
    ExpectVertices(ZigZagged(InForm(Line(), f), 10, 1, false), {SharpAt(0, 10), SharpAt(50, -10), SharpAt(100, 10)},
                   1e-12, f.name);
    // hf = 1/4: the middle point's handles reach 25 px along the path, the first vertex has
    // no incoming handle, the last no outgoing one.
    ExpectVertices(ZigZagged(InForm(Line(), f), 10, 1, true),
                   {{{0, 10}, {0, 10}, {25, 10}}, {{50, -10}, {25, -10}, {75, -10}}, {{100, 10}, {75, 10}, {100, 10}}},
                   1e-12, f.name);
  }
}

// An open path's vertices take the default handles (a share of their segments' lengths
// along the path) even where they have handles of their own; without ridges hf is 1/2.
TEST(ZigZag, OpenPathIgnoresItsOwnHandles) {
  const OpPath line = PathOf({Smooth(0, 0, 0, 0, 40, 0), Smooth(100, 0, 60, 0, 100, 0)}, 0);
  ExpectVertices(ZigZagged(line, 10, 0, true), {{{0, 10}, {0, 10}, {50, 10}}, {{100, -10}, {50, -10}, {100, -10}}},
                 1e-12, "own handles");

  // A corner (100, 0) between sides of 100 and 50 px: its handles take half of each side,
  // along the direction from its previous to its next vertex, (2, 1)/√5; it lies on the
  // second side (σ = −1), 10 px off that direction. Both forms agree.
  const double dx = 2 / std::sqrt(5.0), dy = 1 / std::sqrt(5.0);
  const Point c{100 + 10 * dy, -10 * dx};
  for (const Form& f : kForms) {
    const OpPath out = ZigZagged(InForm(PathOf({Sharp(0, 0), Sharp(100, 0), Sharp(100, 50)}, 0), f), 10, 0, true);
    ASSERT_EQ(out.vertices.size(), 3u) << f.name;
    ExpectVertices(PathOf({out.vertices[1]}, 0), {{c, {c.x - 50 * dx, c.y - 50 * dy}, {c.x + 25 * dx, c.y + 25 * dy}}},
                   1e-9, f.name);
  }
}

// Handle lengths of ridge points and end points follow the length of a curved segment
// (its arc) in the Bezier form, and the chord between the anchors in the dense form. A
// quarter circle of radius 50 is π·25 ≈ 78.54 px long, its chord 70.71 px; a half circle
// between (−50, 0) and (50, 0) has the chord 100.
TEST(ZigZag, HandleLengthsOfCurvedSegmentsAndRuns) {
  const double h = 50 * 0.5522847498307936;
  const OpPath quarter = PathOf({Smooth(50, 0, 50, 0, 50, h), Smooth(0, 50, h, 50, 0, 50)}, 0);
  const OpPath out = ZigZagged(quarter, 10, 1, true);
  ASSERT_EQ(out.vertices.size(), 3u);
  const double quarterOfArc = M_PI * 25 / 4;  // hf = 1/4 of the arc
  for (size_t i = 0; i < 3; ++i) {
    const PF_PathVertex& v = out.vertices[i];
    if (i > 0) {
      EXPECT_NEAR(std::hypot(v.tan_in_x - v.x, v.tan_in_y - v.y), quarterOfArc, 0.01) << i;
    }
    if (i < 2) {
      EXPECT_NEAR(std::hypot(v.tan_out_x - v.x, v.tan_out_y - v.y), quarterOfArc, 0.01) << i;
    }
  }

  const OpPath half = Densified(PathOf({Smooth(-50, 0, -50, 0, -50, -66.67), Smooth(50, 0, 50, -66.67, 50, 0)}, 0));
  const OpPath dense = ZigZagged(half, 10, 1, true);
  ASSERT_EQ(dense.vertices.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const PF_PathVertex& v = dense.vertices[i];
    if (i > 0) {
      EXPECT_NEAR(std::hypot(v.tan_in_x - v.x, v.tan_in_y - v.y), 25, 1e-9) << i;
    }
    if (i < 2) {
      EXPECT_NEAR(std::hypot(v.tan_out_x - v.x, v.tan_out_y - v.y), 25, 1e-9) << i;
    }
  }
}

// The amplitude is the size times the path's scale (never below 1e-6 of it); a negative
// size mirrors; a size below 0.01 or not finite does nothing.
TEST(ZigZag, SizeScaleAndThresholds) {
  struct Case {
    const char* name;
    double size, scale;
    double amp;  // 0: the path stays exactly as it was
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"inside a group at 200 %", 10, 2, 20},
      {"trim piece", 10, 1, 10},
      {"group scaled to nothing", 10, 0, 1e-5},
      {"negative size", -10, 1, -10},
      {"size 0.01", 0.01, 1, 0.01},
      {"size 0.009", 0.009, 1, 0},
      {"size -0.009", -0.009, 1, 0},
      {"NaN size", std::nan(""), 1, 0},
      {"infinite size", inf, 1, 0},
  };
  for (const Case& c : cases) {
    OpPath line = Line();
    line.scale = c.scale;
    const OpPath out = ZigZagged(line, c.size, 1, false);
    if (c.amp == 0) {
      EXPECT_TRUE(SamePath(out, line)) << c.name;
      continue;
    }
    ExpectPositions(out, {{0, c.amp}, {50, -c.amp}, {100, c.amp}}, 1e-12, c.name);
    EXPECT_EQ(out.scale, c.scale) << c.name;
  }
}

// A closed square (y down, clockwise on screen): the first point goes inward. With an odd
// number of ridges per side every corner lands on the same side; with none they alternate.
TEST(ZigZag, SquareRidges) {
  const double a = kDiag, b = 100 - kDiag;
  struct Case {
    double ridges;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      {0, {{a, a}, {100 + a, -a}, {b, b}, {-a, 100 + a}}},
      {1, {{a, a}, {50, -10}, {b, a}, {110, 50}, {b, b}, {50, 110}, {a, b}, {-10, 50}}},
      {3, {{a, a}, {25, -10}, {50, 10}, {75, -10}, {b, a}, {110, 25}, {90, 50}, {110, 75},
           {b, b}, {75, 110}, {50, 90}, {25, 110}, {a, b}, {-10, 75}, {10, 50}, {-10, 25}}},
  };
  for (const Form& f : kForms) {
    for (const Case& c : cases) {
      const OpPath out = ZigZagged(InForm(Square(0, 0, 100, 100), f), 10, c.ridges, false);
      ExpectPositions(out, c.expected, 1e-9, f.name);
      EXPECT_EQ(out.closed, 1);
    }
  }
}

// A closed triangle without ridges emits 3 points: the sides alternate +, −, +, so the last
// point lies on the side of the first one (both inward here), the middle one outward.
TEST(ZigZag, OddPointCountOnAClosedPath) {
  const Point centroid{50, 80.0 / 3};
  const OpPath triangle = PathOf({Sharp(0, 0), Sharp(100, 0), Sharp(50, 80)}, 1);
  for (const Form& f : kForms) {
    const OpPath out = ZigZagged(InForm(triangle, f), 10, 0, false);
    ASSERT_EQ(out.vertices.size(), 3u) << f.name;
    const bool inward[] = {true, false, true};
    for (size_t i = 0; i < 3; ++i) {
      const double before = std::hypot(triangle.vertices[i].x - centroid.x, triangle.vertices[i].y - centroid.y);
      const double after = std::hypot(out.vertices[i].x - centroid.x, out.vertices[i].y - centroid.y);
      EXPECT_EQ(after < before, inward[i]) << f.name << " vertex " << i;
      EXPECT_NEAR(std::hypot(out.vertices[i].x - triangle.vertices[i].x, out.vertices[i].y - triangle.vertices[i].y),
                  10.0, 1e-12);
    }
  }
}

// A smooth closed circle keeps its vertices' own handles. Without ridges they scale by the
// displaced over the undisplaced distance to the neighbour; with one ridge (hf = 1/4) a
// handle longer than a quarter of its segment is cut to that quarter.
TEST(ZigZag, SmoothCircleKeepsItsOwnHandles) {
  const OpPath circle = SmoothCircle(0, 0, 50);
  const double h = 50 * 0.5522847498307936;

  // Vertices alternately 10 in and 10 out: (40, 0), (0, 60), (−40, 0), (0, −60);
  // neighbours then lie sqrt(40² + 60²) apart instead of sqrt(50² + 50²).
  const double m = std::sqrt(5200.0 / 5000.0) * h;
  ExpectVertices(ZigZagged(circle, 10, 0, true),
                 {{{40, 0}, {40, -m}, {40, m}}, {{0, 60}, {m, 60}, {-m, 60}},
                  {{-40, 0}, {-40, m}, {-40, -m}}, {{0, -60}, {-m, -60}, {m, -60}}},
                 1e-9, "ridges 0");

  // A quarter of the quarter circle's length, π·50/8 (the cubic is within 0.03 % of it).
  const double q = M_PI * 50 / 8;
  const double r = 60 / std::sqrt(2.0);  // the ridge at 45°, pushed 10 outward
  const double u = q / std::sqrt(2.0);
  const OpPath out = ZigZagged(circle, 10, 1, true);
  ExpectVertices(PathOf({out.vertices[0], out.vertices[1], out.vertices[2]}, 0),
                 {{{40, 0}, {40, -q}, {40, q}}, {{r, r}, {r + u, r - u}, {r - u, r + u}}, {{0, 40}, {q, 40}, {-q, 40}}},
                 0.02, "ridges 1");
  ASSERT_EQ(out.vertices.size(), 8u);
}

// On a curved segment the ridge points are spread by arc length, not by the curve's
// parameter: a cubic along the x axis whose handles crowd its end.
TEST(ZigZag, RidgesAreEvenByArcLength) {
  const OpPath crowded = PathOf({Smooth(0, 0, 0, 0, 90, 0), Smooth(100, 0, 99, 0, 100, 0)}, 0);
  ExpectPositions(ZigZagged(crowded, 10, 3, false), {{0, 10}, {25, -10}, {50, 10}, {75, -10}, {100, 10}}, 0.005,
                  "crowded handles");
}

// A densified path gives only its anchors and ridge points. A run between two anchors on
// one spot has no length: it gives nothing, not even its anchor, and the sides go on.
TEST(ZigZag, DenseRunsBetweenAnchors) {
  std::vector<PF_PathVertex> v;
  for (int x = 0; x < 100; x += 2) v.push_back(Sharp(x, 0));
  v.push_back(Smooth(100, 0, 99, 0, 101, 0));
  v.push_back(Smooth(100, 0, 99, 0, 101, 0));
  for (int x = 102; x <= 200; x += 2) v.push_back(Sharp(x, 0));
  ExpectPositions(ZigZagged(PathOf(v, 0), 10, 1, false), {{0, 10}, {50, -10}, {100, 10}, {150, -10}, {200, 10}},
                  1e-9, "two anchors on one spot");

  // A ridge that falls exactly on a sample takes the direction of the edge ending there:
  // here (2, 0.1)/a with a = √4.01, pushed 10 px to the second side.
  const double a = std::sqrt(4.01);
  ExpectPositions(ZigZagged(PathOf({Sharp(0, 0), Sharp(2, 0.1), Sharp(4, 0)}, 0), 10, 1, false),
                  {{-1 / a, 20 / a}, {2 + 1 / a, 0.1 - 20 / a}, {4 + 1 / a, 20 / a}},
                  1e-9, "ridge on a sample");

  // Samples only: fewer than 2 anchors, the path stays.
  const OpPath ring = Densified(SmoothCircle(0, 0, 50));
  EXPECT_TRUE(SamePath(ZigZagged(ring, 10, 3, true), ring));
}

TEST(ZigZag, PathsOfFewerThanTwoVerticesStay) {
  std::vector<OpPath> list = {PathOf({}, 1), PathOf({Sharp(3, 4)}, 0), Line()};
  ApplyZigZagOp(&list, 10, 1, false);
  EXPECT_TRUE(list[0].vertices.empty());
  EXPECT_TRUE(SamePath(list[1], PathOf({Sharp(3, 4)}, 0)));
  EXPECT_EQ(list[2].vertices.size(), 3u);
}

// A ridge count that would exhaust memory throws before anything is built, in both forms;
// counts beyond the 32-bit range saturate and throw the same way.
TEST(ZigZag, HugeRidgeCountsHitTheBudget) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const Form& f : kForms) {
    for (double ridges : {static_cast<double>(kShapeVertexBudget), 3e9, 1e300, inf}) {
      std::vector<OpPath> list = {InForm(Square(0, 0, 100, 100), f)};
      const std::vector<OpPath> before = list;
      EXPECT_THROW(ApplyZigZagOp(&list, 10, ridges, true), std::length_error) << f.name << " " << ridges;
      EXPECT_TRUE(SameList(list, before));
    }
  }
  // A line of 2 vertices takes cnt + 2 points while its own 2 are still held: the budget is
  // just reached with cnt = budget − 4 and exceeded with one more.
  std::vector<OpPath> list = {Line()};
  EXPECT_THROW(ApplyZigZagOp(&list, 10, static_cast<double>(kShapeVertexBudget - 3), false), std::length_error);
  ApplyZigZagOp(&list, 10, static_cast<double>(kShapeVertexBudget - 4), false);
  EXPECT_EQ(list[0].vertices.size(), kShapeVertexBudget - 2);
}

TEST(ZigZag, ExcludeIsResolvedWhateverTheSize) {
  for (double size : {0.0, 0.009, std::nan("")})
    ExpectExcludeResolvedFirst([size](std::vector<OpPath>* p) { ApplyZigZagOp(p, size, 1, false); });
}

TEST(CubicTangentAt, ChordAroundTheParameter) {
  struct Case {
    const char* name;
    Vec2 p0, p1, p2, p3;
    double t;
    Vec2 expected;
  };
  const double s = 1 / std::sqrt(2.0);
  const Case cases[] = {
      {"straight", {0, 0}, {0, 0}, {10, 0}, {10, 0}, 0.5, {1, 0}},
      {"start of a vertical", {0, 0}, {0, 0}, {0, 10}, {0, 10}, 0, {0, 1}},
      {"end of a vertical", {0, 0}, {0, 0}, {0, -10}, {0, -10}, 1, {0, -1}},
      {"diagonal", {0, 0}, {0, 0}, {5, 5}, {5, 5}, 0.3, {s, s}},
      // Symmetric about the line x + y = 10: the chord around t = 1/2 runs along (1, 1).
      {"middle of a symmetric curve", {0, 0}, {0, 5}, {5, 10}, {10, 10}, 0.5, {s, s}},
      // At t = 0 the chord runs from B(0) to B(0.01) = (0.001495, 0.149995).
      {"curve start", {0, 0}, {0, 5}, {5, 10}, {10, 10}, 0, {0.001495 / 0.15000245, 0.149995 / 0.15000245}},
      {"one spot", {3, 3}, {3, 3}, {3, 3}, {3, 3}, 0.5, {1, 0}},
      // A chord of 0.02 × 0.002 = 4e-5 px, below 1e-4: the direction falls back to x.
      {"too short to tell", {0, 0}, {0, 0}, {0, 0.002}, {0, 0.002}, 0.5, {1, 0}},
  };
  for (const Case& c : cases) {
    const Vec2 d = CubicTangentAt(c.p0, c.p1, c.p2, c.p3, c.t);
    EXPECT_NEAR(d.x, c.expected.x, 1e-6) << c.name;
    EXPECT_NEAR(d.y, c.expected.y, 1e-6) << c.name;
  }
}

// Searching on from where the last search stopped finds exactly what a fresh search from
// the start finds, for targets asked in increasing order.
TEST(CubicParameterAtLength, SearchFromTheLastStopMatchesAFreshSearch) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-500, 500);
  std::uniform_int_distribution<int> count(1, 600);
  for (int trial = 0; trial < 300; ++trial) {
    const Vec2 p0{coord(rng), coord(rng)}, p1{coord(rng), coord(rng)}, p2{coord(rng), coord(rng)};
    const Vec2 p3 = trial % 10 == 0 ? p0 : Vec2{coord(rng), coord(rng)};  // some loops
    CubicArcTable table;
    BuildCubicArcTable(p0, p1, p2, p3, &table);
    const int cnt = count(rng);
    int kept = 1;
    for (int k = 1; k <= cnt; ++k) {
      const double j = static_cast<double>(k) / (cnt + 1);
      int fresh = 1;
      const double plain = CubicParameterAtLength(table, j * table.length[256], j, &fresh);
      const double onward = CubicParameterAtLength(table, j * table.length[256], j, &kept);
      ASSERT_EQ(plain, onward) << trial << " " << k;
      ASSERT_EQ(fresh, kept);
    }
  }
  // A table whose entries all lie below the target (it cannot be reached): the fallback.
  CubicArcTable flat{};
  int q = 1;
  EXPECT_EQ(CubicParameterAtLength(flat, 1.0, 0.25, &q), 0.25);
}
