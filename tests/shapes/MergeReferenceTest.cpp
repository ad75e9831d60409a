// The fast forms of the crossing search and the keep test against plain forms written here
// from the rules, bit for bit, on random and adversarial rings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "MergeFixtures.h"
#include "shapes/merge/MergeCrossings.h"
#include "shapes/merge/MergeKeep.h"
#include "shapes/merge/MergeRings.h"

namespace {

using namespace merge_test;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Box {
  double minX, minY, maxX, maxY;
};

// Blocks of 32 segments, boxes over both ends of each segment.
std::vector<Box> PlainBoxes(const std::vector<Vec2>& ring) {
  const size_t n = ring.size();
  std::vector<Box> boxes;
  for (size_t first = 0; first < n; first += 32) {
    Box b{ring[first].x, ring[first].y, ring[first].x, ring[first].y};
    for (size_t s = first; s < std::min(n, first + 32); ++s) {
      for (const Vec2& p : {ring[s], ring[(s + 1) % n]}) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
      }
    }
    boxes.push_back(b);
  }
  return boxes;
}

// The crossing search exactly as the rules read: pairs of rings, pairs of blocks with 0.5
// slack, every segment pair with both segments shifted, then snapping within 0.3.
std::vector<std::vector<MergeCross>> PlainCrossings(const MergeRingSet& rings) {
  const size_t count = rings.points.size();
  std::vector<std::vector<MergeCross>> lists(count);
  for (size_t a = 0; a < count; ++a) {
    for (size_t b = a + 1; b < count; ++b) {
      const std::vector<Vec2>& A = rings.points[a];
      const std::vector<Vec2>& B = rings.points[b];
      const size_t na = A.size(), nb = B.size();
      const std::vector<Box> ba = PlainBoxes(A), bb = PlainBoxes(B);
      const double jax = rings.jitterX[a], jay = rings.jitterY[a], jbx = rings.jitterX[b], jby = rings.jitterY[b];
      for (size_t i = 0; i < ba.size(); ++i) {
        for (size_t j = 0; j < bb.size(); ++j) {
          if (ba[i].minX > bb[j].maxX + 0.5 || bb[j].minX - 0.5 > ba[i].maxX || ba[i].minY > bb[j].maxY + 0.5 ||
              bb[j].minY - 0.5 > ba[i].maxY)
            continue;
          for (size_t s = 32 * i; s < std::min(na, 32 * i + 32); ++s) {
            for (size_t t = 32 * j; t < std::min(nb, 32 * j + 32); ++t) {
              const double p1x = A[s].x + jax, p1y = A[s].y + jay;
              const double ex = (A[(s + 1) % na].x + jax) - p1x, ey = (A[(s + 1) % na].y + jay) - p1y;
              const double q1x = B[t].x + jbx, q1y = B[t].y + jby;
              const double fx = (B[(t + 1) % nb].x + jbx) - q1x, fy = (B[(t + 1) % nb].y + jby) - q1y;
              const double d = ex * fy - ey * fx;
              if (std::fabs(d) < 1e-12) continue;
              const double wx = q1x - p1x, wy = q1y - p1y;
              const double tp = (wx * fy - wy * fx) / d;
              const double u = (wx * ey - wy * ex) / d;
              if (!(0.0 <= tp && tp <= 1.0 && 0.0 <= u && u <= 1.0)) continue;
              double x = p1x + tp * ex, y = p1y + tp * ey;
              double best = 0.3;
              const Vec2 ends[4] = {A[s], A[(s + 1) % na], B[t], B[(t + 1) % nb]};
              const Vec2* pick = nullptr;
              for (const Vec2& p : ends) {
                const double dist = std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
                if (dist < best) {
                  best = dist;
                  pick = &p;
                }
              }
              if (pick) {
                x = pick->x;
                y = pick->y;
              }
              lists[a].push_back(MergeCross{static_cast<double>(s) + tp, x, y});
              lists[b].push_back(MergeCross{static_cast<double>(t) + u, x, y});
            }
          }
        }
      }
    }
  }
  return lists;
}

