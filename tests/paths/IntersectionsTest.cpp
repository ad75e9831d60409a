/*
 * Tests for FindAllIntersections, FindSelfIntersections and HitsIdentical on small paths built
 * with Polyline and FlattenBezierSegment. Hits are appended to the caller's vector, and anything
 * already in it is never changed. Path pairs are searched in list order. When the flag is true,
 * each path's own crossings follow, path by path. A crossing closer than 1.5 px to any earlier hit
 * is dropped, whether that hit came from the same pair, another pair or the list given in. Each
 * hit's angles are the directions of the two crossing edges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paths/Intersections.h"
#include "paths/PathBuilders.h"

namespace {

// Expected angles are checked with EXPECT_DOUBLE_EQ, which allows 4 ulps, so they must come out of
// the same atan2-style directions within rounding.
const double kPi = std::acos(-1.0);

// Checks the position only. Angles are checked separately where they matter.
void ExpectHitAt(const Hit& h, double x, double y) {
  EXPECT_DOUBLE_EQ(h.x, x);
  EXPECT_DOUBLE_EQ(h.y, y);
}

TEST(FindAllIntersections, NothingToSearchAppendsNothing) {
  // A hit placed in the list beforehand must survive every call below, compared bit for bit at the
  // end.
  std::vector<Hit> hits{{1, 2, 3, 4}};
  FindAllIntersections({}, true, &hits);
  // With the flag false, a lone path has no pairs and its own crossing at (5, 5) is not searched.
  FindAllIntersections({Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false)}, false, &hits);
  FindAllIntersections({FetchedPath{}, FetchedPath{}}, true, &hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_TRUE(SameHitBits(hits[0], Hit{1, 2, 3, 4}));
  // A null output list is accepted even when the two lines really cross at (5, 0).
  FindAllIntersections({Polyline({{0, 0}, {10, 0}}, false), Polyline({{5, -5}, {5, 5}}, false)}, true, nullptr);
}

// Pairs in list order; within a pair, segment of the earlier path, then segment of the later
// one, so B's second segment can report before its first.
TEST(FindAllIntersections, HitsComeInPairSegmentAndEdgeOrder) {
  const FetchedPath a = Polyline({{0, 0}, {100, 0}, {100, 100}}, false);
  const FetchedPath b = Polyline({{120, 50}, {50, 50}, {50, -20}}, false);
  const FetchedPath c = Polyline({{80, -10}, {80, 60}}, false);
  std::vector<Hit> hits;
  FindAllIntersections({a, b, c}, false, &hits);
  ASSERT_EQ(hits.size(), 4u);
  // a's first edge runs along +x (angle 0), and b's second edge runs down from (50, 50), giving an
  // angle of -pi/2.
  ExpectHitAt(hits[0], 50, 0);  // a seg 0 x b seg 1
  EXPECT_DOUBLE_EQ(hits[0].angleA, 0.0);
  EXPECT_DOUBLE_EQ(hits[0].angleB, -kPi / 2);
  ExpectHitAt(hits[1], 100, 50);  // a seg 1 x b seg 0
  EXPECT_DOUBLE_EQ(hits[1].angleA, kPi / 2);
  EXPECT_DOUBLE_EQ(hits[1].angleB, kPi);
  ExpectHitAt(hits[2], 80, 0);   // pair (a, c)
  ExpectHitAt(hits[3], 80, 50);  // pair (b, c)
  // In pair (b, c), b is edge A. b's first edge runs from x = 120 toward 50, so its angle is pi.
  EXPECT_DOUBLE_EQ(hits[3].angleA, kPi);
  EXPECT_DOUBLE_EQ(hits[3].angleB, kPi / 2);
}

// All four edge pairs meet at (10, 10). The later three lie at distance 0 from the first one, so
// they are dropped.
TEST(FindAllIntersections, CrossingAtAVertexOfBothPathsIsOneHitFromTheFirstEdgePair) {
  const FetchedPath a = Polyline({{0, 0}, {10, 10}, {20, 20}}, false);
  const FetchedPath b = Polyline({{0, 20}, {10, 10}, {20, 0}}, false);
  std::vector<Hit> hits;
  FindAllIntersections({a, b}, false, &hits);
  ASSERT_EQ(hits.size(), 1u);
  ExpectHitAt(hits[0], 10, 10);
  EXPECT_DOUBLE_EQ(hits[0].angleA, kPi / 4);
  // b's first edge runs from (0, 20) to (10, 10), so its direction (10, -10) gives -pi/4.
  EXPECT_DOUBLE_EQ(hits[0].angleB, -kPi / 4);
}

TEST(FindAllIntersections, TouchingEndPointsCross) {
  struct Case {
    FetchedPath a, b;
    Vec2 at;
  };
  // An edge that merely touches another at an end point counts as a crossing in all three cases.
  const Case cases[] = {
      {Polyline({{0, 0}, {10, 0}}, false), Polyline({{10, 0}, {10, 10}}, false), {10, 0}},  // end meets start
      {Polyline({{0, 0}, {10, 0}}, false), Polyline({{5, 10}, {5, 0}}, false), {5, 0}},     // end on an edge
      {Polyline({{3, 7}, {3, 0}}, false), Polyline({{0, 7}, {3, 7}}, false), {3, 7}},       // start meets end
  };
  for (const Case& c : cases) {
    std::vector<Hit> hits;
    FindAllIntersections({c.a, c.b}, false, &hits);
    ASSERT_EQ(hits.size(), 1u);
    ExpectHitAt(hits[0], c.at.x, c.at.y);
  }
}

// The collinear end-sharing case gives no hit, whereas the end-meets-start case above, with a
// turn, gives one.
TEST(FindAllIntersections, ParallelAndCollinearEdgesNeverCross) {
  const FetchedPath base = Polyline({{0, 0}, {10, 0}}, false);
  const FetchedPath others[] = {
      Polyline({{5, 0}, {15, 0}}, false),   // overlapping
      Polyline({{-5, 0}, {20, 0}}, false),  // containing
      Polyline({{10, 0}, {20, 0}}, false),  // collinear, sharing an end point
      Polyline({{0, 1}, {10, 1}}, false),   // parallel
  };
  for (const FetchedPath& other : others) {
    std::vector<Hit> hits;
    FindAllIntersections({base, other}, false, &hits);
    EXPECT_TRUE(hits.empty());
  }
}

TEST(FindAllIntersections, CrossingsCloserThanOneAndAHalfPixelsKeepTheFirst) {
  struct Case {
    double secondX;
    size_t hits;
  };
  // The second crossing sits 1.4 px from the first and is dropped. At 1.5 px it is kept, so the
  // limit is strictly less than 1.5.
  const Case cases[] = {{11.4, 1}, {11.5, 2}};
  const FetchedPath line = Polyline({{0, 0}, {100, 0}}, false);
  for (const Case& c : cases) {
    // One path crossing the line twice.
    const FetchedPath zig = Polyline({{10, -10}, {10, 10}, {c.secondX, 10}, {c.secondX, -10}}, false);
    std::vector<Hit> hits;
    FindAllIntersections({line, zig}, false, &hits);
    ASSERT_EQ(hits.size(), c.hits) << c.secondX;
    ExpectHitAt(hits[0], 10, 0);
    // The kept hit comes from zig's first edge, which goes upward (pi/2), not from its second
    // crossing.
    EXPECT_DOUBLE_EQ(hits[0].angleB, kPi / 2);
  }
}

TEST(FindAllIntersections, DuplicateRuleSpansPathPairs) {
  const FetchedPath line = Polyline({{0, 0}, {100, 0}}, false);
  const FetchedPath first = Polyline({{10, -10}, {10, 10}}, false);
  const FetchedPath near = Polyline({{11, 10}, {11, -10}}, false);
  const FetchedPath far = Polyline({{12, 10}, {12, -10}}, false);
  std::vector<Hit> hits;
  // The vertical paths are parallel to one another, so only crossings with the line occur. The one
  // at x = 11 lies 1 px from the hit of pair (line, first) and is dropped, while x = 12 lies 2 px
  // away and is kept.
  FindAllIntersections({line, first, near, far}, false, &hits);
  ASSERT_EQ(hits.size(), 2u);
  ExpectHitAt(hits[0], 10, 0);
  ExpectHitAt(hits[1], 12, 0);
}

TEST(FindAllIntersections, HitsAlreadyInTheListSuppressNearbyCrossings) {
  const FetchedPath a = Polyline({{0, 0}, {20, 0}}, false);
  const FetchedPath b = Polyline({{10, -10}, {10, 10}}, false);
  for (size_t before : {1u, 500u}) {  // a short list is scanned, a long one indexed
    std::vector<Hit> hits;
    // Filler hits at y = -50, 3 px apart, are all far from (10, 0), so only the last entry can
    // suppress anything.
    for (size_t i = 0; i + 1 < before; ++i) hits.push_back(Hit{1000.0 + 3.0 * i, -50, 0, 0});
    // This hit lies about 0.71 px from the crossing at (10, 0), so the search adds nothing.
    hits.push_back(Hit{10.5, 0.5, 7, 8});
    const std::vector<Hit> original = hits;
    FindAllIntersections({a, b}, false, &hits);
    EXPECT_TRUE(HitsIdentical(hits, original));

    // Distance sqrt(0 + 1.5^2) = 1.5, which is not below the limit, so the crossing is appended
    // after the existing entries.
    hits.back() = Hit{10, 1.5, 7, 8};  // exactly 1.5 px away: no longer near
    FindAllIntersections({a, b}, false, &hits);
    ASSERT_EQ(hits.size(), before + 1);
    ExpectHitAt(hits.back(), 10, 0);
  }
}

TEST(FindAllIntersections, PairHitWinsOverSelfHitAtTheSamePlace) {
  // Figure eight crossing itself at (5, 5), and a line through the waist.
  const FetchedPath eight = Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
  const FetchedPath line = Polyline({{-5, 5}, {15, 5}}, false);
  std::vector<Hit> hits;
  // The line meets the eight's edges at (5, 5), (10, 5), (5, 5) and (0, 5). The second (5, 5) and
  // the eight's self crossing there both fall at distance 0 from the first, which leaves 3 hits.
  FindAllIntersections({eight, line}, true, &hits);
  ASSERT_EQ(hits.size(), 3u);
  ExpectHitAt(hits[0], 5, 5);
  EXPECT_DOUBLE_EQ(hits[0].angleA, kPi / 4);
  EXPECT_DOUBLE_EQ(hits[0].angleB, 0.0);
  ExpectHitAt(hits[1], 10, 5);
  ExpectHitAt(hits[2], 0, 5);
}

TEST(FindAllIntersections, SelfHitsFollowPairHitsPathByPath) {
  const FetchedPath eight = Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
  const FetchedPath shifted = Polyline({{100, 0}, {110, 10}, {110, 0}, {100, 10}}, true);
  const FetchedPath bar = Polyline({{-5, 50}, {120, 50}}, false);
  const FetchedPath post = Polyline({{50, 60}, {50, 40}}, false);
  std::vector<Hit> hits;
  // Only bar and post cross among the pairs, at (50, 50). That hit comes first, then each figure
  // eight's self hit in list order.
  FindAllIntersections({eight, shifted, bar, post}, true, &hits);
  ASSERT_EQ(hits.size(), 3u);
  ExpectHitAt(hits[0], 50, 50);
  ExpectHitAt(hits[1], 5, 5);
  ExpectHitAt(hits[2], 105, 5);
}

TEST(FindSelfIntersections, AdjacencyOfOpenAndClosedPaths) {
  struct Case {
    const char* name;
    std::vector<Vec2> pts;
    bool closed;
    size_t hits;
    Vec2 at;
  };
  // When the path is open, its first and last edges are not neighbours, so touching at the start
  // counts. Neighbouring edges that share a vertex never count, even when they fold back.
  const Case cases[] = {
      {"closed triangle", {{0, 0}, {10, 0}, {5, 10}}, true, 0, {}},
      {"open triangle ending on its start", {{0, 0}, {10, 0}, {5, 10}, {0, 0}}, false, 1, {0, 0}},
      {"open, last edge crosses first", {{0, 0}, {10, 0}, {10, 10}, {2, -10}}, false, 1, {6, 0}},
      {"closed figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, 1, {5, 5}},
      {"two edges", {{0, 0}, {10, 0}, {0, 0.5}}, false, 0, {}},
      {"neighbours folding back", {{0, 0}, {10, 0}, {0, 1}, {10, 2}}, false, 0, {}},
  };
  for (const Case& c : cases) {
    const FetchedPath path = Polyline(c.pts, c.closed);
    std::vector<Hit> hits;
    FindSelfIntersections(path.segments, path.open, &hits);
    ASSERT_EQ(hits.size(), c.hits) << c.name;
    if (c.hits == 1) ExpectHitAt(hits[0], c.at.x, c.at.y);
  }
}

TEST(FindSelfIntersections, EarlierEdgeInPathOrderIsEdgeA) {
  const FetchedPath eight = Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
  std::vector<Hit> hits;
  FindSelfIntersections(eight.segments, eight.open, &hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_DOUBLE_EQ(hits[0].angleA, kPi / 4);
  // Edge 0 runs to (10, 10) at pi/4, and edge 2 runs from (10, 0) to (0, 10), direction (-10, 10),
  // at 3pi/4.
  EXPECT_DOUBLE_EQ(hits[0].angleB, 3 * kPi / 4);
}

TEST(FindSelfIntersections, SingleCurvedLoopTreatsFirstAndLastEdgeAsAdjacentWhenClosed) {
  // A teardrop from (0, 0) back to (0, 0); its control polygon is about 29 px, so 16 edges
  // whose first and last meet at the start vertex and nowhere else.
  FlatSegment loop;
  // The vertex fields are x, y, tan_in, tan_out. The loop starts and ends at (0, 0), leaving along
  // (6, 6) and arriving from (-6, 6).
  FlattenBezierSegment(PF_PathVertex{0, 0, 0, 0, 6, 6}, PF_PathVertex{0, 0, -6, 6, 0, 0}, 0, 0, &loop);
  ASSERT_EQ(loop.points.size(), 17u);
  std::vector<Hit> closedHits, openHits;
  // An open value of 0 marks the path closed, so the first and last edges are neighbours and their
  // shared start is no crossing. With 1, they touch at (0, 0) and report once.
  FindSelfIntersections({loop}, 0, &closedHits);
  FindSelfIntersections({loop}, 1, &openHits);
  EXPECT_TRUE(closedHits.empty());
  ASSERT_EQ(openHits.size(), 1u);
  ExpectHitAt(openHits[0], 0, 0);
}

TEST(FindSelfIntersections, CrossingNearAnEarlierHitIsDropped) {
  const FetchedPath eight = Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
  // This hit is about 1.12 px from (5, 5). The self crossing is dropped, and angleA of 1 shows the
  // original stayed.
  std::vector<Hit> hits{{5.5, 6, 1, 1}};
  FindSelfIntersections(eight.segments, eight.open, &hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].angleA, 1.0);
}

TEST(FindSelfIntersections, RepeatedVerticesMakeNoFalseCrossings) {
  struct Case {
    const char* name;
    std::vector<Vec2> pts;
    bool closed;
  };
  // Each case makes a zero-length or near-zero edge, which must not cross its neighbours.
  const Case cases[] = {
      {"square with a doubled corner", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"square with a doubled start", {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"square with a closing vertex repeated", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true},
      {"open corner with a doubled vertex", {{0, 0}, {10, 0}, {10, 0}, {5, 5}}, false},
      {"nearly doubled vertex", {{0, 0}, {10, 0}, {10 - 1e-10, 0}, {10, 10}, {0, 10}}, true},
  };
  for (const Case& c : cases) {
    const FetchedPath path = Polyline(c.pts, c.closed);
    std::vector<Hit> hits;
    FindSelfIntersections(path.segments, path.open, &hits);
    EXPECT_TRUE(hits.empty()) << c.name;
  }
}

TEST(FindSelfIntersections, RepeatedVerticesKeepRealCrossings) {
  // The doubled vertices add zero-length edges, but the true crossing still appears exactly once.
  const FetchedPath eight = Polyline({{0, 0}, {10, 10}, {10, 10}, {10, 0}, {0, 10}, {0, 10}}, true);
  std::vector<Hit> hits;
  FindSelfIntersections(eight.segments, eight.open, &hits);
  ASSERT_EQ(hits.size(), 1u);
  ExpectHitAt(hits[0], 5, 5);
}

// A rounded rectangle whose roundness reaches half its short side: the straight sides between
// the corner arcs have zero length.
TEST(FindSelfIntersections, FullyRoundedRectangleHasNoSelfCrossing) {
  // About the usual Bezier handle factor for a quarter circle, scaled by the radius 10.
  const double k = 0.5523 * 10;  // circle handle for radius 10
  const PF_PathVertex v[] = {
      {40, 0, 40 - k, 0, 40 + k, 0},    {40, 0, 40 - k, 0, 40 + k, 0},     // top: zero-length side
      {50, 10, 50, 10 - k, 50, 10 + k}, {50, 10, 50, 10 - k, 50, 10 + k},  // right
      {40, 20, 40 + k, 20, 40 - k, 20}, {40, 20, 40 + k, 20, 40 - k, 20},  // bottom
      {30, 10, 30, 10 + k, 30, 10 - k}, {30, 10, 30, 10 + k, 30, 10 - k},  // left
  };
  std::vector<FlatSegment> segments(8);
  for (size_t i = 0; i < 8; ++i) {
    // The modulo wraps the last corner's double back to the first vertex, which closes the
    // outline.
    PF_PathVertex from = v[i], to = v[(i + 1) % 8];
    // Collapsing the handles makes each even segment a straight, zero-length piece. Odd segments
    // are the quarter arcs between sides.
    if (i % 2 == 0) {  // the zero-length side between a vertex and its double
      from.tan_out_x = from.x;
      from.tan_out_y = from.y;
      to.tan_in_x = to.x;
      to.tan_in_y = to.y;
    }
    FlattenBezierSegment(from, to, 0, 0, &segments[i]);
  }
  std::vector<Hit> hits;
  FindSelfIntersections(segments, 0, &hits);
  EXPECT_TRUE(hits.empty());
}

TEST(FindSelfIntersections, EmptySegmentsContributeNoEdges) {
  FetchedPath eight = Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
  // Empty segments are inserted in the middle and at the front. The crossing is still found once,
  // so empty segments do not upset edge adjacency.
  eight.segments.insert(eight.segments.begin() + 2, FlatSegment{});
  eight.segments.insert(eight.segments.begin(), FlatSegment{});
  std::vector<Hit> hits;
  FindSelfIntersections(eight.segments, eight.open, &hits);
  ASSERT_EQ(hits.size(), 1u);
  ExpectHitAt(hits[0], 5, 5);

  std::vector<FlatSegment> onlyEmpty(3);
  FindSelfIntersections(onlyEmpty, 0, &hits);
  // Segments with no points give no edges, and a null output list is accepted.
  FindSelfIntersections(onlyEmpty, 0, nullptr);
  EXPECT_EQ(hits.size(), 1u);
}

TEST(HitsIdentical, ComparesExactlyInOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Hit p{1, 2, 0.5, -0.5};
  const Hit q{3, 4, 1.5, 2.5};
  struct Case {
    const char* name;
    std::vector<Hit> a, b;
    bool identical;
  };
  // The comparison uses == on each field in order, not bits. NaN never equals itself, and -0.0
  // equals 0.0, unlike SameHitBits.
  const Case cases[] = {
      {"both empty", {}, {}, true},
      {"same hits", {p, q}, {p, q}, true},
      {"other order", {p, q}, {q, p}, false},
      {"other count", {p}, {p, q}, false},
      {"one empty", {}, {p}, false},
      {"last bit of y", {p}, {Hit{1, std::nextafter(2.0, 3.0), 0.5, -0.5}}, false},
      {"angleB differs", {p}, {Hit{1, 2, 0.5, -0.25}}, false},
      {"NaN on both sides", {Hit{nan, 2, 0, 0}}, {Hit{nan, 2, 0, 0}}, false},
      {"signed zero", {Hit{0.0, -0.0, 0.0, 0.0}}, {Hit{-0.0, 0.0, -0.0, -0.0}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(HitsIdentical(c.a, c.b), c.identical) << c.name;
}

}  // namespace
