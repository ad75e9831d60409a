// The self-crossing search of offset rings: the fast form against the plain bucket-pair loop,
// bit for bit, on random and adversarial rings; the whole resolution and Offset Paths against
// their plain forms; and the bound on the crossings kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "MergeFixtures.h"
#include "OffsetGeometry.h"
#include "shapes/Offset.h"
#include "shapes/OffsetPolyline.h"
#include "shapes/Operators.h"
#include "shapes/PathSampling.h"
#include "shapes/RingCrossingSearch.h"
#include "shapes/RingSelfCrossings.h"
#include "shapes/WorkBudget.h"

namespace offset_test {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult SameCrossings(const RingCrossingSet& got, const RingCrossingSet& want) {
  if (got.points.size() != want.points.size())
    return ::testing::AssertionFailure() << got.points.size() << " crossings, plain " << want.points.size();
  for (size_t c = 0; c < want.points.size(); ++c)
    if (!SameBits(got.points[c].x, want.points[c].x) || !SameBits(got.points[c].y, want.points[c].y))
      return ::testing::AssertionFailure() << "crossing " << c << " at " << got.points[c].x << "," << got.points[c].y
                                           << ", plain " << want.points[c].x << "," << want.points[c].y;
  for (size_t e = 0; e < want.entries.size(); ++e) {
    const RingCrossingEntry &g = got.entries[e], &w = want.entries[e];
    if (g.segment != w.segment || g.crossing != w.crossing || !SameBits(g.param, w.param))
      return ::testing::AssertionFailure() << "entry " << e << ": segment " << g.segment << " crossing " << g.crossing
                                           << ", plain segment " << w.segment << " crossing " << w.crossing;
  }
  return ::testing::AssertionSuccess();
}

void ExpectSameSearch(const std::vector<PF_PathVertex>& ring, const char* what) {
  SCOPED_TRACE(what);
  const RingCrossingSet plain = FindRingSelfCrossingsByBuckets(ring);
  EXPECT_TRUE(SameCrossings(FindRingSelfCrossingsBySweep(ring), plain)) << ring.size() << " points";
}

std::vector<PF_PathVertex> RandomWalk(std::mt19937* rng, int n, double step, double x0 = 0, double y0 = 0) {
  std::normal_distribution<double> d(0, step);
  std::vector<PF_PathVertex> ring;
  double x = x0, y = y0;
  for (int i = 0; i < n; ++i) {
    x += d(*rng);
    y += d(*rng);
    ring.push_back(Sharp(x, y));
  }
  return ring;
}

// An ellipse turned by Twist and rippled by a smooth Zig Zag, densified: a ring that folds
// over itself everywhere, as Offset Paths receives it.
OpPath TwistedZigZag(double w, double h, double twist, double size, double ridges) {
  std::vector<OpPath> paths = {merge_test::Circle(0, 0, 1)};
  for (PF_PathVertex& v : paths[0].vertices) {
    v = PF_PathVertex{v.x * w / 2, v.y * h / 2, v.tan_in_x * w / 2, v.tan_in_y * h / 2, v.tan_out_x * w / 2,
                      v.tan_out_y * h / 2};
  }
  ApplyTwistOp(&paths, twist, 0, 0);
  ApplyZigZagOp(&paths, size, ridges, true);
  DensifyOpPath(&paths[0], 2.0);
  return paths[0];
}

TEST(FindRingSelfCrossingsBySweep, SameAsTheBucketLoopOnRandomRings) {
  std::mt19937 rng(20);
  for (int trial = 0; trial < 60; ++trial) {
    std::uniform_int_distribution<int> count(4, 900);
    std::uniform_real_distribution<double> unit(0, 1);
    const int n = count(rng);
    // Steps from far below a pixel to far above, so that the half-pixel cells hold from many
    // crossings to one, and segments from short to long.
    const double step = std::pow(10.0, -1 + 3 * unit(rng));
    const double far = unit(rng) < 0.3 ? std::pow(10.0, 3 + 5 * unit(rng)) : 0;
    ExpectSameSearch(RandomWalk(&rng, n, step, far, -far), "random walk");
  }
  for (int trial = 0; trial < 20; ++trial) {  // points anywhere in a box: everything crosses
    std::uniform_real_distribution<double> at(0, 300);
    std::vector<PF_PathVertex> ring;
    for (int i = 0; i < 150; ++i) ring.push_back(Sharp(at(rng), at(rng)));
    ExpectSameSearch(ring, "scatter");
  }
}

TEST(FindRingSelfCrossingsBySweep, SameAsTheBucketLoopOnFoldedOffsetRings) {
  const OpPath source = TwistedZigZag(24, 60, 540, 10, 2);
  ASSERT_GT(source.vertices.size(), 2000u);
  for (double d : {0.0, 3.0, -3.0, 9.0}) {
    std::vector<PF_PathVertex> ring;
    OffsetPolyline(source, d, kLineJoinRound, 4, &ring, d < 5);
    ExpectSameSearch(ring, "twisted zig zag");
  }
}

TEST(FindRingSelfCrossingsBySweep, SameAsTheBucketLoopOnAdversarialRings) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> unit(0, 1);
  // Back and forth along one line, far from the origin, with sideways jitter of a few units in
  // the last place: nearly parallel segments far apart pass the test by rounding alone, and
  // long and short segments mix.
  for (int trial = 0; trial < 30; ++trial) {
    const double base = std::pow(10.0, 2 + 6 * unit(rng)), angle = unit(rng) * M_PI;
    std::vector<PF_PathVertex> ring;
    double t = 0;
    for (int i = 0; i < 200; ++i) {
      t += (i % 40 < 20 ? 1 : -1) * (1 + 59 * unit(rng));
      const double off = (unit(rng) - 0.5) * 1e-12 * base;
      ring.push_back(Sharp(base + t * std::cos(angle) - off * std::sin(angle),
                           base + t * std::sin(angle) + off * std::cos(angle)));
    }
    ExpectSameSearch(ring, "collinear back and forth");
  }
  // Long dashes on one line far from the origin, joined by detours to one side: dashes far
  // apart on the common line, parallel but for rounding, pass the test by rounding alone.
  // The segments are grouped by direction in groups of 2e-6 rad. On some rings the line runs
  // along the border of two groups and rounding scatters the dashes over both; on others the
  // detours start off turned from the line by 2048 groups, so that between the dashes in
  // ring order lie segments whose direction is a round number of groups away.
  int spurious = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const double base = std::pow(10.0, 2 + 2 * unit(rng));
    const double angle = trial % 8 >= 4 ? std::round(unit(rng) * M_PI / 2e-6) * 2e-6 : unit(rng) * M_PI;
    const double c = std::cos(angle), s = std::sin(angle);
    const bool turned = trial % 4 >= 2;
    std::vector<PF_PathVertex> ring;
    const int dashes = trial % 2 ? 30 : 5;  // five dashes make a group small enough to pair whole
    for (int i = 0; i < dashes; ++i) {
      const double t0 = 500.0 * i, t1 = t0 + 200 + 200 * unit(rng);
      ring.push_back(Sharp(base + t0 * c, base + t0 * s));
      ring.push_back(Sharp(base + t1 * c, base + t1 * s));
      if (turned)
        ring.push_back(Sharp(base + t1 * c + 10 * std::cos(angle + 2048 * 2e-6), base + t1 * s + 10 * std::sin(angle + 2048 * 2e-6)));
      else
        ring.push_back(Sharp(base + (t1 + 10) * c - 20 * s, base + (t1 + 10) * s + 20 * c));
    }
    ring.push_back(Sharp(base + 15000 * c - 500 * s, base + 15000 * s + 500 * c));
    ring.push_back(Sharp(base - 100 * c - 500 * s, base - 100 * s + 500 * c));
    ExpectSameSearch(ring, "dashes on a line");
    const RingCrossingSet found = FindRingSelfCrossingsByBuckets(ring);
    for (size_t e = 0; e < found.entries.size(); e += 2)
      if (found.entries[e].segment % 3 == 0 && found.entries[e + 1].segment % 3 == 0 &&
          found.entries[e + 1].segment < 3 * static_cast<size_t>(dashes))
        ++spurious;
  }
  EXPECT_GT(spurious, 0) << "no dash crossed another: the case shows nothing";
  // A lattice walked row by row and column by column: crossings exactly at vertices and on
  // segment ends, repeated points, and segments without length.
  std::vector<PF_PathVertex> lattice;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c <= 12; ++c) lattice.push_back(Sharp(r % 2 ? 12 - c : c, r));
  for (int c = 0; c < 12; ++c)
    for (int r = 0; r <= 12; ++r) lattice.push_back(Sharp(c, c % 2 ? 12 - r : r));
  lattice.push_back(lattice.back());
  ExpectSameSearch(lattice, "lattice");
  // Many segments through one point, and many crossings in one half-pixel cell: which one
  // the cell keeps depends on the order of the plain search.
  std::vector<PF_PathVertex> star;
  for (int i = 0; i < 97; ++i) {
    const double a = 2 * M_PI * i * 37 / 97;
    star.push_back(Sharp(50 + 50 * std::cos(a) + 0.1 * unit(rng), 50 + 50 * std::sin(a)));
  }
  ExpectSameSearch(star, "star");
  // Coordinates that are not finite or too large for the products of the test.
  std::vector<PF_PathVertex> broken = RandomWalk(&rng, 300, 20);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  broken[10] = Sharp(nan, 5);
  broken[50] = Sharp(inf, -inf);
  broken[90] = Sharp(1e200, 3);
  broken[91] = Sharp(-1e200, 1e150);
  broken[200] = Sharp(1e-310, 0);
  ExpectSameSearch(broken, "not finite");
}

