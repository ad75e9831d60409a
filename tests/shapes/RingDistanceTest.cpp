/*
 * Checks that the indexed ring distance gives exactly the same double as the plain scan, on random
 * walks and on adversarial rings. Each ring gets one index, built once and queried many times in a
 * row. Every answer is compared bit for bit, and two NaN answers count as a match.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "OffsetGeometry.h"
#include "shapes/RingDistance.h"

namespace offset_test {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The boxed search must give the plain scan's double exactly, query after query (it starts
// each query where the previous one found its minimum).
void ExpectIndexedMatchesPlain(const std::vector<PF_PathVertex>& ring, const std::vector<Vec2>& queries) {
  // One index per ring, reused across all queries, so the carried-over starting point of each
  // search is exercised.
  RingDistanceIndex index = BuildRingDistanceIndex(ring);
  for (const Vec2& q : queries) {
    const double plain = DistanceToRing(ring, q), fast = DistanceToRingIndexed(&index, q);
    ASSERT_TRUE(SameBits(plain, fast) || (std::isnan(plain) && std::isnan(fast)))
        << q.x << "," << q.y << ": " << plain << " vs " << fast;
  }
}

TEST(DistanceToRingIndexed, SameDoubleAsThePlainScanOnRandomRings) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 40; ++trial) {
    std::uniform_int_distribution<int> count(1, 3000);
    std::uniform_real_distribution<double> scale(1e-3, 1e6);
    const int n = count(rng);
    const double s = scale(rng);
    std::normal_distribution<double> step(0, s / 50);
    std::vector<Pt> pts;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {  // a random walk: long, folded, self-crossing rings
      x += step(rng);
      y += step(rng);
      pts.push_back({x, y});
    }
    std::vector<Vec2> queries;
    std::uniform_real_distribution<double> spread(-s, s);
    for (int i = 0; i < 300; ++i) queries.push_back(Vec2{spread(rng), spread(rng)});
    for (int i = 0; i < 300; ++i) {  // along the ring itself, where near runs compete
      // The modulo cycles through the ring's points again when it has fewer than 300.
      const Pt p = pts[static_cast<size_t>(i) % pts.size()];
      // The x offset is at most 1e-6·s, keeping each query almost on a vertex.
      queries.push_back(Vec2{p.x + spread(rng) * 1e-6, p.y});
    }
    ExpectIndexedMatchesPlain(Vertices(pts), queries);
  }
}

TEST(DistanceToRingIndexed, SameDoubleOnAdversarialRings) {
  std::vector<Pt> grid;  // many equally near edges: ties everywhere
  for (int i = 0; i < 400; ++i) grid.push_back({static_cast<double>(i % 20), static_cast<double>(i / 20)});
  std::vector<Pt> coincident(100, Pt{3, 3});
  // Coordinates whose squared differences overflow or underflow.
  std::vector<Pt> huge = {{1e300, -1e300}, {-1e300, 1e300}, {1e-300, 0}, {1e308, 1e308}};
  // Near 1e15 doubles are spaced 0.125 apart, so half-unit steps sit close to the precision limit.
  std::vector<Pt> far = {{1e15, 1e15}, {1e15 + 1, 1e15}, {1e15 + 1, 1e15 + 1}, {1e15, 1e15 + 3}};
  for (int i = 0; i < 200; ++i) far.push_back({1e15 + i * 0.5, 1e15 - (i % 2)});
  const std::vector<Vec2> queries = {{0, 0},          {9.5, 9.5},   {3, 3},      {1e15, 1e15},
                                     {1e15 + 0.25, 1e15 + 0.5},   {-1e300, 0}, {INFINITY, 0},
                                     {std::nan(""), 1}, {1e-310, -1e-310}, {19, 19.5}};
  for (const std::vector<Pt>* ring : {&grid, &coincident, &huge, &far}) ExpectIndexedMatchesPlain(Vertices(*ring), queries);
  // An empty ring: both forms must agree on whatever value they return.
  ExpectIndexedMatchesPlain({}, queries);
}

}  // namespace
}  // namespace offset_test