// Random star-shaped polygons, with vertices snapped to a coarse grid now and then so that
// rings share vertices and run along each other's edges.
std::vector<OpPath> RandomPaths(std::mt19937& rng, int count, double scale) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<OpPath> paths;
  for (int k = 0; k < count; ++k) {
    const double cx = scale * (20 + 60 * unit(rng)), cy = scale * (20 + 60 * unit(rng));
    const int n = 3 + static_cast<int>(unit(rng) * 9);
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / n;
      const double r = scale * (10 + 40 * unit(rng));
      Vec2 p{cx + r * std::cos(a), cy + r * std::sin(a)};
      if (unit(rng) < 0.3) p = Vec2{std::round(p.x / (10 * scale)) * 10 * scale, std::round(p.y / (10 * scale)) * 10 * scale};
      pts.push_back(p);
    }
    paths.push_back(Polygon(pts, unit(rng) < 0.8));
  }
  return paths;
}

// Hand-made troubles: shared edges, a copy, T-junctions, a ring through another's vertex,
// collinear rings.
std::vector<std::vector<OpPath>> AdversarialLists() {
  return {
      {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
      {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), Rect(5, 10, 15, 20)},
      {Rect(0, 0, 10, 10), Rect(10, 2, 20, 8)},
      {Rect(0, 0, 10, 10), Polygon({{10, 10}, {20, 5}, {20, 15}})},
      {Polygon({{0, 0}, {30, 0}}, false), Polygon({{10, -5}, {10, 0}, {20, 0}, {20, -5}}), Rect(5, 0, 25, 0)},
      {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8), Rect(2, 2, 8, 8), Rect(-1, 4, 11, 6)},
  };
}

void ExpectSameCrossings(const MergeRingSet& rings, const char* what) {
  const std::vector<std::vector<MergeCross>> fast = FindMergeCrossings(rings);
  const std::vector<std::vector<MergeCross>> plain = PlainCrossings(rings);
  ASSERT_EQ(fast.size(), plain.size()) << what;
  for (size_t r = 0; r < fast.size(); ++r) {
    ASSERT_EQ(fast[r].size(), plain[r].size()) << what << " ring " << r;
    for (size_t k = 0; k < fast[r].size(); ++k) {
      EXPECT_TRUE(SameBits(fast[r][k].param, plain[r][k].param) && SameBits(fast[r][k].x, plain[r][k].x) &&
                  SameBits(fast[r][k].y, plain[r][k].y))
          << what << " ring " << r << " crossing " << k;
    }
  }
}

TEST(MergeReference, CrossingSearchMatchesThePlainForm) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 200; ++trial) {
    const double scale = trial % 4 == 0 ? 1e-3 : trial % 4 == 1 ? 1e5 : 1.0;
    const MergeRingSet rings = BuildMergeRings(RandomPaths(rng, 2 + trial % 5, scale));
    ExpectSameCrossings(rings, "random");
  }
  for (const std::vector<OpPath>& list : AdversarialLists()) ExpectSameCrossings(BuildMergeRings(list), "adversarial");
}

