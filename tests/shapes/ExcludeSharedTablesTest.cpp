// The exclude resolution on shared tables against one separate Merge Paths subtract per path
// (the plain form), bit for bit, on random and adversarial lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "MergeFixtures.h"
#include "shapes/Operators.h"
#include "shapes/PathSampling.h"
#include "shapes/merge/ExcludeKeeps.h"
#include "shapes/merge/ExcludeTables.h"
#include "shapes/merge/MergeCrossings.h"
#include "shapes/merge/MergeRings.h"

namespace {

using namespace merge_test;

::testing::AssertionResult SameAsSeparateSubtracts(const std::vector<OpPath>& given) {
  std::vector<OpPath> fast = given, plain = given;
  ResolveExcludePiecesByMerges(&plain);
  ResolveExcludePiecesOnSharedTables(&fast);
  if (fast.size() != plain.size())
    return ::testing::AssertionFailure() << fast.size() << " paths, separate subtracts give " << plain.size();
  for (size_t i = 0; i < fast.size(); ++i)
    if (!SameBits(fast[i], plain[i]))
      return ::testing::AssertionFailure() << "path " << i << " differs (" << fast[i].vertices.size() << " vertices, "
                                           << plain[i].vertices.size() << " in the separate subtract)";
  return ::testing::AssertionSuccess();
}

// A polygon about (cx, cy) with vertices now and then snapped to a grid, so that rings share
// vertices and run along each other's edges.
OpPath RandomPolygon(std::mt19937& rng, double cx, double cy, double scale) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = 3 + static_cast<int>(unit(rng) * 8);
  std::vector<Vec2> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / n, r = scale * (5 + 30 * unit(rng));
    Vec2 p{cx + r * std::cos(a), cy + r * std::sin(a)};
    if (unit(rng) < 0.3) p = Vec2{std::round(p.x / (10 * scale)) * 10 * scale, std::round(p.y / (10 * scale)) * 10 * scale};
    pts.push_back(p);
  }
  return Polygon(pts, unit(rng) < 0.8);
}

TEST(ExcludeSharedTables, SameAsSeparateSubtractsOnRandomLists) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    const double scale = std::pow(10.0, -1 + 2 * unit(rng));
    std::vector<OpPath> paths;
    for (int k = 0; k < 2 + trial % 7; ++k) {
      const double cx = scale * 60 * unit(rng), cy = scale * 60 * unit(rng), pick = unit(rng);
      if (pick < 0.4)
        paths.push_back(Circle(cx, cy, scale * (5 + 30 * unit(rng))));
      else if (pick < 0.6)
        paths.push_back(Rect(cx, cy, cx + scale * 40 * unit(rng), cy + scale * 40 * unit(rng)));
      else
        paths.push_back(RandomPolygon(rng, cx, cy, scale));
      if (unit(rng) < 0.1) paths.push_back(paths.back());        // a coincident copy
      if (unit(rng) < 0.05) paths.push_back(Polygon({{cx, cy}}));  // no ring
    }
    EXPECT_TRUE(SameAsSeparateSubtracts(MarkedForExclude(paths))) << "trial " << trial;
  }
}

// Copies of one shape, as a Repeater lays them: many rings, each crossing dozens of others,
// their edges parallel and nearly on top of each other.
TEST(ExcludeSharedTables, SameAsSeparateSubtractsOnRepeatedShapes) {
  struct Case {
    const char* name;
    OpPath shape;
    int copies;
    Vec2 step;
  };
  OpPath hexagon = Polygon({});
  for (int i = 0; i < 6; ++i) hexagon.vertices.push_back(Sharp(20 * std::cos(M_PI * i / 3), 20 * std::sin(M_PI * i / 3)));
  const Case cases[] = {
      {"row of circles", Circle(0, 0, 30), 12, Vec2{1.8, 0}},
      {"diagonal hexagons", hexagon, 14, Vec2{3, 3}},
      {"coincident squares", Rect(0, 0, 10, 10), 4, Vec2{0, 0}},
      {"squares a quarter pixel apart", Rect(0, 0, 10, 10), 6, Vec2{0.25, 0.25}},
  };
  for (const Case& c : cases) {
    std::vector<OpPath> paths = {c.shape};
    ApplyRepeaterOp(&paths, c.copies, 0, Vec2{0, 0}, c.step, Vec2{100, 100}, 7, false);
    EXPECT_TRUE(SameAsSeparateSubtracts(MarkedForExclude(paths))) << c.name;
  }
  // Three repeaters: a dense block of hexagons over one another.
  std::vector<OpPath> block = {hexagon};
  ApplyRepeaterOp(&block, 2, 0, Vec2{0, 0}, Vec2{7, 0}, Vec2{100, 100}, 0, false);
  ApplyRepeaterOp(&block, 3, 0, Vec2{0, 0}, Vec2{0, 9}, Vec2{100, 100}, 0, false);
  ApplyRepeaterOp(&block, 3, 0, Vec2{0, 0}, Vec2{3, 3}, Vec2{100, 100}, 0, false);
  EXPECT_TRUE(SameAsSeparateSubtracts(MarkedForExclude(block))) << "block";
}

