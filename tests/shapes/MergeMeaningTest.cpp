// What the boolean means, checked without the algorithm: for random overlapping polygons in
// general position, a point away from every edge lies inside the merged outlines (nonzero
// winding over all output paths) exactly when it lies inside the union, the difference or the
// intersection of the input polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "MergeFixtures.h"
#include "shapes/Operators.h"

namespace {

using namespace merge_test;

using Poly = std::vector<Vec2>;

double SegmentDistance(const Vec2& p, const Vec2& a, const Vec2& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

double OutlineDistance(const Vec2& p, const Poly& poly) {
  double best = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) best = std::min(best, SegmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
  return best;
}

// Proper crossings of the edges of two polygons, with the sine of their angle.
struct EdgeCrossing {
  Vec2 at;
  double sine;
};

std::vector<EdgeCrossing> Crossings(const Poly& a, const Poly& b) {
  std::vector<EdgeCrossing> out;
  for (size_t i = 0; i < a.size(); ++i) {
    const Vec2 p = a[i], e{a[(i + 1) % a.size()].x - p.x, a[(i + 1) % a.size()].y - p.y};
    for (size_t j = 0; j < b.size(); ++j) {
      const Vec2 q = b[j], f{b[(j + 1) % b.size()].x - q.x, b[(j + 1) % b.size()].y - q.y};
      const double d = e.x * f.y - e.y * f.x;
      if (d == 0) continue;
      const double t = ((q.x - p.x) * f.y - (q.y - p.y) * f.x) / d;
      const double u = ((q.x - p.x) * e.y - (q.y - p.y) * e.x) / d;
      if (t < 0 || t > 1 || u < 0 || u > 1) continue;
      out.push_back({Vec2{p.x + t * e.x, p.y + t * e.y}, std::fabs(d) / (std::hypot(e.x, e.y) * std::hypot(f.x, f.y))});
    }
  }
  return out;
}

// A star-shaped polygon around (cx, cy): simple, turning one way.
Poly StarPolygon(std::mt19937& rng, double cx, double cy, bool clockwise) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = 5 + static_cast<int>(unit(rng) * 6);
  Poly poly;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.7 * unit(rng)) / n * (clockwise ? 1 : -1);
    const double r = 25 + 35 * unit(rng);
    poly.push_back(Vec2{cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return poly;
}

// General position: every two polygons cross; no vertex lies within 1 px of another
// polygon's edges; crossings are 1 px apart and none is shallower than about 6 degrees.
bool InGeneralPosition(const std::vector<Poly>& polys) {
  std::vector<Vec2> all;
  for (size_t i = 0; i < polys.size(); ++i) {
    for (size_t j = 0; j < polys.size(); ++j) {
      if (i == j) continue;
      for (const Vec2& v : polys[i])
        if (OutlineDistance(v, polys[j]) < 1.0) return false;
      if (j < i) continue;
      const std::vector<EdgeCrossing> cs = Crossings(polys[i], polys[j]);
      if (cs.empty()) return false;
      for (const EdgeCrossing& c : cs) {
        if (c.sine < 0.1) return false;
        for (const Vec2& o : all)
          if (std::hypot(o.x - c.at.x, o.y - c.at.y) < 1.0) return false;
        all.push_back(c.at);
      }
    }
  }
  return true;
}

int PolyWinding(const Poly& poly, double x, double y) { return Winding(Polygon(poly), x, y); }

bool BooleanHolds(int32_t mode, const std::vector<Poly>& polys, double x, double y) {
  std::vector<bool> in;
  for (const Poly& p : polys) in.push_back(PolyWinding(p, x, y) != 0);
  if (mode == 2) return std::find(in.begin(), in.end(), true) != in.end();
  if (mode == 4) return std::find(in.begin(), in.end(), false) == in.end();
  return in[0] && std::find(in.begin() + 1, in.end(), true) == in.end();
}

TEST(MergeMeaning, RandomPolygonsInGeneralPosition) {
  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> centre(70.0, 130.0);
  int trials = 0, mismatches = 0;
  while (trials < 150) {
    const bool clockwise = rng() % 2 == 0;
    const int count = 2 + static_cast<int>(rng() % 2);
    std::vector<Poly> polys;
    for (int k = 0; k < count; ++k) polys.push_back(StarPolygon(rng, centre(rng), centre(rng), clockwise));
    if (!InGeneralPosition(polys)) continue;
    ++trials;
    std::vector<OpPath> given;
    for (const Poly& p : polys) given.push_back(Polygon(p));
    for (int32_t mode : {2, 3, 4}) {
      std::vector<OpPath> out = given;
      ApplyMergeOp(&out, mode, false);
      for (const OpPath& p : out) ASSERT_EQ(p.closed, 1) << "trial " << trials << " mode " << mode;
      for (double y = 0.5; y < 200; y += 4.0) {
        for (double x = 0.5; x < 200; x += 4.0) {
          bool nearEdge = false;
          for (const Poly& p : polys) nearEdge = nearEdge || OutlineDistance(Vec2{x, y}, p) < 1.0;
          if (nearEdge) continue;
          const bool expected = BooleanHolds(mode, polys, x, y);
          const bool inside = TotalWinding(out, x, y) != 0;
          if (inside != expected && ++mismatches <= 10)
            ADD_FAILURE() << "trial " << trials << " mode " << mode << " at " << x << ", " << y << ": inside "
                          << inside << ", boolean " << expected;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