// Points to ask the keep test about: random ones, every ring point, edge midpoints, points on
// the box edges of rings and buckets (where the box skip decides), and non-finite ones.
std::vector<Vec2> ProbePoints(const MergeRingSet& rings, std::mt19937& rng) {
  std::vector<Vec2> probes;
  MergeBox all = rings.bounds[0];
  for (const MergeBox& b : rings.bounds) {
    all.minX = std::min(all.minX, b.minX);
    all.minY = std::min(all.minY, b.minY);
    all.maxX = std::max(all.maxX, b.maxX);
    all.maxY = std::max(all.maxY, b.maxY);
  }
  std::uniform_real_distribution<double> ux(all.minX - 1, all.maxX + 1), uy(all.minY - 1, all.maxY + 1);
  for (int i = 0; i < 200; ++i) probes.push_back(Vec2{ux(rng), uy(rng)});
  for (size_t r = 0; r < rings.points.size(); ++r) {
    const std::vector<Vec2>& ring = rings.points[r];
    // Dense rings are probed at about 60 of their points.
    const size_t stride = 1 + ring.size() / 60;
    for (size_t s = 0; s < ring.size(); s += stride) {
      const Vec2& p = ring[s];
      const Vec2& q = ring[(s + 1) % ring.size()];
      probes.push_back(p);
      probes.push_back(Vec2{(p.x + q.x) / 2, (p.y + q.y) / 2});
      // The keep test shifts its point by the difference of two ring shifts; these land the
      // shifted point on a ring vertex.
      for (size_t o = 0; o < rings.points.size(); ++o)
        probes.push_back(Vec2{p.x - rings.jitterX[o] + rings.jitterX[r], p.y - rings.jitterY[o] + rings.jitterY[r]});
    }
    for (size_t k = 0; k < rings.boxes[r].size(); k += stride) {
      const MergeBox& b = rings.boxes[r][k];
      probes.push_back(Vec2{b.maxX, b.minY});
      probes.push_back(Vec2{b.maxX, b.maxY});
      probes.push_back(Vec2{std::nextafter(b.maxX, 1e308), (b.minY + b.maxY) / 2});
      probes.push_back(Vec2{b.minX, std::nextafter(b.maxY, -1e308)});
    }
  }
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (const Vec2& p : {Vec2{nan, 5}, Vec2{5, nan}, Vec2{inf, 5}, Vec2{-inf, 5}, Vec2{5, inf}, Vec2{1e308, 1e308}})
    probes.push_back(p);
  return probes;
}

void ExpectSameKeep(const MergeRingSet& rings, std::mt19937& rng, const char* what) {
  for (const Vec2& p : ProbePoints(rings, rng)) {
    for (uint64_t r = 0; r < rings.points.size(); ++r) {
      for (int32_t mode : {2, 3, 4}) {
        // Both forms on one ring alone, and the whole keep test.
        const double px = p.x + rings.jitterX[r], py = p.y + rings.jitterY[r];
        ASSERT_EQ(MergeKeepArcBoxed(rings, r, p.x, p.y, mode),
                  MergeKeepArc(rings.points, rings.jitterX, rings.jitterY, r, p.x, p.y, mode))
            << what << " at " << p.x << ", " << p.y << " ring " << r << " mode " << mode << " (" << px << ", "
            << py << ")";
      }
    }
  }
}

TEST(MergeReference, BoxedKeepTestMatchesThePlainForm) {
  std::mt19937 rng(23);
  for (int trial = 0; trial < 45; ++trial) {
    // Small coordinates sit below the shifts; huge ones swallow the shifts and make the
    // winding products overflow.
    const double scale = trial % 5 == 0 ? 1e200 : trial % 5 == 1 ? 1e-4 : 1.0;
    const MergeRingSet rings = BuildMergeRings(RandomPaths(rng, 2 + trial % 4, scale));
    ASSERT_FALSE(rings.points.empty());
    ExpectSameKeep(rings, rng, "random");
  }
  for (const std::vector<OpPath>& list : AdversarialLists()) ExpectSameKeep(BuildMergeRings(list), rng, "adversarial");
}

// The plain winding test itself on a square, clockwise and counter-clockwise.
TEST(MergeReference, NonzeroWinding) {
  const std::vector<Vec2> cw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Vec2> ccw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const std::vector<Vec2> twice = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Vec2> figureEight = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};  // two lobes of opposite turn
  struct Case {
    const char* name;
    std::vector<Vec2> ring;
    Vec2 p;
    bool inside;
  };
  const Case cases[] = {
      {"cw inside", cw, {5, 5}, true},     {"ccw inside", ccw, {5, 5}, true},
      {"cw outside", cw, {15, 5}, false},  {"cw left of it", cw, {-5, 5}, false},
      {"twice round", twice, {5, 5}, true}, {"lobe", figureEight, {9, 5}, true},
      {"between lobes", figureEight, {5, 1}, false},
      // Edges count from their lower end up to, not including, their upper end.
      {"on the top edge's height", cw, {5, 0}, true}, {"on the bottom edge's height", cw, {5, 10}, false},
      {"on the right side", cw, {10, 5}, false}, {"on the left side", cw, {0, 5}, true},
      {"empty ring", {}, {0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInPolylineNonzero(c.ring, c.p.x, c.p.y), c.inside) << c.name;
}

}  // namespace
