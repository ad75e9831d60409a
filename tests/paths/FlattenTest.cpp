/*
 * Checks the Bézier flattener, the 2D affine helpers and path copies on small hand-built inputs.
 * For FlattenBezierSegment it covers the straight-or-curved choice by handle offset and the edge
 * count, which is half the control polygon kept between 16 and 256 edges. It also covers
 * non-finite handles, points on the cubic, the offset subtracted with joints shared bit for bit,
 * and reuse of a segment's storage. Affine2Invert is checked for its singular window and ordinary
 * inverses, Affine2FromMatrix4 for which entries it reads, and FetchedPath for deep copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paths/PathBuilders.h"
#include "paths/Flatten.h"

namespace {

// A curve whose control polygon has exactly the given length: the start handle points
// `length` px along x and the end handle sits on the end vertex.
FlatSegment CurveOfLength(double length) {
  FlatSegment s;
  FlattenBezierSegment(PF_PathVertex{0, 0, 0, 0, length, 0}, PF_PathVertex{length, 0, length, 0, length, 0}, 0, 0, &s);
  return s;
}

TEST(FlattenBezierSegment, HandlesInsideTheStraightWindowGiveTwoPoints) {
  FlatSegment s;
  // Each handle sits 9e-5 px off its vertex on both axes, under the 1e-4 of the next test, so the
  // segment stays straight: just its end vertices, with the box spanning them.
  FlattenBezierSegment(PF_PathVertex{10, 20, 0, 0, 10.00009, 19.99991},
                       PF_PathVertex{500, 40, 499.99991, 40.00009, 0, 0}, 0, 0, &s);
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.points[0].x, 10.0);
  EXPECT_EQ(s.points[0].y, 20.0);
  EXPECT_EQ(s.points[1].x, 500.0);
  EXPECT_EQ(s.points[1].y, 40.0);
  EXPECT_EQ(s.loX, 10.0);
  EXPECT_EQ(s.hiX, 500.0);
  EXPECT_EQ(s.loY, 20.0);
  EXPECT_EQ(s.hiY, 40.0);
}

TEST(FlattenBezierSegment, CoincidentStraightVerticesGiveOneZeroLengthEdge) {
  FlatSegment s;
  // Even when both ends coincide, a straight segment keeps two points and not one, and its box
  // collapses to that point.
  FlattenBezierSegment(Corner(7, 8), Corner(7, 8), 0, 0, &s);
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.loX, 7.0);
  EXPECT_EQ(s.hiX, 7.0);
  EXPECT_EQ(s.loY, 8.0);
  EXPECT_EQ(s.hiY, 8.0);
}

TEST(FlattenBezierSegment, HandleExactlyAtTheThresholdMakesTheSegmentCurved) {
  struct Case {
    PF_PathVertex start, end;
  };
  // Each case moves one handle exactly 1e-4 along one axis; in the last two the segment runs from
  // (20, 0) back to the origin and the moved handle is the end vertex's in handle.
  const Case cases[] = {
      {PF_PathVertex{0, 0, 0, 0, 1e-4, 0}, Corner(20, 0)},   // start handle, x
      {PF_PathVertex{0, 0, 0, 0, 0, 1e-4}, Corner(20, 0)},   // start handle, y
      {Corner(20, 0), PF_PathVertex{0, 0, 1e-4, 0, 0, 0}},   // end handle, x
      {Corner(20, 0), PF_PathVertex{0, 0, 0, -1e-4, 0, 0}},  // end handle, y
  };
  for (const Case& c : cases) {
    FlatSegment s;
    FlattenBezierSegment(c.start, c.end, 0, 0, &s);
    // Vertices 20 px apart: the control polygon is about 20 px, so 16 edges.
    EXPECT_EQ(s.points.size(), 17u);
  }
}

TEST(FlattenBezierSegment, EdgeCountFollowsHalfTheControlPolygonWithinBounds) {
  struct Case {
    double length;
    size_t points;
  };
  // Half the polygon length, rounded down and clamped to 16..256, gives the edge count: 33.9 gives
  // 16 edges (17 points), 34 gives 17, 511 gives 255, and 512 or more give 256 edges (257 points).
  const Case cases[] = {
      {0.001, 17}, {20, 17},   {32, 17},   {33.9, 17},    {34, 18},     {100, 51},
      {511, 256},  {512, 257}, {513, 257}, {100000, 257}, {1e300, 257},
  };
  for (const Case& c : cases) {
    const FlatSegment s = CurveOfLength(c.length);
    EXPECT_EQ(s.points.size(), c.points) << "length " << c.length;
  }
}

TEST(FlattenBezierSegment, HandlesThatAreNotNumbersTakeTheBoundsWithoutFailing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double handle;
    size_t points;
  };
  // A NaN length lands on the lower bound of 16 edges, an infinite one on the upper bound of 256,
  // and the end points still come straight from the vertices.
  const Case cases[] = {{nan, 17}, {inf, 257}, {-inf, 257}};
  for (const Case& c : cases) {
    FlatSegment s;
    FlattenBezierSegment(PF_PathVertex{1, 2, 0, 0, c.handle, 2}, Corner(30, 2), 0, 0, &s);
    ASSERT_EQ(s.points.size(), c.points);
    EXPECT_EQ(s.points.front().x, 1.0);
    EXPECT_EQ(s.points.back().x, 30.0);
  }
}

TEST(FlattenBezierSegment, InteriorPointsLieOnTheCubic) {
  // Symmetric arch: polygon length 300 gives 150 edges; t = 1/2 is point 75 at
  // (0.375·100 + 0.125·100, 0.375·100 + 0.375·100) = (50, 75), which is also the top of the box.
  FlatSegment s;
  FlattenBezierSegment(PF_PathVertex{0, 0, 0, 0, 0, 100}, PF_PathVertex{100, 0, 100, 100, 0, 0}, 0, 0, &s);
  ASSERT_EQ(s.points.size(), 151u);
  EXPECT_DOUBLE_EQ(s.points[75].x, 50.0);
  EXPECT_DOUBLE_EQ(s.points[75].y, 75.0);
  // The box is taken from the flattened points, so its top is the curve's 75 and not the handles'
  // 100.
  EXPECT_EQ(s.loX, 0.0);
  EXPECT_EQ(s.hiX, 100.0);
  EXPECT_EQ(s.loY, 0.0);
  EXPECT_DOUBLE_EQ(s.hiY, 75.0);
}

TEST(FlattenBezierSegment, OffsetIsSubtractedAndJointsAreSharedBitForBit) {
  const double ox = 0.3, oy = -7.1;
  const PF_PathVertex v[] = {
      PF_PathVertex{0.1, 0.7, 0, 0, 40.3, -12.9},
      PF_PathVertex{-0.0, 33.3, -20.7, 10.1, 17.9, 60.2},
      PF_PathVertex{91.11, 5.55, 80.2, 0.3, 0.0, 0.0},
  };
  FlatSegment first, second;
  FlattenBezierSegment(v[0], v[1], ox, oy, &first);
  FlattenBezierSegment(v[1], v[2], ox, oy, &second);
  // Compared by bits, not by value: the next segment's first point must be the very same double as
  // this one's last, so consecutive segments meet without a gap.
  EXPECT_TRUE(SameBits(first.points.front().x, v[0].x - ox));
  EXPECT_TRUE(SameBits(first.points.front().y, v[0].y - oy));
  EXPECT_TRUE(SameBits(first.points.back().x, v[1].x - ox));
  EXPECT_TRUE(SameBits(first.points.back().y, v[1].y - oy));
  EXPECT_TRUE(SameBits(second.points.front().x, first.points.back().x));
  EXPECT_TRUE(SameBits(second.points.front().y, first.points.back().y));
  EXPECT_TRUE(SameBits(second.points.back().x, v[2].x - ox));

  // A vertex at -0 with no offset keeps its sign on both sides of the joint.
  FlattenBezierSegment(v[0], v[1], 0, 0, &first);
  FlattenBezierSegment(v[1], v[2], 0, 0, &second);
  EXPECT_TRUE(std::signbit(first.points.back().x));
  EXPECT_TRUE(std::signbit(second.points.front().x));
}

TEST(FlattenBezierSegment, ReusedSegmentKeepsItsStorageAndForgetsOldPoints) {
  FlatSegment s;
  // 300 stale points far outside the new box, so any that survived would show in the size or the
  // box.
  s.points.assign(300, Vec2{-1000, 5000});
  const Vec2* storage = s.points.data();
  const size_t capacity = s.points.capacity();

  // The polygon (0,0)-(10,10)-(20,0) is about 28.3 px, half of it 14.1, so the lower bound of 16
  // edges applies, and 17 points fit in the held 300. The curve peaks below its handle, so hiY
  // stays under 10.
  FlattenBezierSegment(PF_PathVertex{0, 0, 0, 0, 10, 10}, Corner(20, 0), 0, 0, &s);
  ASSERT_EQ(s.points.size(), 17u);
  EXPECT_EQ(s.points.data(), storage);
  EXPECT_EQ(s.points.capacity(), capacity);
  EXPECT_EQ(s.loX, 0.0);
  EXPECT_EQ(s.hiX, 20.0);
  EXPECT_EQ(s.loY, 0.0);
  EXPECT_LT(s.hiY, 10.0);

  // After a curved call, the straight segment's box is computed afresh and not widened from the
  // old one.
  FlattenBezierSegment(Corner(3, 4), Corner(5, 6), 0, 0, &s);
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.points.data(), storage);
  EXPECT_EQ(s.loX, 3.0);
  EXPECT_EQ(s.hiY, 6.0);
}

TEST(FlattenBezierSegment, TooSmallStorageIsReplacedByExactlyTheNeededSize) {
  struct Case {
    size_t heldCapacity;
    double length;
    size_t expectedCapacity;
  };
  // Capacity afterwards is the held one when that suffices, otherwise exactly the point count: 100
  // px gives 50 edges, 51 points.
  const Case cases[] = {
      {0, 20, 17},    // fresh segment
      {10, 100, 51},  // too small
      {51, 100, 51},  // exactly enough: kept
      {200, 100000, 257},
  };
  for (const Case& c : cases) {
    FlatSegment s;
    s.points.reserve(c.heldCapacity);
    FlattenBezierSegment(PF_PathVertex{0, 0, 0, 0, c.length, 0}, PF_PathVertex{c.length, 0, c.length, 0, 0, 0}, 0, 0,
                         &s);
    EXPECT_EQ(s.points.capacity(), c.expectedCapacity) << "held " << c.heldCapacity << " length " << c.length;
  }
}

TEST(Affine2Invert, NearSingularGivesIdentity) {
  // Determinants 1e-13, -1e-13 and 0 (1·4 − 2·2 for the rank-one map) all fall below 1e-12 in
  // magnitude, and each gives the identity with no translation.
  const Affine2 cases[] = {
      {1e-13, 0, 0, 1, 5, 6},
      {-1e-13, 0, 0, 1, 5, 6},
      {1, 2, 2, 4, 5, 6},  // rank one
      {0, 0, 0, 0, 0, 0},
  };
  for (const Affine2& m : cases) {
    const Affine2 r = Affine2Invert(m);
    EXPECT_EQ(r.a, 1.0);
    EXPECT_EQ(r.b, 0.0);
    EXPECT_EQ(r.c, 0.0);
    EXPECT_EQ(r.d, 1.0);
    EXPECT_EQ(r.tx, 0.0);
    EXPECT_EQ(r.ty, 0.0);
  }
}

TEST(Affine2Invert, OrdinaryMapsInvert) {
  // Scale 2 and translation (10, 20): scale 1/2 and translation (-5, -10).
  Affine2 r = Affine2Invert(Affine2{2, 0, 0, 2, 10, 20});
  EXPECT_EQ(r.a, 0.5);
  EXPECT_EQ(r.b, 0.0);
  EXPECT_EQ(r.c, 0.0);
  EXPECT_EQ(r.d, 0.5);
  EXPECT_EQ(r.tx, -5.0);
  EXPECT_EQ(r.ty, -10.0);

  // x' = x + 2y + 3, y' = y + 4 solves to x = x' - 2y' + 5, y = y' - 4.
  r = Affine2Invert(Affine2{1, 0, 2, 1, 3, 4});
  EXPECT_EQ(r.a, 1.0);
  EXPECT_EQ(r.b, 0.0);
  EXPECT_EQ(r.c, -2.0);
  EXPECT_EQ(r.d, 1.0);
  EXPECT_EQ(r.tx, 5.0);
  EXPECT_EQ(r.ty, -4.0);

  // A small but regular determinant still inverts.
  r = Affine2Invert(Affine2{1e-11, 0, 0, 1, 0, 0});
  EXPECT_DOUBLE_EQ(r.a, 1e11);
  // The singular window is open: a determinant of exactly 1e-12 still inverts.
  r = Affine2Invert(Affine2{1e-12, 0, 0, 1, 0, 0});
  EXPECT_DOUBLE_EQ(r.a, 1e12);

  // Rotation and shear: the inverse undoes the map on a point.
  const Affine2 m{0.6, 0.8, -1.6, 1.2, 7, -3};
  const Vec2 p = Affine2Apply(m, 11, -4);
  const Vec2 back = Affine2Apply(Affine2Invert(m), p.x, p.y);
  EXPECT_NEAR(back.x, 11.0, 1e-12);
  EXPECT_NEAR(back.y, -4.0, 1e-12);
}

TEST(Affine2FromMatrix4, ReadsOnlyThe2DPart) {
  A_Matrix4 m;
  // Every entry starts as NaN, so reading any entry beyond the six set below would turn a field
  // NaN and fail its check.
  for (auto& row : m.mat) {
    for (double& v : row) v = std::numeric_limits<double>::quiet_NaN();
  }
  m.mat[0][0] = 1;
  m.mat[0][1] = 2;
  m.mat[1][0] = 3;
  m.mat[1][1] = 4;
  m.mat[3][0] = 5;
  m.mat[3][1] = 6;
  const Affine2 a = Affine2FromMatrix4(m);
  EXPECT_EQ(a.a, 1.0);
  EXPECT_EQ(a.b, 2.0);
  EXPECT_EQ(a.c, 3.0);
  EXPECT_EQ(a.d, 4.0);
  EXPECT_EQ(a.tx, 5.0);
  EXPECT_EQ(a.ty, 6.0);
}

TEST(FetchedPath, CopiesOwnTheirSegmentsAndPoints) {
  // With open left at 0, three points make three segments; changing and shortening the copy must
  // leave the original untouched, so the copy holds its own vectors.
  FetchedPath original = Polyline({{0, 0}, {10, 0}, {10, 10}}, true);
  FetchedPath copy = original;
  copy.segments[0].points[0].x = 99;
  copy.segments.pop_back();
  EXPECT_EQ(original.segments.size(), 3u);
  EXPECT_EQ(original.segments[0].points[0].x, 0.0);
  EXPECT_EQ(original.open, 0);
}

}  // namespace
