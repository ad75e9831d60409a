// The duplicate rule's grid against a scan of the whole hit list: points just inside and just
// outside 1.5 px of a hit, across cell borders, at coordinates where rounding reaches the
// window's margin, with hits outside the box and hits that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "paths/HitGrid.h"
#include "paths/HitIndex.h"

namespace {

bool NearByScan(const std::vector<Hit>& hits, const Vec2& p) {
  for (const Hit& h : hits) {
    if ((h.x - p.x) * (h.x - p.x) + (h.y - p.y) * (h.y - p.y) < 2.25) return true;
  }
  return false;
}

// A point at the given offset from a hit, the offset turned by a random angle or along an axis.
Vec2 Near(std::mt19937_64& rng, const Vec2& h, double distance) {
  const double a = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                       ? std::uniform_int_distribution<int>(0, 3)(rng) * 1.5707963267948966
                       : std::uniform_real_distribution<double>(0, 6.283185307179586)(rng);
  return Vec2{h.x + distance * std::cos(a), h.y + distance * std::sin(a)};
}

TEST(HitGrid, AgreesWithAScanOfTheList) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Boxes at the origin, at 2^31 (where a double's step is 2^-21 px) and at 2^33.
  const double origins[] = {0.0, 2147483648.0 - 37.0, 8589934592.0 + 5.0};
  size_t nearCount = 0, farCount = 0;
  for (const double origin : origins) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      std::mt19937_64 rng(seed * 31 + static_cast<uint64_t>(origin));
      const double side = std::uniform_real_distribution<double>(4, 300)(rng);
      const Box box{origin, origin - 11.0, origin + side, origin - 11.0 + side / 2};
      const auto inBox = [&](double fx, double fy) {
        return Vec2{box.loX + fx * (box.hiX - box.loX), box.loY + fy * (box.hiY - box.loY)};
      };
      std::uniform_real_distribution<double> unit(0, 1);
      // Hits on cell borders of the grid (multiples of 4 px from the box's corner, of 8 px
      // among them) or anywhere,
      // some outside the box within reach of it, and a few that are not finite.
      std::vector<Hit> hits{Hit{kNaN, box.loY, 0, 0}, Hit{box.loX, std::numeric_limits<double>::infinity(), 0, 0}};
      for (int k = 0; k < 60; ++k) {
        Vec2 h = inBox(unit(rng) * 1.02 - 0.01, unit(rng) * 1.02 - 0.01);
        if (k % 3 == 0) h.x = box.loX + 4.0 * std::floor((h.x - box.loX) / 4.0);
        if (k % 5 == 0) h.y = box.loY + 4.0 * std::floor((h.y - box.loY) / 4.0);
        if (k % 7 == 0) h.x = box.loX - std::uniform_real_distribution<double>(0, 1.6)(rng);
        hits.push_back(Hit{h.x, h.y, 0, 0});
      }
      // Cells of 4 px, and of 8 px where the cells of 4 px would be one too many.
      const double cells4 = (std::floor(side / 4) + 1) * (std::floor(side / 8) + 1);
      HitGrid grid = MakeHitGrid(box, seed % 2 == 0 ? 1e6 : cells4 - 1);
      ASSERT_GT(grid.nx, 0);
      ASSERT_EQ(grid.scale, seed % 2 == 0 ? 0.25 : 0.125);
      const size_t half = hits.size() / 2;
      std::vector<Hit> list(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(half));
      EnterNewHits(list, &grid);
      for (size_t more = half; more <= hits.size(); ++more) {
        // Points just within and just beyond 1.5 px of a hit, and points anywhere in the box.
        for (int probe = 0; probe < 20; ++probe) {
          const Hit& h = list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
          const double distances[] = {1.5 * (1 - 1e-15), 1.5 - 1e-7, 1.5, 1.5 + 1e-7, unit(rng) * 2};
          Vec2 p = std::isfinite(h.x) && std::isfinite(h.y) ? Near(rng, Vec2{h.x, h.y}, distances[probe % 5])
                                                            : inBox(unit(rng), unit(rng));
          if (probe % 4 == 3) p = inBox(unit(rng), unit(rng));
          p.x = std::min(std::max(p.x, box.loX), box.hiX);
          p.y = std::min(std::max(p.y, box.loY), box.hiY);
          ASSERT_TRUE(InHitGrid(grid, p));
          const bool want = NearByScan(list, p);
          ASSERT_EQ(IsNearGridHit(grid, list, p), want) << "origin " << origin << " seed " << seed << " at ("
                                                        << p.x << ", " << p.y << ")";
          (want ? nearCount : farCount) += 1;
        }
        if (more < hits.size()) list.push_back(hits[more]);
        EnterNewHits(list, &grid);
      }
    }
  }
  // Both answers, many times over.
  EXPECT_GT(nearCount, 5000u);
  EXPECT_GT(farCount, 5000u);
}

TEST(HitGrid, CoarserOrLeftOutWhereTheBoxWouldTakeTooManyCellsOrIsNotFinite) {
  // 100 x 100 cells of 4 px; one more column takes cells of 8 px; 8 px cells, 100 x 100 again.
  EXPECT_EQ(MakeHitGrid(Box{0, 0, 399, 399}, 10000).scale, 0.25);
  EXPECT_EQ(MakeHitGrid(Box{0, 0, 399, 399}, 10000).nx, 100);
  EXPECT_EQ(MakeHitGrid(Box{0, 0, 400, 399}, 10000).scale, 0.125);
  EXPECT_EQ(MakeHitGrid(Box{0, 0, 400, 399}, 10000).nx, 51);
  EXPECT_GT(MakeHitGrid(Box{0, 0, 799, 799}, 10000).nx, 0);
  EXPECT_EQ(MakeHitGrid(Box{0, 0, 800, 799}, 10000).nx, 0);
  EXPECT_EQ(MakeHitGrid(Box{0, 0, std::numeric_limits<double>::infinity(), 1}, 1e9).nx, 0);
  EXPECT_EQ(MakeHitGrid(Box{std::numeric_limits<double>::quiet_NaN(), 0, 1, 1}, 1e9).nx, 0);
  EXPECT_FALSE(InHitGrid(MakeHitGrid(Box{0, 0, 800, 799}, 10000), Vec2{1, 1}));
}

}  // namespace
