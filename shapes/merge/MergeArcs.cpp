/*
 * Cuts a ring into arcs, one per kept crossing, running from each crossing to the next along the
 * ring. KeepRingArcs then keeps each arc whose test point passes the mode's keep test against the
 * other rings, each ring in its own shift.
 */
#include "shapes/merge/MergeArcs.h"

#include <cmath>

#include "shapes/merge/MergeConstants.h"
#include "shapes/merge/MergeKeep.h"

namespace {

bool NearCrossing(const Vec2& p, const MergeCross& c) {
  return std::fabs(p.x - c.x) < kMergeArcPointGap && std::fabs(p.y - c.y) < kMergeArcPointGap;
}

}  // namespace

std::vector<MergeArc> CutRingArcs(const std::vector<Vec2>& ring, const std::vector<MergeCross>& kept) {
  const size_t n = ring.size();
  const size_t m = kept.size();
  std::vector<MergeArc> arcs;
  arcs.reserve(m);
  for (size_t k = 0; k < m; ++k) {
    const size_t next = (k + 1) % m;
    const MergeCross& from = kept[k];
    const MergeCross& to = kept[next];
    const double a = from.param;
    double b = to.param;
    // The last arc, and any arc whose end param does not lie ahead of its start, wraps past the
    // ring's end. With n = 10, a = 8.5 and b = 2.3, b becomes 12.3, so idx runs 9 to 12 and takes
    // ring points 9, 0, 1 and 2.
    if (next == 0 || b <= a) b += static_cast<double>(n);
    MergeArc arc{Vec2{from.x, from.y}};
    // Parameters lie in [0, n], so their floors fit any index.
    for (size_t idx = static_cast<size_t>(std::floor(a)) + 1; static_cast<double>(idx) < b; ++idx) {
      const Vec2& p = ring[idx % n];
      // Snapping can put a crossing onto a ring point; skipping that point keeps the arc from
      // repeating its own end.
      if (NearCrossing(p, from) || NearCrossing(p, to)) continue;
      arc.push_back(p);
    }
    arc.push_back(Vec2{to.x, to.y});
    arcs.push_back(std::move(arc));
  }
  return arcs;
}

Vec2 MergeArcTestPoint(const MergeArc& arc) {
  if (arc.size() == 2) return Vec2{(arc[0].x + arc[1].x) / 2.0, (arc[0].y + arc[1].y) / 2.0};
  return arc[arc.size() / 2];
}

void KeepRingArcs(const MergeRingSet& rings, uint64_t r, const std::vector<MergeCross>& kept, int32_t mode,
                  std::vector<MergeArc>* keptArcs) {
  // Every arc holds at least its two end crossings.
  for (MergeArc& arc : CutRingArcs(rings.points[r], kept)) {
    const Vec2 p = MergeArcTestPoint(arc);
    if (MergeKeepArcBoxed(rings, r, p.x, p.y, mode)) keptArcs->push_back(std::move(arc));
  }
}
