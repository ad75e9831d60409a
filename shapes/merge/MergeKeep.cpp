#include "shapes/merge/MergeKeep.h"

#include <algorithm>

#include "shapes/VertexGeometry.h"
#include "shapes/merge/MergeConstants.h"

namespace {

// No edge inside the box adds to the winding number of (px, py) when py lies outside the
// box's y span (the edge tests above need min y <= py < max y), or when the whole box lies
// left of the point: for an edge with both x below px the computed isLeft is never positive
// on an upward edge and never negative on a downward one, since rounding is monotone and the
// factors compare the same way rounded as exact.
bool BoxAddsNothing(const MergeBox& box, double px, double py) {
  return !(box.minY <= py && py < box.maxY) || box.maxX < px;
}

// The keep rules of the modes over `inside(i)` (point inside ring i) and `empty(i)`. Rings
// are asked in ascending order and the first that decides ends the test.
template <typename Inside, typename Empty>
bool KeepRuleT(size_t count, size_t r, int32_t mode, Inside inside, Empty empty) {
  if (mode == kMergeSubtract) {
    if (r != 0 && (empty(0) || !inside(0))) return false;
    for (size_t i = 1; i < count; ++i)
      if (i != r && inside(i)) return false;
    return true;
  }
  if (mode == kMergeIntersect) {
    for (size_t i = 0; i < count; ++i)
      if (i != r && (empty(i) || !inside(i))) return false;
    return true;
  }
  for (size_t i = 0; i < count; ++i)
    if (i != r && !empty(i) && inside(i)) return false;
  return true;
}

}  // namespace

bool PointInPolylineNonzero(const std::vector<Vec2>& ring, double x, double y) {
  const size_t n = ring.size();
  int winding = 0;
  for (size_t e = 1; e <= n; ++e) {
    const Vec2& p = ring[e - 1];
    const Vec2& q = ring[e % n];
    winding += EdgeWinding(p.x, p.y, q.x, q.y, x, y);
  }
  return winding != 0;
}

bool MergeKeepArc(const std::vector<std::vector<Vec2>>& rings, const std::vector<double>& jitterX,
                  const std::vector<double>& jitterY, uint64_t r, double x, double y, int32_t mode) {
  auto inside = [&](size_t i) {
    return PointInPolylineNonzero(rings[i], x + jitterX[r] - jitterX[i], y + jitterY[r] - jitterY[i]);
  };
  auto empty = [&](size_t i) { return rings[i].empty(); };
  return KeepRuleT(rings.size(), r, mode, inside, empty);
}

bool MergeKeepArcBoxed(const MergeRingSet& rings, uint64_t r, double x, double y, int32_t mode) {
  const std::vector<double>& jx = rings.jitterX;
  const std::vector<double>& jy = rings.jitterY;
  auto inside = [&](size_t i) {
    return PointInMergeRingBoxed(rings.points[i], rings.boxes[i], rings.bounds[i], x + jx[r] - jx[i], y + jy[r] - jy[i]);
  };
  auto empty = [&](size_t i) { return rings.points[i].empty(); };
  return KeepRuleT(rings.points.size(), r, mode, inside, empty);
}

bool PointInMergeRingBoxed(const std::vector<Vec2>& ring, const std::vector<MergeBox>& boxes, const MergeBox& bounds,
                           double px, double py) {
  if (BoxAddsNothing(bounds, px, py)) return false;
  const size_t n = ring.size();
  int winding = 0;
  for (size_t b = 0; b < boxes.size(); ++b) {
    if (BoxAddsNothing(boxes[b], px, py)) continue;
    const size_t end = std::min(n, (b + 1) * kMergeBucketSegments);
    for (size_t s = b * kMergeBucketSegments; s < end; ++s) {
      const Vec2& p = ring[s];
      const Vec2& q = ring[(s + 1) % n];
      winding += EdgeWinding(p.x, p.y, q.x, q.y, px, py);
    }
  }
  return winding != 0;
}