// Rectangles on a unit lattice, and some far away so that rings seven places apart in a
// subtract share their shift: crossings fall exactly on ring points and onto equal parameters
// from different partners, where the order of a ring's crossings before sorting decides
// which one the thinning keeps.
TEST(ExcludeSharedTables, SameAsSeparateSubtractsOnLatticeRectangles) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> coord(0, 8);
  for (int trial = 0; trial < 80; ++trial) {
    std::vector<OpPath> paths;
    for (int k = 0; k < 8 + trial % 8; ++k) {
      const double far = k % 3 == 2 ? 1000.0 * k : 0;
      const int x0 = coord(rng), y0 = coord(rng), x1 = x0 + 1 + coord(rng), y1 = y0 + 1 + coord(rng);
      paths.push_back(Rect(x0 + far, y0, x1 + far, y1));
    }
    EXPECT_TRUE(SameAsSeparateSubtracts(MarkedForExclude(paths))) << "trial " << trial;
  }
}

// Rings the shared tables treat apart: coordinates far beyond the page, rises too small for
// the winding test's certificate, paths with no ring, broken values.
TEST(ExcludeSharedTables, SameAsSeparateSubtractsOnAdversarialLists) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  OpPath flat = Polygon({{0, 0}, {30, 1e-300}, {60, 0}, {30, 20}});
  OpPath broken = Rect(0, 0, 10, 10);
  broken.vertices[2].x = nan;
  OpPath infinite = Rect(5, 5, 15, 15);
  infinite.vertices[1].tan_out_y = inf;
  const std::vector<std::vector<OpPath>> lists = {
      {Circle(1e150, 1e150, 1e149), Circle(1.5e150, 1e150, 1e149), Circle(0, 0, 10)},
      {flat, Rect(10, -5, 40, 10), Circle(30, 5, 8)},
      {broken, infinite, Rect(2, 2, 12, 12), Rect(4, 4, 14, 14)},
      {Polygon({{0, 0}, {10, 0}}, false), Rect(0, -5, 10, 5), OpPath{}, Rect(5, -5, 15, 5)},
      {Rect(0, 0, 10, 10), Polygon({{5, 5}})},
      {Polygon({{0, 0}, {10, 0}}), Polygon({{5, 5}})},
      {Rect(0, 0, 100, 100), Rect(20, 20, 80, 80), Rect(40, 40, 60, 60), Rect(30, -10, 70, 110)},
  };
  for (size_t i = 0; i < lists.size(); ++i) EXPECT_TRUE(SameAsSeparateSubtracts(MarkedForExclude(lists[i]))) << "list " << i;
}

// Rings whose points together exceed the vertex budget end the resolution, as the separate
// subtract would, also when they do not cross: a path of 2,000 straight segments each
// densified into 256 samples holds 512,000 points.
TEST(ExcludeSharedTables, RingPointsOverTheBudgetThrowAsTheMergeDoes) {
  auto saw = [](double y) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 2000; ++i) pts.push_back(Vec2{i % 2 ? 1000.0 : 0.0, y + i});
    return Polygon(pts);
  };
  const std::vector<OpPath> saws = MarkedForExclude({saw(0), saw(5000)});
  std::vector<OpPath> fast = saws, plain = saws;
  EXPECT_THROW(ResolveExcludePiecesOnSharedTables(&fast), std::length_error);
  EXPECT_THROW(ResolveExcludePiecesByMerges(&plain), std::length_error);
}

// A ring outside the winding test's certificate (here by coordinates far beyond the page) is
// a candidate wherever a point is looked up; an ordinary one only near its bounds.
TEST(ExcludeSharedTables, RingsOutsideTheCertificateAreCandidatesEverywhere) {
  const std::vector<OpPath> given = {Circle(1e150, 0, 1e149), Circle(0, 0, 10), Circle(500, 500, 10)};
  const std::vector<ExcludeRing> rings = BuildExcludeRings(BuildMergeRings(given));
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_FALSE(rings[0].ordinary);
  EXPECT_TRUE(rings[1].ordinary);
  const BoxGrid located = LocateExcludeRings(rings);
  auto namedAt = [&](double x, double y) {
    std::vector<size_t> named;
    located.AnyAt(x, y, [&](size_t r) {
      named.push_back(r);
      return false;
    });
    std::sort(named.begin(), named.end());
    return named;
  };
  EXPECT_EQ(namedAt(0, 0), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(namedAt(-200, 3), (std::vector<size_t>{0}));
  EXPECT_EQ(namedAt(500, 505), (std::vector<size_t>{0, 2}));
}

// One pair of rings may hold as many crossings as the merge's budget leaves, not one more.
TEST(CrossMergeRingPair, StopsBeyondItsLimit) {
  const MergeRingSet rings = BuildMergeRings({Rect(0, 0, 10, 10), Rect(5, -5, 15, 5)});
  const ShiftedRing a = ShiftMergeRing(rings.points[0], rings.jitterX[0], rings.jitterY[0]);
  const ShiftedRing b = ShiftMergeRing(rings.points[1], rings.jitterX[1], rings.jitterY[1]);
  const MergeRingView va{rings.points[0], rings.boxes[0], a}, vb{rings.points[1], rings.boxes[1], b};
  std::vector<MergeCross> onA, onB;
  EXPECT_EQ(CrossMergeRingPair(va, vb, 2, &onA, &onB), 2u);
  EXPECT_EQ(onA.size(), 2u);
  EXPECT_THROW(CrossMergeRingPair(va, vb, 1, &onA, &onB), std::length_error);
}

}  // namespace
