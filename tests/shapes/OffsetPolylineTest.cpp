#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OffsetGeometry.h"
#include "shapes/OffsetPolyline.h"

namespace offset_test {
namespace {

std::vector<PF_PathVertex> Offset(const OpPath& path, double d, int join, double limit, bool backtrack) {
  std::vector<PF_PathVertex> out;
  OffsetPolyline(path, d, join, limit, &out, backtrack);
  return out;
}

// Below 1e-4 the polyline is copied as it is, handles included, whatever the join.
TEST(OffsetPolyline, TinyDistanceCopiesTheVertices) {
  OpPath p = Square();
  p.vertices[1].tan_out_x = 130;  // a handle that a real offset would drop
  for (double d : {0.0, 9.9e-5, -9.9e-5}) {
    for (bool backtrack : {true, false}) {
      const std::vector<PF_PathVertex> out = Offset(p, d, 2, 4, backtrack);
      ASSERT_EQ(out.size(), p.vertices.size());
      for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameVertex(out[i], p.vertices[i]));
    }
  }
  EXPECT_EQ(Offset(p, 1e-4, 1, 4, true).size(), 12u);  // 1e-4 itself offsets
}

// Shifts, joins and their point counts on small hand-computed paths; the normal (e.y, -e.x)/L
// points to the left of travel on screen, so up for a path running right.
struct PolylineCase {
  const char* name;
  OpPath path;
  double distance;
  int join;
  double limit;
  std::vector<Pt> expected;
};

TEST(OffsetPolyline, HandComputedPaths) {
  const OpPath square = Square();
  const std::vector<PolylineCase> cases = {
      {"all segments degenerate", MakePath({{5, 5}, {5, 5}, {5, 5 + 1e-10}}, true), 10, 1, 4, {}},
      {"two-vertex open path", MakePath({{0, 0}, {10, 0}}, false), 5, 1, 4, {{0, -5}, {10, -5}}},
      {"straight joint doubles its point", MakePath({{0, 0}, {10, 0}, {20, 0}}, false), 5, 1, 4,
       {{0, -5}, {10, -5}, {10, -5}, {20, -5}}},
      // A hairpin turns by pi: no miter, arc or bevel point, for every join.
      {"hairpin, miter", MakePath({{0, 0}, {10, 0}, {0, 0}}, false), 5, 1, 100, {{0, -5}, {10, -5}, {10, 5}, {0, 5}}},
      {"hairpin, round", MakePath({{0, 0}, {10, 0}, {0, 0}}, false), 5, 2, 4, {{0, -5}, {10, -5}, {10, 5}, {0, 5}}},
      // The clockwise square grown by 10: three points per corner, the miter corner between.
      {"square, miter limit 4", square, 10, 1, 4,
       {{100, -10}, {110, -10}, {110, 0}, {110, 100}, {110, 110}, {100, 110},
        {0, 110}, {-10, 110}, {-10, 100}, {-10, 0}, {-10, -10}, {0, -10}}},
      // sqrt(2) ~ 1.41421 exceeds 1.4: the corner is beveled.
      {"square, miter limit 1.4", square, 10, 1, 1.4,
       {{100, -10}, {110, 0}, {110, 100}, {100, 110}, {0, 110}, {-10, 100}, {-10, 0}, {0, -10}}},
      {"square, bevel", square, 10, 0, 4,
       {{100, -10}, {110, 0}, {110, 100}, {100, 110}, {0, 110}, {-10, 100}, {-10, 0}, {0, -10}}},
      // Shrinking: every corner is an inner one, J where the shifted sides cross.
      {"square shrunk, inner corners", square, -10, 1, 4, {{90, 10}, {90, 90}, {10, 90}, {10, 10}}},
  };
  for (const PolylineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoints(Offset(c.path, c.distance, c.join, c.limit, true), c.expected);
  }
}

// Round joins: k = (int)(|a| * |d| / 2) points about every 2 px; a quarter turn at d = 10 gives
// k = 7 (6 arc points), at d = 1 k = 0 becomes 1 (none). Arc points lie on the circle of
// radius |d| around the corner, turning from the incoming to the outgoing side.
TEST(OffsetPolyline, RoundJoinArcPoints) {
  struct Case {
    double d;
    size_t perCorner;
  };
  for (const Case& c : {Case{10, 8}, Case{1, 2}, Case{40, 2 + 30}, Case{200, 2 + 63}}) {
    SCOPED_TRACE(c.d);
    const std::vector<PF_PathVertex> out = Offset(Square(), c.d, 2, 4, true);
    ASSERT_EQ(out.size(), 4 * c.perCorner);
    // The first corner is (100, 0): its side points, then the arc between them.
    EXPECT_NEAR(out[0].x, 100, 1e-9);
    EXPECT_NEAR(out[0].y, -c.d, 1e-9);
    double lastAngle = -M_PI / 2;
    for (size_t i = 1; i + 1 < c.perCorner; ++i) {
      const double dx = out[i].x - 100, dy = out[i].y;
      EXPECT_NEAR(std::hypot(dx, dy), c.d, 1e-9);
      const double angle = std::atan2(dy, dx);
      EXPECT_GT(angle, lastAngle);
      EXPECT_LT(angle, 0.0);
      lastAngle = angle;
    }
    EXPECT_NEAR(out[c.perCorner - 1].x, 100 + c.d, 1e-9);
    EXPECT_NEAR(out[c.perCorner - 1].y, 0, 1e-9);
  }
}

// A nearly straight joint (turn of at most 0.02) also yields its two side points.
TEST(OffsetPolyline, NearlyStraightJointKeepsBothSidePoints) {
  for (double rise : {0.1, 0.19}) {  // turns of about 0.01 and 0.019
    const std::vector<PF_PathVertex> out = Offset(MakePath({{0, 0}, {10, 0}, {20, rise}}, false), -5, 1, 4, true);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[1].x, 10, 1e-12);
    EXPECT_NEAR(out[1].y, 5, 1e-12);
    EXPECT_NEAR(std::hypot(out[2].x - 10, out[2].y - 5), 5 * std::sqrt(2 - 2 / std::sqrt(1 + rise * rise / 100)),
                1e-9);
  }
  // A turn of 0.03 towards the offset is an inner corner: one point J.
  EXPECT_EQ(Offset(MakePath({{0, 0}, {10, 0}, {20, 0.3}}, false), -5, 1, 4, true).size(), 3u);
}

