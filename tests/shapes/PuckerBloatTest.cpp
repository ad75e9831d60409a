#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ReshapeTestPaths.h"

using namespace reshape_test;

namespace {

OpPath Puckered(OpPath p, double amount) {
  std::vector<OpPath> list = {p};
  ApplyPuckerBloatOp(&list, amount);
  EXPECT_EQ(list.size(), 1u);
  return list[0];
}

// The middle of the box of the vertex positions.
Point BoxCentre(const OpPath& p) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const PF_PathVertex& v : p.vertices) {
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  }
  return Point{(x0 + x1) / 2, (y0 + y1) / 2};
}

// Each corner P of the square (0, 0)-(100, 100) with its handles on it, pulled toward the
// centre C = (50, 50) by the fraction x, its handles pushed away: P + (C − P)·x, P + (P − C)·x.
std::vector<VertexAt> MovedSquare(double x) {
  std::vector<VertexAt> out;
  for (Point p : {Point{0, 0}, Point{100, 0}, Point{100, 100}, Point{0, 100}}) {
    const Point h{p.x + (p.x - 50) * x, p.y + (p.y - 50) * x};
    out.push_back(VertexAt{{p.x + (50 - p.x) * x, p.y + (50 - p.y) * x}, h, h});
  }
  return out;
}

}  // namespace

TEST(PuckerBloat, SquareAmountsAndThresholds) {
  struct Case {
    const char* name;
    double amount;
    std::vector<VertexAt> expected;  // empty: the square stays exactly as it was
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      // Halfway to the centre; handles half as far again outside the corner.
      {"amount 50", 50, {{{25, 25}, {-25, -25}, {-25, -25}}, {{75, 25}, {125, -25}, {125, -25}},
                          {{75, 75}, {125, 125}, {125, 125}}, {{25, 75}, {-25, 125}, {-25, 125}}}},
      // Vertices twice as far out, handles on the centre.
      {"amount -100", -100, {{{-50, -50}, {50, 50}, {50, 50}}, {{150, -50}, {50, 50}, {50, 50}},
                             {{150, 150}, {50, 50}, {50, 50}}, {{-50, 150}, {50, 50}, {50, 50}}}},
      // Vertices on the centre, handles twice as far out.
      {"amount 100", 100, {{{50, 50}, {-50, -50}, {-50, -50}}, {{50, 50}, {150, -50}, {150, -50}},
                           {{50, 50}, {150, 150}, {150, 150}}, {{50, 50}, {-50, 150}, {-50, 150}}}},
      {"amount 0.1", 0.1, MovedSquare(0.001)},
      {"amount 0.09", 0.09, {}},
      {"amount -0.09", -0.09, {}},
      {"NaN amount", std::nan(""), {}},
      {"infinite amount", inf, {}},
      {"negative infinite amount", -inf, {}},
  };
  for (const Case& c : cases) {
    const OpPath square = Square(0, 0, 100, 100);
    const OpPath out = Puckered(square, c.amount);
    if (c.expected.empty())
      EXPECT_TRUE(SamePath(out, square)) << c.name;
    else
      ExpectVertices(out, c.expected, 1e-12, c.name);
  }
}

// Members of a compound share the centre of their common box, wherever they sit in the
// list; other paths keep their own centre. An empty member adds nothing to the box.
TEST(PuckerBloat, CompoundMembersShareOneCentre) {
  std::vector<OpPath> list = {Square(0, 0, 100, 100), Square(500, 500, 510, 510), PathOf({}, 1),
                              Square(200, 0, 300, 100)};
  list[0].compoundMember = list[2].compoundMember = list[3].compoundMember = 1;
  ApplyPuckerBloatOp(&list, 100);  // every vertex onto its centre
  ASSERT_EQ(list.size(), 4u);
  ExpectPositions(list[0], {{150, 50}, {150, 50}, {150, 50}, {150, 50}}, 1e-12, "first member");
  ExpectPositions(list[1], {{505, 505}, {505, 505}, {505, 505}, {505, 505}}, 1e-12, "not a member");
  EXPECT_TRUE(list[2].vertices.empty());
  ExpectPositions(list[3], {{150, 50}, {150, 50}, {150, 50}, {150, 50}}, 1e-12, "second member");
  // Handles move away from the shared centre: 2H − C.
  EXPECT_EQ(list[0].vertices[0].tan_out_x, -150.0);
  EXPECT_EQ(list[3].vertices[1].tan_in_x, 450.0);

  // A single member without company still uses the box of the members: its own.
  std::vector<OpPath> alone = {Square(0, 0, 100, 100)};
  alone[0].compoundMember = 1;
  ApplyPuckerBloatOp(&alone, 100);
  ExpectPositions(alone[0], {{50, 50}, {50, 50}, {50, 50}, {50, 50}}, 1e-12, "alone");
}

// Samples only (a densified circle): fewer than 2 anchors, so every sample moves toward the
// centre and stays sharp.
TEST(PuckerBloat, PathOfSamplesOnlyMovesEverySample) {
  const OpPath ring = Densified(SmoothCircle(0, 0, 50));
  const OpPath out = Puckered(ring, 50);
  ASSERT_EQ(out.vertices.size(), ring.vertices.size());
  for (size_t i = 0; i < ring.vertices.size(); ++i) {
    const PF_PathVertex& v = out.vertices[i];
    EXPECT_NEAR(v.x, ring.vertices[i].x / 2, 1e-12) << i;
    EXPECT_NEAR(v.y, ring.vertices[i].y / 2, 1e-12) << i;
    EXPECT_TRUE(v.tan_in_x == v.x && v.tan_in_y == v.y && v.tan_out_x == v.x && v.tan_out_y == v.y) << i;
  }
}

