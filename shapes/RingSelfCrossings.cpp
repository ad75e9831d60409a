#include "shapes/RingSelfCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "shapes/OpPath.h"
#include "shapes/RingCrossingSearch.h"

namespace {

// Keeps a loop that runs like the source, encloses enough area and has enough points at the
// offset distance (farFromSource(p)); leaves those points in loop order in *loop.
template <typename FarFromSource>
bool S_KeepLoop(std::vector<PF_PathVertex>* loop, double sourceArea2, FarFromSource farFromSource) {
  if (loop->size() < 3) return false;
  const double a2 = RingArea2(*loop);
  if (std::fabs(a2) < std::max(std::fabs(sourceArea2) * 1e-5, 50.0)) return false;
  if ((a2 < 0 ? -1 : 1) != (sourceArea2 < 0 ? -1 : 1)) return false;
  const size_t traced = loop->size();
  size_t kept = 0;
  for (const PF_PathVertex& p : *loop) {
    if (farFromSource(Vec2{p.x, p.y})) (*loop)[kept++] = p;
  }
  loop->resize(kept);
  return kept >= 3 && static_cast<double>(kept) >= 0.3 * static_cast<double>(traced);
}

// Cuts the ring at its crossings into loops and keeps the sound ones.
template <typename FarFromSource>
void S_TraceLoops(const std::vector<PF_PathVertex>& ring, RingCrossingSet crossings, double sourceArea2,
                  FarFromSource farFromSource, std::vector<std::vector<PF_PathVertex>>* out) {
  const size_t n = ring.size();
  std::vector<RingCrossingEntry>& occ = crossings.entries;
  // Occurrences in ring order: by segment, then parameter, ties by crossing number.
  std::sort(occ.begin(), occ.end(), [](const RingCrossingEntry& a, const RingCrossingEntry& b) {
    if (a.segment != b.segment) return a.segment < b.segment;
    if (a.param != b.param) return a.param < b.param;
    return a.crossing < b.crossing;
  });
  const size_t count = occ.size();
  std::vector<size_t> twin(count), first(crossings.points.size(), count);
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
  // The loops together hold about every ring point once and every crossing twice: with room
  // for that (memory is touched only as far as the longest loop), a loop seldom grows by
  // copying.
  std::vector<PF_PathVertex> loop;
  loop.reserve(n + count);
  for (size_t start = 0; start < count; ++start) {
    if (visited[start]) continue;
    loop.clear();
    size_t g = start;
    while (!visited[g]) {
      visited[g] = 1;
      const Vec2 p = crossings.points[occ[g].crossing];
      loop.push_back(SharpVertex(p.x, p.y));
      const size_t next = g + 1 == count ? 0 : g + 1;
      const size_t l = occ[g].segment, e = occ[next].segment;
      if (!(e == l && occ[next].param > occ[g].param && next == g + 1)) {
        size_t k = l;
        do {
          k = k + 1 == n ? 0 : k + 1;
          loop.push_back(ring[k]);
        } while (k != e);
      }
      g = twin[next];
    }
    if (S_KeepLoop(&loop, sourceArea2, farFromSource)) out->push_back(loop);
  }
}

}  // namespace

bool ResolveRingSelfCrossings(const std::vector<PF_PathVertex>& ring, const std::vector<PF_PathVertex>& source,
                              double distance, double sourceArea2,
                              std::vector<std::vector<PF_PathVertex>>* out) {
  RingDistanceIndex sourceIndex = BuildRingDistanceIndex(source);
  RingSearchRoom room;
  return ResolveRingSelfCrossings(ring, &sourceIndex, distance, sourceArea2, out, &room);
}

bool ResolveRingSelfCrossings(const std::vector<PF_PathVertex>& ring, RingDistanceIndex* source, double distance,
                              double sourceArea2, std::vector<std::vector<PF_PathVertex>>* out,
                              RingSearchRoom* room) {
  out->clear();
  if (ring.size() < 4) return false;
  RingCrossingSet crossings = FindRingSelfCrossings(ring, room);
  if (crossings.points.empty()) return false;
  const double floor = distance - 1;
  S_TraceLoops(ring, std::move(crossings), sourceArea2,
               [&](Vec2 p) { return RingDistanceAtLeast(source, p, floor); }, out);
  return true;
}

bool ResolveRingSelfCrossingsPlain(const std::vector<PF_PathVertex>& ring, const std::vector<PF_PathVertex>& source,
                                   double distance, double sourceArea2,
                                   std::vector<std::vector<PF_PathVertex>>* out) {
  out->clear();
  if (ring.size() < 4) return false;
  RingCrossingSet crossings = FindRingSelfCrossingsByBuckets(ring);
  if (crossings.points.empty()) return false;
  RingDistanceIndex sourceIndex = BuildRingDistanceIndex(source);
  S_TraceLoops(ring, std::move(crossings), sourceArea2,
               [&](Vec2 p) { return DistanceToRingIndexed(&sourceIndex, p) >= distance - 1; }, out);
  return true;
}

double RingArea2(const std::vector<PF_PathVertex>& vertices) {
  double a2 = 0.0;
  const size_t n = vertices.size();
  for (size_t i = 0; i < n; ++i) {
    const PF_PathVertex& p = vertices[i];
    const PF_PathVertex& q = vertices[i + 1 == n ? 0 : i + 1];
    a2 += p.x * q.y - p.y * q.x;
  }
  return a2;
}