// Two segments leaving the point (0, 0), where the ring passes a second time: their
// parameters are 0 there, one of them the quotient -0 / 150, and they touch at the start of
// both. Both forms record that one crossing, on segments 0 and 3.
TEST(FindRingSelfCrossings, SegmentsLeavingOnePointTouchAtTheStartOfBoth) {
  const std::vector<PF_PathVertex> ring = {Sharp(0, 0), Sharp(-10, -5), Sharp(-20, 10),
                                           Sharp(0, 0), Sharp(10, -10), Sharp(20, 5)};
  for (const RingCrossingSet& found : {FindRingSelfCrossingsByBuckets(ring), FindRingSelfCrossingsBySweep(ring)}) {
    ASSERT_EQ(found.points.size(), 1u);
    EXPECT_EQ(found.points[0].x, 0.0);
    EXPECT_EQ(found.points[0].y, 0.0);
    ASSERT_EQ(found.entries.size(), 2u);
    EXPECT_EQ(found.entries[0].segment, 0u);
    EXPECT_EQ(found.entries[0].param, 0.0);
    EXPECT_EQ(found.entries[1].segment, 3u);
    EXPECT_EQ(found.entries[1].param, 0.0);
  }
}

// The ring's points and two entries per crossing kept may reach the vertex budget, not
// exceed it. A ring of k vertical and k horizontal strokes crosses itself about k^2 times:
// k = 705 stays under the budget, k = 707 goes over it.
TEST(FindRingSelfCrossings, CrossingsKeptCountAgainstTheVertexBudget) {
  auto strokes = [](int k) {
    std::vector<PF_PathVertex> ring;
    for (int i = 0; i < k; ++i) {
      ring.push_back(Sharp(i + 0.5, i % 2 ? k + 1.0 : -1.0));
      ring.push_back(Sharp(i + 0.5, i % 2 ? -1.0 : k + 1.0));
    }
    for (int i = 0; i < k; ++i) {
      ring.push_back(Sharp(i % 2 ? -2.0 : k + 2.0, i + 0.25));
      ring.push_back(Sharp(i % 2 ? k + 2.0 : -2.0, i + 0.25));
    }
    return ring;
  };
  const std::vector<PF_PathVertex> under = strokes(705);
  const RingCrossingSet found = FindRingSelfCrossingsBySweep(under);
  EXPECT_GE(found.points.size(), 705u * 705u);
  EXPECT_LE(under.size() + 2 * found.points.size(), kShapeVertexBudget);
  EXPECT_THROW(FindRingSelfCrossingsBySweep(strokes(707)), std::length_error);
}