// A 40 x 40 square with a vertex every 10 px shrunk by 15: the sides' shifted copies overlap
// near each corner. Backtracking drops the incoming points past J and withholds the outgoing
// ones before it; the ring's start is trimmed against the last corner. Without backtracking
// every shifted point stays and J is put between them.
TEST(OffsetPolyline, InnerCornersWithAndWithoutBacktracking) {
  std::vector<Pt> pts;
  for (int i = 0; i < 4; ++i) pts.push_back({10.0 * i, 0});
  for (int i = 0; i < 4; ++i) pts.push_back({40, 10.0 * i});
  for (int i = 0; i < 4; ++i) pts.push_back({40 - 10.0 * i, 40});
  for (int i = 0; i < 4; ++i) pts.push_back({0, 40 - 10.0 * i});
  const OpPath path = MakePath(pts, true);
  ExpectPoints(Offset(path, -15, 1, 4, true),
               {{20, 15}, {20, 15}, {25, 15}, {25, 20}, {25, 20}, {25, 25},
                {20, 25}, {20, 25}, {15, 25}, {15, 20}, {15, 20}, {15, 15}});
  std::vector<Pt> plain;
  const Pt side[4][3] = {{{10, 15}, {20, 15}, {30, 15}}, {{25, 10}, {25, 20}, {25, 30}},
                         {{30, 25}, {20, 25}, {10, 25}}, {{15, 30}, {15, 20}, {15, 10}}};
  const Pt corner[4] = {{25, 15}, {25, 25}, {15, 25}, {15, 15}};
  for (int s = 0; s < 4; ++s) {
    for (const Pt& p : side[s]) {
      plain.push_back(p);
      plain.push_back(p);
    }
    plain.push_back(corner[s]);
  }
  ExpectPoints(Offset(path, -15, 1, 4, false), plain);
}

// The skip withholds points strictly behind the cut (v < -1e-9) and disarms on the first
// point on or past it.
TEST(EmitOffsetPoint, CutLineTolerance) {
  struct Case {
    double v;
    bool appended;
  };
  for (const Case& c : {Case{0.0, true}, Case{-1e-10, true}, Case{-2e-9, false}, Case{3.0, true},
                        Case{std::nan(""), false}}) {
    SCOPED_TRACE(c.v);
    std::vector<PF_PathVertex> out;
    TrimSkip skip{1, 5, 7, 0, 1};  // J = (5, 7), cut running down the screen
    EmitOffsetPoint(&out, &skip, 2, 7 + c.v);
    EXPECT_EQ(out.size(), c.appended ? 1u : 0u);
    EXPECT_EQ(skip.active, c.appended ? 0 : 1);
    if (!c.appended) {  // still armed: the next point behind is withheld, the next past is kept
      EmitOffsetPoint(&out, &skip, 2, 6);
      EXPECT_EQ(out.size(), 0u);
      EmitOffsetPoint(&out, &skip, 2, 8);
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(skip.active, 0);
    }
    EmitOffsetPoint(&out, &skip, 0, -100);  // disarmed: anything goes
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().y, -100);
  }
}

// m = (int)(r * pi / 2), limited to 2..64; m - 1 points.
TEST(AppendCapArc, PointCounts) {
  struct Case {
    double r;
    size_t points;
  };
  for (const Case& c : {Case{1, 1}, Case{10, 14}, Case{50, 63}, Case{9.99e-5, 0}, Case{1e12, 63}}) {
    SCOPED_TRACE(c.r);
    std::vector<PF_PathVertex> out;
    AppendCapArc(3, 4, 3 + c.r, 4, 0, 1, &out);
    ASSERT_EQ(out.size(), c.points);
    for (const PF_PathVertex& p : out) EXPECT_NEAR(std::hypot(p.x - 3, p.y - 4), c.r, 1e-9 * (1 + c.r));
  }
}

// The half turn passes through the side the direction points to; a direction straight along
// the start radius (delta = 0) or exactly behind it at -pi turns the other way.
TEST(AppendCapArc, SweepDirection) {
  struct Case {
    const char* name;
    double dirX, dirY;
    double side;  // sign of y of the arc's points (start at angle 0 around the origin)
  };
  const std::vector<Case> cases = {
      {"+90 degrees", 0, 1, 1}, {"-90 degrees", 0, -1, -1}, {"delta = pi", -1, 0, 1},
      {"delta = -pi", -1, -0.0, -1}, {"delta = 0", 1, 0, -1}, {"+10 degrees", 0.98, 0.17, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PF_PathVertex> out;
    AppendCapArc(0, 0, 10, 0, c.dirX, c.dirY, &out);
    ASSERT_EQ(out.size(), 14u);
    for (const PF_PathVertex& p : out) EXPECT_GT(p.y * c.side, 0.0);
    EXPECT_LT(out.front().x, 10.0);  // turning away from the start
    EXPECT_LT(out.back().x, -9.0);   // ending next to the opposite point
  }
}

}  // namespace
}  // namespace offset_test
