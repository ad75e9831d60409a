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

// The ring's points with its shift added, computed once instead of per segment pair.
std::vector<Vec2> Shifted(const MergeRingSet& rings, size_t r) {
  std::vector<Vec2> out;
  out.reserve(rings.points[r].size());
  for (const Vec2& p : rings.points[r]) out.push_back(Vec2{p.x + rings.jitterX[r], p.y + rings.jitterY[r]});
  return out;
}

struct RingPair {
  const std::vector<Vec2>& a;   // unshifted
  const std::vector<Vec2>& b;
  const std::vector<Vec2>& sa;  // shifted
  const std::vector<Vec2>& sb;
};

// Tests segment s of ring a against segment t of ring b; appends the crossing to both lists.
void CrossSegments(const RingPair& rp, size_t s, size_t t, std::vector<MergeCross>* outA,
                   std::vector<MergeCross>* outB) {
  const size_t na = rp.a.size(), nb = rp.b.size();
  const Vec2 p1 = rp.sa[s], p2 = rp.sa[(s + 1) % na];
  const Vec2 q1 = rp.sb[t], q2 = rp.sb[(t + 1) % nb];
  const double ex = p2.x - p1.x, ey = p2.y - p1.y;
  const double fx = q2.x - q1.x, fy = q2.y - q1.y;
  const double d = ex * fy - ey * fx;
  if (std::fabs(d) < kMergeParallel) return;
  const double wx = q1.x - p1.x, wy = q1.y - p1.y;
  const double tp = (wx * fy - wy * fx) / d;
  const double u = (wx * ey - wy * ex) / d;
  // Written so that a parameter that is not a number gives no crossing.
  if (!(tp >= 0.0 && tp <= 1.0 && u >= 0.0 && u <= 1.0)) return;
  const Vec2 ends[4] = {rp.a[s], rp.a[(s + 1) % na], rp.b[t], rp.b[(t + 1) % nb]};
  const Vec2 x = SnapMergeCross(Vec2{p1.x + tp * ex, p1.y + tp * ey}, ends);
  outA->push_back(MergeCross{static_cast<double>(s) + tp, x.x, x.y});
  outB->push_back(MergeCross{static_cast<double>(t) + u, x.x, x.y});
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
  std::vector<std::vector<Vec2>> shifted(count);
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
            for (size_t t = j * kMergeBucketSegments; t < endT; ++t) {
              const size_t before = lists[a].size();
              CrossSegments(rp, s, t, &lists[a], &lists[b]);
              held += 2 * (lists[a].size() - before);
              if (held > kShapeVertexBudget) throw std::length_error("merge crossings exceed the shape vertex budget");
            }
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
