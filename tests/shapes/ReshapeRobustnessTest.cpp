// Round Corners, Pucker & Bloat and Zig Zag on hostile input: random paths with repeated
// points, folds, values that are not finite, dense runs and short paths, under random
// arguments. Nothing may crash, hang or read outside a vertex list (the sanitizer build runs
// this too), and every output keeps within the size its rules allow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "ReshapeTestPaths.h"

using namespace reshape_test;

namespace {

double Hostile(std::mt19937& rng) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {std::nan(""), inf, -inf, 1e300, -1e300, 0.0, 1e-12};
  return values[rng() % 7];
}

OpPath RandomPath(std::mt19937& rng) {
  std::uniform_real_distribution<double> coord(-200, 200);
  const int n = static_cast<int>(rng() % 24);
  std::vector<PF_PathVertex> v;
  for (int i = 0; i < n; ++i) {
    const unsigned kind = rng() % 10;
    double x = coord(rng), y = coord(rng);
    if (kind == 0 && !v.empty()) x = v.back().x, y = v.back().y;  // a repeated point
    if (kind == 1) x = Hostile(rng);
    if (kind <= 5) {
      v.push_back(Sharp(x, y));
    } else {
      v.push_back(Smooth(x, y, x + coord(rng) / 4, y + coord(rng) / 4, x + coord(rng) / 4, y + coord(rng) / 4));
    }
  }
  OpPath p = PathOf(v, static_cast<uint8_t>(rng() % 2), rng() % 8 == 0 ? Hostile(rng) : 1.0);
  p.compoundMember = static_cast<uint8_t>(rng() % 2);
  if (rng() % 2) DensifyOpPath(&p, 2.0);
  return p;
}

double RandomArgument(std::mt19937& rng) {
  std::uniform_real_distribution<double> value(-60, 60);
  return rng() % 6 == 0 ? Hostile(rng) : value(rng);
}

}  // namespace

TEST(ReshapeRobustness, HostileInputKeepsWithinItsBounds) {
  std::mt19937 rng(2026);
  for (int trial = 0; trial < 1500; ++trial) {
    std::vector<OpPath> list;
    const int count = static_cast<int>(rng() % 4);
    for (int i = 0; i < count; ++i) list.push_back(RandomPath(rng));
    const std::vector<OpPath> before = list;
    const double arg = RandomArgument(rng);
    switch (trial % 3) {
      case 0:
        ApplyRoundCornersOp(&list, arg);
        break;
      case 1:
        ApplyPuckerBloatOp(&list, arg);
        break;
      default: {
        const double ridges = rng() % 5 == 0 ? Hostile(rng) : static_cast<double>(rng() % 6);
        try {
          ApplyZigZagOp(&list, arg, ridges, rng() % 2 == 0);
        } catch (const std::length_error&) {
          EXPECT_TRUE(ridges > 1e5) << ridges;  // only an absurd count exceeds the budget
          continue;
        }
        break;
      }
    }
    ASSERT_EQ(list.size(), before.size()) << trial;
    for (size_t i = 0; i < list.size(); ++i) {
      const size_t n = before[i].vertices.size(), m = list[i].vertices.size();
      EXPECT_EQ(list[i].closed, before[i].closed);
      const size_t bound = trial % 3 == 0 ? 2 * n   // a corner becomes two vertices
                           : trial % 3 == 1 ? n     // spans only ever collapse
                                            : 2 + n * 6;  // cnt + 1 points a segment, cnt ≤ 5
      EXPECT_LE(m, bound) << trial;
      // Paths too short to round or zig-zag stay (Pucker & Bloat still moves a lone vertex).
      if (n < 2 && trial % 3 != 1) {
        EXPECT_TRUE(SamePath(list[i], before[i])) << trial;
      }
    }
  }
}
