#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OffsetGeometry.h"
#include "shapes/RingDistance.h"
#include "shapes/RingSelfCrossings.h"

namespace offset_test {
namespace {

using Loops = std::vector<std::vector<PF_PathVertex>>;

// The bow tie (0,0) (w,10) (w,0) (0,10) crosses itself once at (w/2, 5). Its left lobe,
// (w/2,5) (0,10) (0,0), has twice-area +5w (clockwise on screen); the right one -5w.
std::vector<PF_PathVertex> BowTie(double w, double h = 10) { return Vertices({{0, 0}, {w, h}, {w, 0}, {0, h}}); }

std::vector<PF_PathVertex> TwoCrossingsOnOneSegment() {
  return Vertices({{10, 0}, {10, 100}, {30, 100}, {30, 0}, {40, 0}, {40, 50}, {0, 50}});
}

// A source far away (a vertical line at x = -1e4), so the distance filter keeps every point.
const std::vector<PF_PathVertex> kFarSource = Vertices({{-1e4, -1e4}, {-1e4, 1e4}});

struct LoopCase {
  const char* name;
  std::vector<PF_PathVertex> ring;
  std::vector<PF_PathVertex> source;
  double distance;
  double sourceArea2;
  bool crosses;
  std::vector<std::vector<Pt>> loops;
};

TEST(ResolveRingSelfCrossings, LoopsOfHandMadeRings) {
  const std::vector<LoopCase> cases = {
      {"3 points are not searched", Vertices({{0, 0}, {10, 10}, {10, 0}}), kFarSource, 0, 1, false, {}},
      {"4 points without a crossing", Vertices({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), kFarSource, 0, 1, false, {}},
      {"figure eight keeps the clockwise lobe", BowTie(100, 100), kFarSource, 0, 1, true,
       {{{50, 50}, {0, 100}, {0, 0}}}},
      {"figure eight keeps the anticlockwise lobe", BowTie(100, 100), kFarSource, 0, -1, true,
       {{{50, 50}, {100, 100}, {100, 0}}}},
      {"both lobes below the area floor", BowTie(100, 100), kFarSource, 0, 1e10, true, {}},
      // Segment 3 passes through vertex 1: the crossing counts once, on segment 1, which
      // starts there (t = 0), not on segment 0 that ends there.
      {"crossing through a vertex", Vertices({{0, 0}, {50, 50}, {100, 100}, {100, 0}, {0, 100}}), kFarSource, 0, -1,
       true, {{{50, 50}, {100, 100}, {100, 0}}}},
      {"crossing through a vertex, other lobe", Vertices({{0, 0}, {50, 50}, {100, 100}, {100, 0}, {0, 100}}),
       kFarSource, 0, 1, true, {{{50, 50}, {0, 100}, {0, 0}, {50, 50}}}},
      // Segment 0 crosses segment 2 at (50.2, 50.2), then segment 4 at (50, 50): the same
      // half-pixel cell, so only the first is a crossing.
      {"two crossings in one grid cell",
       Vertices({{0, 0}, {100, 100}, {100, 0.4}, {0, 100.4}, {0, 100}, {100, 0}}), kFarSource, 0, -1, true,
       {{{50.2, 50.2}, {100, 100}, {100, 0.4}}, {{50.2, 50.2}, {0, 100.4}, {0, 100}, {100, 0}, {0, 0}}}},
      // The same ring with the strands 0.8 apart: (50.4, 50.4) lies in half-pixel cell 101 and
      // (50, 50) in cell 100, so both are crossings, although one whole-pixel cell holds both.
      // Along segment 0, (50, 50) comes first: the loop between the two is the sliver (50,50)
      // (50.4,50.4) (0,100.8) (0,100) of twice-area 80.32; the other two run anticlockwise.
      {"crossings in neighbouring half-pixel cells, anticlockwise loops",
       Vertices({{0, 0}, {100, 100}, {100, 0.8}, {0, 100.8}, {0, 100}, {100, 0}}), kFarSource, 0, -1, true,
       {{{50.4, 50.4}, {100, 100}, {100, 0.8}}, {{50, 50}, {100, 0}, {0, 0}}}},
      {"crossings in neighbouring half-pixel cells, clockwise sliver",
       Vertices({{0, 0}, {100, 100}, {100, 0.8}, {0, 100.8}, {0, 100}, {100, 0}}), kFarSource, 0, 1, true,
       {{{50, 50}, {50.4, 50.4}, {0, 100.8}, {0, 100}}}},
      // Segment 5 is crossed by segment 0 at u = 0.75 (found first) and by segment 2 at u = 0.25:
      // along the ring the second comes first.
      {"two crossings on one segment, anticlockwise loop", TwoCrossingsOnOneSegment(), kFarSource, 0, -1, true,
       {{{10, 50}, {10, 100}, {30, 100}, {30, 50}}}},
      {"two crossings on one segment, clockwise loops", TwoCrossingsOnOneSegment(), kFarSource, 0, 1, true,
       {{{30, 50}, {30, 0}, {40, 0}, {40, 50}}, {{10, 50}, {0, 50}, {10, 0}}}},
      // Collinear overlapping segments never cross.
      {"parallel overlaps", Vertices({{0, 0}, {100, 0}, {50, 0}, {150, 0}}), kFarSource, 0, 1, false, {}},
      // Twice-area floor max(|A2| * 1e-5, 50): the left lobe of BowTie(w) has 5w.
      {"lobe of 49.9 is dropped", BowTie(9.98), kFarSource, 0, 1, true, {}},
      {"lobe of 50 is kept", BowTie(10), kFarSource, 0, 1, true, {{{5, 5}, {0, 10}, {0, 0}}}},
      {"lobe of 100 under a floor of 100.00000000000001", BowTie(20), kFarSource, 0, 1e7, true, {}},
      {"lobe of 100 under a floor of 50", BowTie(20), kFarSource, 0, 5e6, true, {{{10, 5}, {0, 10}, {0, 0}}}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loops out = {Vertices({{1, 2}})};  // cleared at entry
    EXPECT_EQ(ResolveRingSelfCrossings(c.ring, c.source, c.distance, c.sourceArea2, &out), c.crosses);
    ASSERT_EQ(out.size(), c.loops.size());
    for (size_t i = 0; i < out.size(); ++i) ExpectPoints(out[i], c.loops[i], 1e-9);
  }
}

// The left lobe of BowTie(100, 100) against a source on the line x = -10: its points (0,100)
// and (0,0) lie exactly 10 away, the crossing (50,50) 60. A point stays when its distance is
// at least distance - 1; fewer than 3 left drop the loop.
TEST(ResolveRingSelfCrossings, DistanceFilterAtItsEdge) {
  const std::vector<PF_PathVertex> source = Vertices({{-10, -50}, {-10, 150}});
  struct Case {
    double distance;
    size_t kept;
  };
  for (const Case& c : {Case{11, 3}, Case{11.000001, 0}, Case{0.5, 3}, Case{61.5, 0}}) {
    SCOPED_TRACE(c.distance);
    Loops out;
    EXPECT_TRUE(ResolveRingSelfCrossings(BowTie(100, 100), source, c.distance, 1, &out));
    EXPECT_EQ(out.size(), c.kept ? 1u : 0u);
  }
}

// A loop keeps its far points only if at least 3 and at least 30 % of its points remain:
// 3 of 10 pass, 3 of 11 do not (3 < 3.3).
TEST(ResolveRingSelfCrossings, ThirtyPercentRule) {
  // The bow tie's left lobe replaced by a chain down x = 0 with two points bulging to x = -30.
  // Against the source line x = 0 with distance 20, only the crossing (50,50) and the two
  // bulge points stay.
  const std::vector<PF_PathVertex> source = Vertices({{0, -1000}, {0, 1000}});
  std::vector<Pt> chain = {{0, 0}, {100, 100}, {100, 0}, {0, 100}, {-30, 80}, {-30, 60},
                           {0, 50}, {0, 40},   {0, 30},   {0, 20}, {0, 10}};
  Loops out;
  ASSERT_TRUE(ResolveRingSelfCrossings(Vertices(chain), source, 20, 1, &out));  // lobe of 10 points
  ASSERT_EQ(out.size(), 1u);
  ExpectPoints(out[0], {{50, 50}, {-30, 80}, {-30, 60}}, 1e-9);
  chain.push_back({0, 5});
  ASSERT_TRUE(ResolveRingSelfCrossings(Vertices(chain), source, 20, 1, &out));  // lobe of 11 points
  EXPECT_TRUE(out.empty());
}

// Points that are not numbers never make a crossing and never survive the distance filter.
TEST(ResolveRingSelfCrossings, NonFinitePointsComplete) {
  const double nan = std::nan(""), inf = INFINITY;
  Loops out;
  EXPECT_FALSE(ResolveRingSelfCrossings(Vertices({{0, 0}, {nan, 100}, {100, 0}, {0, 100}}), kFarSource, 1, 1, &out));
  ResolveRingSelfCrossings(Vertices({{0, 0}, {inf, 100}, {100, 0}, {0, 100}, {-inf, nan}}), kFarSource, 1, 1, &out);
  ResolveRingSelfCrossings(BowTie(1e300, 1e300), kFarSource, 1, 1, &out);
  EXPECT_TRUE(std::isnan(DistanceToRing(kFarSource, Vec2{nan, 0})));
}

TEST(DistanceToRing, ClosestPointOnThePolygon) {
  const std::vector<PF_PathVertex> square = Vertices({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case {
    Vec2 p;
    double d;
  };
  for (const Case& c : {Case{{5, 5}, 5}, Case{{13, 14}, 5}, Case{{5, -2}, 2}, Case{{-3, 5}, 3}, Case{{0, 10}, 0}}) {
    EXPECT_DOUBLE_EQ(DistanceToRing(square, c.p), c.d) << c.p.x << "," << c.p.y;
  }
  EXPECT_EQ(DistanceToRing({}, Vec2{1, 1}), 1e15);
  EXPECT_DOUBLE_EQ(DistanceToRing(Vertices({{3, 4}}), Vec2{0, 0}), 5.0);  // one point: its distance
}

}  // namespace
}  // namespace offset_test
