// The crossable pairs: every pair of segments that the crossing test passes is offered, checked
// against the test run on every pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "shapes/CrossablePairs.h"

namespace {

// The test as its callers compute it.
bool Passes(const CrossableSegment& a, const CrossableSegment& b) {
  const double den = a.delta.x * b.delta.y - b.delta.x * a.delta.y;
  if (!(std::fabs(den) >= 1e-12)) return false;
  const double wx = b.start.x - a.start.x, wy = b.start.y - a.start.y;
  const double t = (wx * b.delta.y - wy * b.delta.x) / den;
  const double u = (wx * a.delta.y - wy * a.delta.x) / den;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Segments given by their ends, in buckets of 32 as the rings hold them.
CrossableSegments Table(const std::vector<std::pair<Vec2, Vec2>>& ends) {
  CrossableSegments table;
  for (size_t k = 0; k < ends.size(); ++k) {
    const Vec2 a = ends[k].first, b = ends[k].second;
    table.segments.push_back(CrossableSegment{a, b, Vec2{b.x - a.x, b.y - a.y}, 0, k / 32});
  }
  for (size_t b = 0; b <= (ends.size() + 31) / 32; ++b) table.bucketFirst.push_back(std::min(ends.size(), 32 * b));
  return table;
}

::testing::AssertionResult OffersEveryPassingPair(const CrossableSegments& table) {
  std::set<std::pair<size_t, size_t>> offered;
  ForEachCrossablePair(
      table, CrossableSearch{true, 0.0}, [](size_t, size_t) { return true; },
      [&](size_t i, size_t j, const CrossableLine&, const CrossableLine&) {
        offered.emplace(std::min(i, j), std::max(i, j));
      });
  const size_t n = table.segments.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (Passes(table.segments[i], table.segments[j]) && !offered.count({i, j}))
        return ::testing::AssertionFailure() << "segments " << i << " and " << j << " pass the test but are not offered";
  return ::testing::AssertionSuccess();
}

Vec2 Along(double base, double angle, double t) { return Vec2{base + t * std::cos(angle), base + t * std::sin(angle)}; }

// Two dashes 350 px apart on one line at the border of two direction groups (2e-6 rad each),
// one in each group, pass the test by rounding alone. A segment whose direction lies 2048
// groups from the first dash's comes between them in the list.
TEST(CrossablePairs, NearlyParallelPairsAcrossTheBorderOfTwoDirectionGroups) {
  const CrossableSegments table = Table({
      {Vec2{671.36818702456947, 1057.9309509772058}, Vec2{853.24646616130542, 1366.7760398659295}},
      {Vec2{0, 0}, Along(0, (519289 + 2048.5) * 2e-6, 10)},
      {Vec2{163.92382657183498, 196.24642573335808}, Vec2{317.10083769296085, 456.35427280533884}},
  });
  ASSERT_TRUE(Passes(table.segments[0], table.segments[2])) << "the dashes no longer show the case";
  EXPECT_TRUE(OffersEveryPassingPair(table));
}

// Dashes along lines far from the origin, many of them at the border of two direction groups,
// among detours and segments turned from them by round numbers of groups.
TEST(CrossablePairs, OffersEveryPassingPairOfDashesOnLines) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> unit(0, 1);
  int passing = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const double base = std::pow(10.0, 2 + 2 * unit(rng));
    const double angle = trial % 2 ? std::round(unit(rng) * M_PI / 2e-6) * 2e-6 : unit(rng) * M_PI;
    std::vector<std::pair<Vec2, Vec2>> ends;
    for (int i = 0; i < 40; ++i) {
      const double t0 = 500.0 * i, t1 = t0 + 20 + 380 * unit(rng);
      ends.emplace_back(Along(base, angle, t0), Along(base, angle, t1));
      const double turn = (unit(rng) < 0.5 ? 2048 : 4096 * static_cast<int>(1 + 3 * unit(rng))) * 2e-6;
      const Vec2 end = Along(base, angle, t1);
      ends.emplace_back(end, Vec2{end.x + 10 * std::cos(angle + turn), end.y + 10 * std::sin(angle + turn)});
    }
    const CrossableSegments table = Table(ends);
    for (size_t i = 0; i < ends.size(); i += 2)
      for (size_t j = i + 2; j < ends.size(); j += 2) passing += Passes(table.segments[i], table.segments[j]);
    EXPECT_TRUE(OffersEveryPassingPair(table)) << "trial " << trial;
  }
  EXPECT_GT(passing, 0) << "no two dashes pass the test: the case shows nothing";
}

// The sweep's boxes in floats: rounded outwards, to the nearest float on each side, so that
// boxes that meet in doubles still meet. Values near float steps, beyond the float range, of
// both signs, zeros and values that are not numbers.
TEST(CrossablePairs, BoxesRoundOutwardsToFloats) {
  using crossable_detail::FloatAbove;
  using crossable_detail::FloatBelow;
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values = {0.0, -0.0, 1e-300, -1e-300, 1e-45, -1e-45, 1.0, 1.0 + 1e-12, 1.0 - 1e-12,
                                3.4e38, 3.5e38, -3.5e38, 1e300, -1e300, inf, -inf};
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 2000; ++i) values.push_back(unit(rng) * std::pow(10.0, 12 * unit(rng)));
  for (double v : values) {
    const float below = FloatBelow(v), above = FloatAbove(v);
    EXPECT_LE(static_cast<double>(below), v) << v;
    EXPECT_GE(static_cast<double>(above), v) << v;
    // No float lies between v and either bound.
    if (std::isfinite(below)) {
      EXPECT_GE(static_cast<double>(std::nextafter(below, INFINITY)), v) << v;
    }
    if (std::isfinite(above)) {
      EXPECT_LE(static_cast<double>(std::nextafter(above, -INFINITY)), v) << v;
    }
  }
  EXPECT_EQ(FloatBelow(nan), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(FloatAbove(nan), std::numeric_limits<float>::infinity());
}

}  // namespace