bool SameLoops(const std::vector<std::vector<PF_PathVertex>>& a, const std::vector<std::vector<PF_PathVertex>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].size() != b[i].size() ||
        (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(PF_PathVertex)) != 0))
      return false;
  return true;
}

// The whole resolution, with the source's distance index and the search's working memory
// shared over several rings, against the plain form with an index of its own per ring.
TEST(ResolveRingSelfCrossings, SameLoopsAsThePlainForm) {
  const OpPath source = TwistedZigZag(24, 60, 540, 10, 2);
  const double area2 = RingArea2(source.vertices);
  RingDistanceIndex shared = BuildRingDistanceIndex(source.vertices);
  RingSearchRoom room;
  for (double d : {0.0, 2.0, -6.0}) {
    SCOPED_TRACE(d);
    for (bool backtrack : {true, false}) {
      std::vector<PF_PathVertex> ring;
      OffsetPolyline(source, d, kLineJoinMiter, 4, &ring, backtrack);
      std::vector<std::vector<PF_PathVertex>> fast, plain;
      const bool crossesFast = ResolveRingSelfCrossings(ring, &shared, std::fabs(d), area2, &fast, &room);
      const bool crossesPlain = ResolveRingSelfCrossingsPlain(ring, source.vertices, std::fabs(d), area2, &plain);
      EXPECT_EQ(crossesFast, crossesPlain);
      EXPECT_TRUE(SameLoops(fast, plain));
    }
  }
}

// Offset Paths with many copies of a twisted star: every copy's folded ring, and the
// source's index shared by all of them, give the plain form's paths.
TEST(OffsetPathsCore, SameAsThePlainFormOnTwistedShapes) {
  std::vector<OpPath> star = {merge_test::Polygon({})};
  for (int i = 0; i < 30; ++i) {
    const double a = 2 * M_PI * i / 30, r = i % 2 ? 50 : 70;
    star[0].vertices.push_back(Sharp(r * std::cos(a), r * std::sin(a)));
  }
  ApplyTwistOp(&star, -359, 0, 0);
  struct Case {
    double amount, copies, copyOffset;
    int join;
  };
  for (const Case& c : {Case{1, 10, -1, kLineJoinMiter}, Case{-1, 10, 1, kLineJoinRound}, Case{0.5, 10, -1, 0},
                        Case{0, 3, -9, kLineJoinMiter}}) {
    SCOPED_TRACE(c.amount);
    std::vector<OpPath> fast = star, plain = star;
    OffsetPathsCore(&fast, c.amount, c.join, 4, c.copies, c.copyOffset);
    OffsetPathsCorePlain(&plain, c.amount, c.join, 4, c.copies, c.copyOffset);
    EXPECT_FALSE(plain.empty());
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t i = 0; i < fast.size(); ++i) EXPECT_TRUE(merge_test::SameBits(fast[i], plain[i])) << "path " << i;
  }
}

}  // namespace
}  // namespace offset_test
