/*
 * Tests the helpers that turn OpPaths into polylines and measure them. DensifyOpPath replaces each
 * segment with evenly spaced sharp samples, under a per-segment cap and a vertex budget.
 * CumulativeArcLengths builds the chord-length table that PointAtArcLength and ExtractArcRange
 * read, and ClassifyPathSamples tags each vertex as Ordinary, Corner or Sample. The table must
 * match the path it is read with, so each test rebuilds it after changing closed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "shapes/PathSampling.h"
#include "shapes/WorkBudget.h"

namespace {

// Handles on the position: a segment between two such vertices counts as straight.
PF_PathVertex Sharp(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

OpPath PathOf(std::vector<PF_PathVertex> v, uint8_t closed) {
  OpPath p;
  p.vertices = std::move(v);
  p.closed = closed;
  return p;
}

// A curved segment's start: its outgoing point at (ox, oy).
PF_PathVertex WithOut(double x, double y, double ox, double oy) { return PF_PathVertex{x, y, x, y, ox, oy}; }
PF_PathVertex WithIn(double x, double y, double ix, double iy) { return PF_PathVertex{x, y, ix, iy, x, y}; }

bool IsSharp(const PF_PathVertex& v) {
  return v.tan_in_x == v.x && v.tan_in_y == v.y && v.tan_out_x == v.x && v.tan_out_y == v.y;
}

}  // namespace

// --- DensifyOpPath --------------------------------------------------------------------------

TEST(DensifyOpPath, SampleCountsPerSegment) {
  struct Case {
    const char* name;
    OpPath path;
    size_t vertices;
  };
  // A straight segment gets (int)(length / step) samples, at least 1 (10 px: 5, 3.9 px: 1, 0 px:
  // 1); a curved one gets at least 4 (3 px: 4, 11 px: 5); both stop at 256. An open path adds its
  // end vertex and a closed one does not, so two 10 px segments give 6 open and 5 + 5 = 10 closed.
  const Case cases[] = {
      {"straight 10 px open", PathOf({Sharp(0, 0), Sharp(10, 0)}, 0), 6},
      {"straight 10 px closed", PathOf({Sharp(0, 0), Sharp(10, 0)}, 1), 10},
      {"straight 3.9 px open", PathOf({Sharp(0, 0), Sharp(3.9, 0)}, 0), 2},
      {"straight 1000 px open", PathOf({Sharp(0, 0), Sharp(1000, 0)}, 0), 257},
      {"zero length open", PathOf({Sharp(5, 5), Sharp(5, 5)}, 0), 2},
      {"curved polygon 3 px", PathOf({WithOut(0, 0, 1, 0), WithIn(3, 0, 2, 0)}, 0), 5},
      {"curved polygon 11 px", PathOf({WithOut(0, 0, 1, 0), WithIn(11, 0, 10, 0)}, 0), 6},
      {"curved polygon 10000 px", PathOf({WithOut(0, 0, 0, 5000), WithIn(0, 0, 0, 5000)}, 0), 257},
  };
  for (const Case& c : cases) {
    OpPath p = c.path;
    // Setting scale and compoundMember checks that densifying leaves a path's other fields as they
    // were.
    p.scale = 3.0;
    p.compoundMember = 1;
    DensifyOpPath(&p, 2.0);
    EXPECT_EQ(p.vertices.size(), c.vertices) << c.name;
    EXPECT_EQ(p.closed, c.path.closed) << c.name;
    EXPECT_EQ(p.scale, 3.0);
    EXPECT_EQ(p.compoundMember, 1);
    for (const PF_PathVertex& v : p.vertices) EXPECT_TRUE(IsSharp(v)) << c.name;
  }
}

TEST(DensifyOpPath, SamplesLieOnTheCurve) {
  OpPath open = PathOf({Sharp(0, 0), Sharp(10, 0)}, 0);
  DensifyOpPath(&open, 2.0);
  for (size_t j = 0; j < open.vertices.size(); ++j) {
    EXPECT_DOUBLE_EQ(open.vertices[j].x, 2.0 * static_cast<double>(j));
    EXPECT_EQ(open.vertices[j].y, 0.0);
  }

  // Control points evenly spaced on a line make B(t) = 3t: samples at t = 0, 1/4, 1/2, 3/4.
  OpPath curve = PathOf({WithOut(0, 0, 1, 0), WithIn(3, 0, 2, 0)}, 0);
  DensifyOpPath(&curve, 2.0);
  const double expected[] = {0.0, 0.75, 1.5, 2.25, 3.0};
  for (size_t j = 0; j < 5; ++j) EXPECT_NEAR(curve.vertices[j].x, expected[j], 1e-12);

  // A closed path ends on its first sample: no duplicate of vertex 0.
  OpPath closed = PathOf({Sharp(0, 0), Sharp(10, 0)}, 1);
  DensifyOpPath(&closed, 2.0);
  // The closed path's samples run 0, 2, 4, 6, 8, then 10, 8, 6, 4, 2.
  EXPECT_EQ(closed.vertices.back().x, 2.0);
}

TEST(DensifyOpPath, ShortPathsStayAndHugeOnesHitTheBudget) {
  // Paths of fewer than two vertices come back as they were, handles included, even when closed.
  for (size_t n : {0u, 1u}) {
    OpPath p = PathOf(std::vector<PF_PathVertex>(n, WithOut(1, 1, 5, 5)), 1);
    DensifyOpPath(&p, 2.0);
    ASSERT_EQ(p.vertices.size(), n);
    if (n == 1) {
      EXPECT_EQ(p.vertices[0].tan_out_x, 5.0);
    }
  }

  // Every segment gives at most 256 samples; enough long segments exceed the budget.
  std::vector<PF_PathVertex> zigzag;
  // kShapeVertexBudget / 256 + 2 vertices alternating between y = 0 and y = 1000: each 1000 px
  // segment is capped at 256 samples, and together they pass the budget.
  for (size_t i = 0; i <= kShapeVertexBudget / 256 + 1; ++i) zigzag.push_back(Sharp(0, (i % 2) * 1000.0));
  OpPath huge = PathOf(zigzag, 0);
  EXPECT_THROW(DensifyOpPath(&huge, 2.0), std::length_error);
  // After the throw the path is not replaced and keeps its vertex count.
  EXPECT_EQ(huge.vertices.size(), zigzag.size());

  // Coordinates that are not numbers take the fewest samples instead of failing: a NaN
  // handle never counts as straight, so both segments touching one get 4.
  const double nan = std::nan("");
  // NaN compares unequal to itself, so vertex 0's handles never match its position. Segments 0→1
  // and 2→0 therefore take the curved minimum of 4, and 1→2, a straight 10 px run, takes 5.
  OpPath bad = PathOf({Sharp(nan, 0), Sharp(10, 0), WithOut(0, 0, nan, 1)}, 1);
  DensifyOpPath(&bad, 2.0);
  EXPECT_EQ(bad.vertices.size(), 4u + 5u + 4u);
}

// --- Arc length ---------------------------------------------------------------------------

TEST(ArcLength, TableHasOneEntryPerVertexPlusTheReturn) {
  const OpPath square = PathOf({Sharp(0, 0), Sharp(10, 0), Sharp(10, 10), Sharp(0, 10)}, 1);
  std::vector<double> table;
  // The table starts at 0 with one entry per vertex, plus a closing entry when the path is closed;
  // the last entry equals the returned length.
  EXPECT_EQ(CumulativeArcLengths(square, &table), 40.0);
  EXPECT_EQ(table, (std::vector<double>{0, 10, 20, 30, 40}));

  OpPath open = square;
  open.closed = 0;
  EXPECT_EQ(CumulativeArcLengths(open, &table), 30.0);
  EXPECT_EQ(table.size(), 4u);

  // An empty path still gets the leading 0 entry.
  EXPECT_EQ(CumulativeArcLengths(OpPath{}, &table), 0.0);
  EXPECT_EQ(table.size(), 1u);
}

TEST(ArcLength, PointAtArcLengthInterpolatesAndClampsToStoredEnds) {
  OpPath square = PathOf({WithOut(0, 0, 1, 1), Sharp(10, 0), Sharp(10, 10), WithIn(0, 10, 2, 2)}, 1);
  std::vector<double> table;
  CumulativeArcLengths(square, &table);

  // Positions are interpolated linearly along the table, ignoring handles: 15 lies halfway down
  // the second side, from (10, 0) to (10, 10).
  PF_PathVertex p = PointAtArcLength(square, table, 15.0);
  EXPECT_EQ(p.x, 10.0);
  EXPECT_EQ(p.y, 5.0);
  EXPECT_TRUE(IsSharp(p));
  p = PointAtArcLength(square, table, 35.0);  // on the closing side
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.y, 5.0);

  // Ends are returned as stored, handles included.
  EXPECT_EQ(PointAtArcLength(square, table, -1.0).tan_out_x, 1.0);
  // On a closed path a length equal to the total maps to vertex 0 through the closing entry.
  EXPECT_EQ(PointAtArcLength(square, table, 40.0).tan_out_x, 1.0);
  OpPath open = square;
  open.closed = 0;
  CumulativeArcLengths(open, &table);
  // 99 is past the open total of 30 and clamps to the last vertex, whose stored incoming point is
  // kept.
  EXPECT_EQ(PointAtArcLength(open, table, 99.0).tan_in_x, 2.0);
}

TEST(ArcLength, ExtractArcRangeCutsByArcLength) {
  const OpPath line = PathOf({Sharp(0, 0), Sharp(10, 0), Sharp(20, 0)}, 0);
  std::vector<double> table;
  CumulativeArcLengths(line, &table);

  OpPath out;
  out.closed = 1;
  // The output is always open, whatever out held before; the range 1.0 to 1.01 keeps its two
  // interpolated end points.
  ExtractArcRange(line, table, 1.0, 1.01, &out);
  EXPECT_EQ(out.vertices.size(), 2u);
  EXPECT_EQ(out.closed, 0);
  // The 0.009 span empties out rather than leaving its earlier contents.
  ExtractArcRange(line, table, 1.0, 1.009, &out);
  EXPECT_TRUE(out.vertices.empty());

  // A start before 0 gives vertex 0's position only once, as the start point; vertex 10 is copied,
  // and vertex 20 coincides with the end.
  ExtractArcRange(line, table, -5.0, 20.0, &out);
  ASSERT_EQ(out.vertices.size(), 3u);
  EXPECT_EQ(out.vertices[0].x, 0.0);
  EXPECT_EQ(out.vertices[1].x, 10.0);
  EXPECT_EQ(out.vertices[2].x, 20.0);
  // Beyond the end the last vertex lies inside the range and is copied before the end point.
  ExtractArcRange(line, table, 0.0, 50.0, &out);
  ASSERT_EQ(out.vertices.size(), 4u);
  EXPECT_EQ(out.vertices[2].x, 20.0);
  EXPECT_EQ(out.vertices[3].x, 20.0);

  // A source vertex exactly 0.005 inside either end is left to the interpolated end.
  ExtractArcRange(line, table, 9.995, 15.0, &out);
  EXPECT_EQ(out.vertices.size(), 2u);
  ExtractArcRange(line, table, 5.0, 10.005, &out);
  EXPECT_EQ(out.vertices.size(), 2u);
  ExtractArcRange(line, table, 9.99, 10.01, &out);
  EXPECT_EQ(out.vertices.size(), 3u);

  // On a closed path the last entry stands for vertex 0.
  const OpPath square = PathOf({Sharp(0, 0), Sharp(10, 0), Sharp(10, 10), Sharp(0, 10)}, 1);
  CumulativeArcLengths(square, &table);
  // 25 falls on the third side at (5, 10); vertex 3 at 30 is copied, and the end at 40 is vertex 0
  // through the closing entry.
  ExtractArcRange(square, table, 25.0, 40.0, &out);
  ASSERT_EQ(out.vertices.size(), 3u);
  EXPECT_EQ(out.vertices[1].x, 0.0);
  EXPECT_EQ(out.vertices[1].y, 10.0);
  EXPECT_EQ(out.vertices[2].x, 0.0);
  EXPECT_EQ(out.vertices[2].y, 0.0);
  ExtractArcRange(square, table, 25.0, 45.0, &out);
  EXPECT_EQ(out.vertices.size(), 4u);  // vertex 0 inside the range, then vertex 0 again as the end
}

// --- ClassifyPathSamples --------------------------------------------------------------------

TEST(ClassifyPathSamples, KindsOfTheEdgeCases) {
  struct Case {
    const char* name;
    OpPath path;
    size_t index;
    SampleKind kind;
  };
  const double turn5 = 5.0 * M_PI / 180.0, turn10 = 10.0 * M_PI / 180.0;
  // Open ends are Ordinary, and a sharp 90-degree turn is a Corner, also at vertex 0 of a closed
  // path, whose turn wraps around. A handle 0.001 away keeps a vertex Ordinary; at 0.0009 the
  // vertex becomes a Corner. Short edges mark Sample (2 px collinear, 3 px turning 5 degrees, a
  // neighbour within 0.01). At 10 degrees the vertex is a Corner, 5 px collinear stays Ordinary
  // and a near-reversal is Ordinary.
  const Case cases[] = {
      {"open start", PathOf({Sharp(0, 0), Sharp(50, 50), Sharp(100, 0)}, 0), 0, SampleKind::Ordinary},
      {"open end", PathOf({Sharp(0, 0), Sharp(50, 50), Sharp(100, 0)}, 0), 2, SampleKind::Ordinary},
      {"open corner", PathOf({Sharp(0, 0), Sharp(50, 50), Sharp(100, 0)}, 0), 1, SampleKind::Corner},
      {"square corner", PathOf({Sharp(0, 0), Sharp(100, 0), Sharp(100, 100), Sharp(0, 100)}, 1), 0,
       SampleKind::Corner},
      {"handle 0.001 away", PathOf({Sharp(-100, 0), PF_PathVertex{0, 0, 0.001, 0, 0, 0}, Sharp(0, 100)}, 1), 1,
       SampleKind::Ordinary},
      {"handle 0.0009 away", PathOf({Sharp(-100, 0), PF_PathVertex{0, 0, 0.0009, 0, 0, 0}, Sharp(0, 100)}, 1), 1,
       SampleKind::Corner},
      {"collinear 2 px", PathOf({Sharp(0, 0), Sharp(2, 0), Sharp(4, 0)}, 0), 1, SampleKind::Sample},
      {"collinear 5 px", PathOf({Sharp(0, 0), Sharp(5, 0), Sharp(10, 0)}, 0), 1, SampleKind::Ordinary},
      {"neighbour within 0.01", PathOf({Sharp(0, 0), Sharp(50, 0), Sharp(50.005, 0), Sharp(0, 50)}, 1), 1,
       SampleKind::Sample},
      {"3 px edges turning 5 degrees",
       PathOf({Sharp(-3, 0), Sharp(0, 0), Sharp(3 * std::cos(turn5), 3 * std::sin(turn5))}, 0), 1,
       SampleKind::Sample},
      {"3 px edges turning 10 degrees",
       PathOf({Sharp(-3, 0), Sharp(0, 0), Sharp(3 * std::cos(turn10), 3 * std::sin(turn10))}, 0), 1,
       SampleKind::Corner},
      {"folding back", PathOf({Sharp(-10, 0), Sharp(0, 0), Sharp(-10, 0.01)}, 0), 1, SampleKind::Ordinary},
  };
  for (const Case& c : cases) {
    // kinds starts with a stale entry to show it is replaced by exactly one kind per vertex.
    std::vector<SampleKind> kinds{SampleKind::Corner};
    ClassifyPathSamples(c.path, &kinds);
    ASSERT_EQ(kinds.size(), c.path.vertices.size()) << c.name;
    EXPECT_EQ(static_cast<int>(kinds[c.index]), static_cast<int>(c.kind)) << c.name;
  }
}
