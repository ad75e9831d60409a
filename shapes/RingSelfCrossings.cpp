#include "shapes/RingSelfCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "sdk/Saturate.h"
#include "shapes/OpPath.h"
#include "shapes/RingDistance.h"

namespace {

constexpr size_t kBucketSegments = 32;

struct Box {
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
};

void S_Grow(Box* b, const PF_PathVertex& p) {
  b->minX = std::min(b->minX, p.x);
  b->minY = std::min(b->minY, p.y);
  b->maxX = std::max(b->maxX, p.x);
  b->maxY = std::max(b->maxY, p.y);
}

// Touching boxes overlap; there is no margin.
bool S_Overlap(const Box& a, const Box& b) {
  return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

// A crossing's place on one segment.
struct Entry {
  size_t segment;
  double param;
  size_t crossing;
};

// The half-pixel grid cell of a crossing; coordinates beyond the 64-bit range saturate.
int64_t S_GridKey(double v) {
  return SaturatingTrunc(std::floor(2 * v + 0.5), std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(), 0);
}

// Records every crossing between non-neighbouring segments, bucket pairs pruned by their
// boxes. A crossing at a segment's end counts only on the segment starting there; one in
// the half-pixel cell of an earlier one is the same crossing.
void S_FindCrossings(const std::vector<PF_PathVertex>& r, std::vector<Vec2>* points, std::vector<Entry>* entries) {
  const size_t n = r.size();
  const size_t buckets = (n + kBucketSegments - 1) / kBucketSegments;
  std::vector<Box> boxes(buckets);
  for (size_t k = 0; k < n; ++k) {
    S_Grow(&boxes[k / kBucketSegments], r[k]);
    S_Grow(&boxes[k / kBucketSegments], r[(k + 1) % n]);
  }
  std::set<std::pair<int64_t, int64_t>> keys;
  for (size_t b1 = 0; b1 < buckets; ++b1) {
    for (size_t b2 = b1; b2 < buckets; ++b2) {
      if (!S_Overlap(boxes[b1], boxes[b2])) continue;
      const size_t iEnd = std::min(n, (b1 + 1) * kBucketSegments);
      const size_t jEnd = std::min(n, (b2 + 1) * kBucketSegments);
      for (size_t i = b1 * kBucketSegments; i < iEnd; ++i) {
        const PF_PathVertex& a = r[i];
        const double dax = r[(i + 1) % n].x - a.x, day = r[(i + 1) % n].y - a.y;
        for (size_t j = (b1 == b2 ? i + 2 : b2 * kBucketSegments); j < jEnd; ++j) {
          if (j <= i + 1 || (i == 0 && j == n - 1)) continue;
          const PF_PathVertex& b = r[j];
          const double dbx = r[(j + 1) % n].x - b.x, dby = r[(j + 1) % n].y - b.y;
          const double den = dax * dby - dbx * day;
          if (!(std::fabs(den) >= 1e-12)) continue;  // parallel, degenerate or not a number
          const double wx = b.x - a.x, wy = b.y - a.y;
          const double t = (wx * dby - wy * dbx) / den;
          const double u = (wx * day - wy * dax) / den;
          // Written as true comparisons, so a parameter that is not a number is no crossing.
          if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) continue;
          if (t >= 0.999999999 || u >= 0.999999999) continue;
          const Vec2 p{a.x + t * dax, a.y + t * day};
          if (!keys.emplace(S_GridKey(p.x), S_GridKey(p.y)).second) continue;
          const size_t c = points->size();
          points->push_back(p);
          entries->push_back(Entry{i, t, c});
          entries->push_back(Entry{j, u, c});
        }
      }
    }
  }
}


// Keeps a loop that runs like the source, encloses enough area and has enough points at the
// offset distance; returns those points in loop order, or nothing.
bool S_KeepLoop(const std::vector<PF_PathVertex>& loop, RingDistanceIndex* source, double distance,
                double sourceArea2, std::vector<PF_PathVertex>* kept) {
  if (loop.size() < 3) return false;
  const double a2 = RingArea2(loop);
  if (std::fabs(a2) < std::max(std::fabs(sourceArea2) * 1e-5, 50.0)) return false;
  if ((a2 < 0 ? -1 : 1) != (sourceArea2 < 0 ? -1 : 1)) return false;
  for (const PF_PathVertex& p : loop) {
    if (DistanceToRingIndexed(source, Vec2{p.x, p.y}) >= distance - 1) kept->push_back(p);
  }
  return kept->size() >= 3 && static_cast<double>(kept->size()) >= 0.3 * static_cast<double>(loop.size());
}

}  // namespace

bool ResolveRingSelfCrossings(const std::vector<PF_PathVertex>& ring, const std::vector<PF_PathVertex>& source,
                              double distance, double sourceArea2,
                              std::vector<std::vector<PF_PathVertex>>* out) {
  out->clear();
  const size_t n = ring.size();
  if (n < 4) return false;
  std::vector<Vec2> points;
  std::vector<Entry> occ;
  S_FindCrossings(ring, &points, &occ);
  if (points.empty()) return false;

  // Occurrences in ring order: by segment, then parameter, ties by crossing number.
  std::sort(occ.begin(), occ.end(), [](const Entry& a, const Entry& b) {
    if (a.segment != b.segment) return a.segment < b.segment;
    if (a.param != b.param) return a.param < b.param;
    return a.crossing < b.crossing;
  });
  const size_t count = occ.size();
  std::vector<size_t> twin(count), first(points.size(), count);
  for (size_t l = 0; l < count; ++l) {
    size_t& f = first[occ[l].crossing];
    if (f == count) {
      f = l;
    } else {
      twin[l] = f;
      twin[f] = l;
    }
  }

  // Trace: along the ring to the next occurrence, then over to the other strand.
  std::vector<uint8_t> visited(count, 0);
  RingDistanceIndex sourceIndex = BuildRingDistanceIndex(source);
  std::vector<PF_PathVertex> loop, kept;
  for (size_t start = 0; start < count; ++start) {
    if (visited[start]) continue;
    loop.clear();
    size_t g = start;
    while (!visited[g]) {
      visited[g] = 1;
      const Vec2 p = points[occ[g].crossing];
      loop.push_back(SharpVertex(p.x, p.y));
      const size_t next = (g + 1) % count;
      const size_t l = occ[g].segment, e = occ[next].segment;
      if (!(e == l && occ[next].param > occ[g].param && next == g + 1)) {
        size_t k = l;
        do {
          k = (k + 1) % n;
          loop.push_back(ring[k]);
        } while (k != e);
      }
      g = twin[next];
    }
    kept.clear();
    if (S_KeepLoop(loop, &sourceIndex, distance, sourceArea2, &kept)) out->push_back(kept);
  }
  return true;
}

double RingArea2(const std::vector<PF_PathVertex>& vertices) {
  double a2 = 0.0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    const PF_PathVertex& p = vertices[i];
    const PF_PathVertex& q = vertices[(i + 1) % vertices.size()];
    a2 += p.x * q.y - p.y * q.x;
  }
  return a2;
}
