#include "shapes/RingDistance.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kRunEdges = 32;
constexpr size_t kBlockRuns = 16;

// Squared distance from p to edge i, computed exactly as the plain scan does.
double S_EdgeDistance2(const std::vector<PF_PathVertex>& ring, size_t i, Vec2 p) {
  const PF_PathVertex& a = ring[i];
  const PF_PathVertex& b = ring[(i + 1) % ring.size()];
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double len2 = ex * ex + ey * ey;
  double t = len2 > 1e-12 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  const double dx = p.x - (a.x + t * ex), dy = p.y - (a.y + t * ey);
  return dx * dx + dy * dy;
}

// A lower bound of every squared edge distance computed in the run. The closest point of an
// edge may round a few units in the last place outside the box, so the gap is narrowed by far
// more than that before it is squared, and the square shrunk again for its own rounding.
double S_RunLowerBound(const RingDistanceIndex::Box& r, Vec2 p) {
  const double slackX = 1e-9 * (std::fabs(r.minX) + std::fabs(r.maxX) + std::fabs(p.x)) + 1e-300;
  const double slackY = 1e-9 * (std::fabs(r.minY) + std::fabs(r.maxY) + std::fabs(p.y)) + 1e-300;
  const double gx = std::max(0.0, std::max(r.minX - p.x, p.x - r.maxX) - slackX);
  const double gy = std::max(0.0, std::max(r.minY - p.y, p.y - r.maxY) - slackY);
  return (gx * gx + gy * gy) * (1 - 1e-9);
}

void S_Grow(RingDistanceIndex::Box* b, const RingDistanceIndex::Box& r) {
  b->minX = std::min(b->minX, r.minX), b->minY = std::min(b->minY, r.minY);
  b->maxX = std::max(b->maxX, r.maxX), b->maxY = std::max(b->maxY, r.maxY);
}

// The smallest squared edge distance of the run, or of best where that is smaller. With a
// floor, it stops at an edge closer than the floor and sets *closer.
double S_RunMinimum(const RingDistanceIndex& index, size_t run, Vec2 p, double best, const double* floor = nullptr,
                    bool* closer = nullptr) {
  const size_t m = index.ring->size();
  const size_t end = std::min(m, (run + 1) * kRunEdges);
  for (size_t i = run * kRunEdges; i < end; ++i) {
    const double d2 = S_EdgeDistance2(*index.ring, i, p);
    // sqrt rounds monotonically, so one edge below the floor puts the minimum below it too.
    if (floor && d2 < best && std::sqrt(d2) < *floor) {
      *closer = true;
      return d2;
    }
    best = std::min(best, d2);
  }
  return best;
}

// The minimum over every run, nearest blocks and runs first skipped when they cannot hold it;
// with a floor, stops as soon as an edge closer than the floor turns up.
double S_Minimum(RingDistanceIndex* index, Vec2 p, const double* floor, bool* closer) {
  const size_t runs = index->runs.size();
  const size_t first = index->lastRun < runs ? index->lastRun : 0;
  double best = S_RunMinimum(*index, first, p, 1e30, floor, closer);
  if (closer && *closer) return best;
  for (size_t b = 0; b < index->blocks.size(); ++b) {
    if (S_RunLowerBound(index->blocks[b], p) > best) continue;
    const size_t end = std::min(runs, (b + 1) * kBlockRuns);
    for (size_t r = b * kBlockRuns; r < end; ++r) {
      if (r == first || S_RunLowerBound(index->runs[r], p) > best) continue;
      const double before = best;
      best = S_RunMinimum(*index, r, p, best, floor, closer);
      if (best < before) index->lastRun = r;
      if (closer && *closer) return best;
    }
  }
  return best;
}

}  // namespace

double DistanceToRing(const std::vector<PF_PathVertex>& ring, Vec2 p) {
  const size_t m = ring.size();
  if (m == 0) return 1e15;
  if (std::isnan(p.x) || std::isnan(p.y)) return p.x + p.y;  // no distance: the loop filter drops it
  double best = 1e30;
  for (size_t i = 0; i < m; ++i) best = std::min(best, S_EdgeDistance2(ring, i, p));
  return std::sqrt(best);
}

RingDistanceIndex BuildRingDistanceIndex(const std::vector<PF_PathVertex>& ring) {
  RingDistanceIndex index;
  index.ring = &ring;
  const size_t m = ring.size();
  for (size_t start = 0; start < m; start += kRunEdges) {
    RingDistanceIndex::Box r{1e300, 1e300, -1e300, -1e300};
    const size_t end = std::min(m, start + kRunEdges);
    for (size_t i = start; i <= end; ++i) {  // the edges' end points: one past the run
      const PF_PathVertex& v = ring[i % m];
      S_Grow(&r, RingDistanceIndex::Box{v.x, v.y, v.x, v.y});
    }
    if (index.runs.size() % kBlockRuns == 0) index.blocks.push_back(RingDistanceIndex::Box{1e300, 1e300, -1e300, -1e300});
    S_Grow(&index.blocks.back(), r);
    index.runs.push_back(r);
  }
  return index;
}

double DistanceToRingIndexed(RingDistanceIndex* index, Vec2 p) {
  if (index->ring->empty()) return 1e15;
  if (std::isnan(p.x) || std::isnan(p.y)) return p.x + p.y;
  return std::sqrt(S_Minimum(index, p, nullptr, nullptr));
}

bool RingDistanceAtLeast(RingDistanceIndex* index, Vec2 p, double floor) {
  // Every squared edge distance of a finite point is at least 0, or not a number and passed over.
  if (floor <= 0 && std::isfinite(p.x) && std::isfinite(p.y)) return true;
  if (index->ring->empty()) return 1e15 >= floor;
  if (std::isnan(p.x) || std::isnan(p.y)) return false;
  bool closer = false;
  const double best = S_Minimum(index, p, &floor, &closer);
  return !closer && std::sqrt(best) >= floor;
}