// A densified square's sides are straight spans: they collapse to the 4 corners, exactly as
// the plain square is moved.
TEST(PuckerBloat, DensifiedSquareCollapsesToItsCorners) {
  for (double amount : {50.0, -100.0, 100.0}) {
    const OpPath out = Puckered(Densified(Square(0, 0, 100, 100)), amount);
    ExpectVertices(out, MovedSquare(amount / 100), 1e-12, "densified square");
    EXPECT_EQ(out.closed, 1);
  }
}

// An open polyline densified from a half circle: one span from end to end whose samples
// lie far from its chord, so every sample stays (moved toward the centre) and the end points
// get no handles.
TEST(PuckerBloat, CurvedSpanKeepsItsSamples) {
  const OpPath half = Densified(PathOf({Smooth(-50, 0, -50, 0, -50, -66.67), Smooth(50, 0, 50, -66.67, 50, 0)}, 0));
  const Point c = BoxCentre(half);
  const OpPath out = Puckered(half, 30);
  ASSERT_EQ(out.vertices.size(), half.vertices.size());
  for (size_t i = 0; i < half.vertices.size(); ++i) {
    const PF_PathVertex& v = out.vertices[i];
    const PF_PathVertex& p = half.vertices[i];
    EXPECT_NEAR(v.x, p.x + (c.x - p.x) * 0.3, 1e-12) << i;
    EXPECT_NEAR(v.y, p.y + (c.y - p.y) * 0.3, 1e-12) << i;
    EXPECT_TRUE(v.tan_in_x == v.x && v.tan_in_y == v.y && v.tan_out_x == v.x && v.tan_out_y == v.y) << i;
  }
}

// A closed D shape: a straight side, then a curve back. The straight span collapses into its
// corners' handles, the curved span keeps its samples, and each corner takes a handle only
// on the side of the straight span.
TEST(PuckerBloat, StraightAndCurvedSpansOfOnePath) {
  const OpPath d = Densified(PathOf({Smooth(0, 0, 0, 80, 0, 0), Smooth(100, 0, 100, 0, 100, 80)}, 1));
  std::vector<SampleKind> kinds;
  ClassifyPathSamples(d, &kinds);
  ASSERT_EQ(kinds[0], SampleKind::Corner);
  ASSERT_EQ(kinds[50], SampleKind::Corner);
  ASSERT_EQ(std::count(kinds.begin(), kinds.end(), SampleKind::Sample), static_cast<long>(d.vertices.size() - 2));

  const Point c = BoxCentre(d);
  EXPECT_NEAR(c.y, 30.0, 1e-12);  // the curve peaks at t = 1/2: (3·80 + 3·80) / 8 = 60
  const OpPath out = Puckered(d, 50);
  const size_t curved = d.vertices.size() - 51;  // samples after the second corner
  ASSERT_EQ(out.vertices.size(), 2 + curved);
  ExpectVertices(PathOf({out.vertices[0], out.vertices[1]}, 0),
                 {{{25, 15}, {25, 15}, {-25, -15}}, {{75, 15}, {125, -15}, {75, 15}}}, 1e-12, "corners");
  for (size_t k = 0; k < curved; ++k) {
    const PF_PathVertex& p = d.vertices[51 + k];
    EXPECT_NEAR(out.vertices[2 + k].x, p.x + (c.x - p.x) * 0.5, 1e-12) << k;
    EXPECT_NEAR(out.vertices[2 + k].y, p.y + (c.y - p.y) * 0.5, 1e-12) << k;
  }
}

TEST(PuckerBloat, ExcludeIsResolvedWhateverTheAmount) {
  for (double amount : {0.0, 0.09, std::nan("")})
    ExpectExcludeResolvedFirst([amount](std::vector<OpPath>* p) { ApplyPuckerBloatOp(p, amount); });
}

// A span is straight while no sample lies 0.75 px or more from its chord: a shallow arc of
// samples from (0, 0) to (100, 0) peaking at 0.7 px collapses into its end points, one
// peaking at 0.8 px keeps its samples.
TEST(PuckerBloat, StraightnessIsMeasuredFromTheChordInPixels) {
  struct Case {
    double peak;
    size_t vertices;
  };
  for (const Case& c : {Case{0.7, 2}, Case{0.8, 51}}) {
    std::vector<PF_PathVertex> v;
    for (int x = 0; x <= 100; x += 2) v.push_back(Sharp(x, c.peak * x * (100 - x) / 2500.0));
    const OpPath arc = PathOf(v, 0);
    std::vector<SampleKind> kinds;
    ClassifyPathSamples(arc, &kinds);
    ASSERT_EQ(std::count(kinds.begin(), kinds.end(), SampleKind::Sample), 49);
    const OpPath out = Puckered(arc, 20);
    EXPECT_EQ(out.vertices.size(), c.vertices) << c.peak;
  }
}
