#include "shapes/merge/MergeCrossings.h"

#include <cmath>
#include <stdexcept>

#include "shapes/WorkBudget.h"
#include "shapes/merge/MergeConstants.h"

namespace {

bool BoxesApart(const MergeBox& a, const MergeBox& b) {
  return a.minX > b.maxX + kMergeBoxSlack || b.minX - kMergeBoxSlack > a.maxX || a.minY > b.maxY + kMergeBoxSlack ||
         b.minY - kMergeBoxSlack > a.maxY;
}

// A ring's points with its shift added and its segments' direction vectors, both computed
// once per ring instead of per segment pair (the same operations, so the same values).
struct ShiftedRing {
  std::vector<Vec2> start;  // point s + shift
  std::vector<Vec2> dir;    // (point s + 1 + shift) − (point s + shift)
};

ShiftedRing Shifted(const MergeRingSet& rings, size_t r) {
  const std::vector<Vec2>& points = rings.points[r];
  const size_t n = points.size();
  ShiftedRing out;
  out.start.reserve(n);
  for (const Vec2& p : points) out.start.push_back(Vec2{p.x + rings.jitterX[r], p.y + rings.jitterY[r]});
  out.dir.reserve(n);
  for (size_t s = 0; s < n; ++s) {
    const Vec2& a = out.start[s];
    const Vec2& b = out.start[s + 1 == n ? 0 : s + 1];
    out.dir.push_back(Vec2{b.x - a.x, b.y - a.y});
  }
  return out;
}

struct RingPair {
  const std::vector<Vec2>& a;  // unshifted
  const std::vector<Vec2>& b;
  const ShiftedRing& sa;
  const ShiftedRing& sb;
};

// Tests segment s of ring a against segments [t0, t1) of ring b; appends each crossing to
// both lists. Returns the number of crossings found.
size_t CrossSegments(const RingPair& rp, size_t s, size_t t0, size_t t1, std::vector<MergeCross>* outA,
                     std::vector<MergeCross>* outB) {
  const size_t na = rp.a.size(), nb = rp.b.size();
  const Vec2 p1 = rp.sa.start[s], e = rp.sa.dir[s];
  size_t found = 0;
  for (size_t t = t0; t < t1; ++t) {
    const Vec2 q1 = rp.sb.start[t], f = rp.sb.dir[t];
    const double d = e.x * f.y - e.y * f.x;
    if (std::fabs(d) < kMergeParallel) continue;
    const double wx = q1.x - p1.x, wy = q1.y - p1.y;
    // Written so that a parameter that is not a number gives no crossing.
    const double tp = (wx * f.y - wy * f.x) / d;
    if (!(tp >= 0.0 && tp <= 1.0)) continue;
    const double u = (wx * e.y - wy * e.x) / d;
    if (!(u >= 0.0 && u <= 1.0)) continue;
    const Vec2 ends[4] = {rp.a[s], rp.a[s + 1 == na ? 0 : s + 1], rp.b[t], rp.b[t + 1 == nb ? 0 : t + 1]};
    const Vec2 x = SnapMergeCross(Vec2{p1.x + tp * e.x, p1.y + tp * e.y}, ends);
    outA->push_back(MergeCross{static_cast<double>(s) + tp, x.x, x.y});
    outB->push_back(MergeCross{static_cast<double>(t) + u, x.x, x.y});
    ++found;
  }
  return found;
}

}  // namespace

Vec2 SnapMergeCross(Vec2 x, const Vec2 (&ends)[4]) {
  double best = kMergeSnapDistance;
  const Vec2* candidate = nullptr;
  for (const Vec2& p : ends) {
    const double dx = p.x - x.x, dy = p.y - x.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < best) {
      best = d;
      candidate = &p;
    }
  }
  return candidate ? *candidate : x;
}

bool MergeCrossLess(const MergeCross& a, const MergeCross& b) { return a.param < b.param; }

std::vector<std::vector<MergeCross>> FindMergeCrossings(const MergeRingSet& rings) {
  const size_t count = rings.points.size();
  std::vector<std::vector<MergeCross>> lists(count);
  std::vector<ShiftedRing> shifted(count);
  size_t held = 0;
  for (size_t r = 0; r < count; ++r) {
    shifted[r] = Shifted(rings, r);
    held += rings.points[r].size();
  }
  for (size_t a = 0; a < count; ++a) {
    for (size_t b = a + 1; b < count; ++b) {
      // Rings whose whole boxes are apart have no bucket pair close enough either.
      if (BoxesApart(rings.bounds[a], rings.bounds[b])) continue;
      const RingPair rp{rings.points[a], rings.points[b], shifted[a], shifted[b]};
      const std::vector<MergeBox>& boxesA = rings.boxes[a];
      const std::vector<MergeBox>& boxesB = rings.boxes[b];
      const size_t na = rp.a.size(), nb = rp.b.size();
      for (size_t i = 0; i < boxesA.size(); ++i) {
        for (size_t j = 0; j < boxesB.size(); ++j) {
          if (BoxesApart(boxesA[i], boxesB[j])) continue;
          const size_t endS = std::min(na, (i + 1) * kMergeBucketSegments);
          const size_t endT = std::min(nb, (j + 1) * kMergeBucketSegments);
          for (size_t s = i * kMergeBucketSegments; s < endS; ++s) {
            held += 2 * CrossSegments(rp, s, j * kMergeBucketSegments, endT, &lists[a], &lists[b]);
            if (held > kShapeVertexBudget) throw std::length_error("merge crossings exceed the shape vertex budget");
          }
        }
      }
    }
  }
  return lists;
}

std::vector<MergeCross> DedupeMergeCrossings(const std::vector<MergeCross>& sorted) {
  std::vector<MergeCross> kept;
  for (const MergeCross& c : sorted) {
    if (kept.empty()) {
      kept.push_back(c);
      continue;
    }
    const MergeCross& last = kept.back();
    if (c.param - last.param > kMergeDedupeParam &&
        (std::fabs(c.x - last.x) > kMergeDedupeSpan || std::fabs(c.y - last.y) > kMergeDedupeSpan))
      kept.push_back(c);
  }
  return kept;
}
