/*
 * Finds where rings cross each other under their shifts. ShiftMergeRing precomputes each ring's
 * shifted starts and segment directions, and CrossMergeRingPair visits only bucket pairs whose
 * boxes are near. The segment test solves both parameters, snaps the point onto a close unshifted
 * end point and records it on both rings. FindMergeCrossings runs this over every ring pair in
 * index order under one crossing limit, and DedupeMergeCrossings thins a ring's list once it is
 * sorted by param.
 */
#include "shapes/merge/MergeCrossings.h"

#include <cmath>
#include <stdexcept>

#include "shapes/WorkBudget.h"
#include "shapes/merge/MergeConstants.h"

namespace {

// Segment s of ring a (start p1, direction e, both shifted) against segment t of ring b.
// Kept here, with its inputs loaded by the caller, so that the search loop inlines it.
inline bool S_CrossSegmentPair(const MergeRingView& ra, const MergeRingView& rb, size_t s, Vec2 p1, Vec2 e, size_t t,
                               MergeCross* onA, MergeCross* onB) {
  const Vec2 q1 = rb.shifted.start[t], f = rb.shifted.dir[t];
  // d is the cross product of the two directions; tp and u below are the crossing's fractions
  // along segment s and segment t.
  const double d = e.x * f.y - e.y * f.x;
  if (std::fabs(d) < kMergeParallel) return false;
  const double wx = q1.x - p1.x, wy = q1.y - p1.y;
  // Written so that a parameter that is not a number gives no crossing.
  const double tp = (wx * f.y - wy * f.x) / d;
  // Both ranges include their ends, so a crossing at a shared segment end can be reported by each
  // segment that meets there.
  if (!(tp >= 0.0 && tp <= 1.0)) return false;
  const double u = (wx * e.y - wy * e.x) / d;
  if (!(u >= 0.0 && u <= 1.0)) return false;
  const size_t na = ra.points.size(), nb = rb.points.size();
  const Vec2 ends[4] = {ra.points[s], ra.points[s + 1 == na ? 0 : s + 1], rb.points[t], rb.points[t + 1 == nb ? 0 : t + 1]};
  const Vec2 x = SnapMergeCross(Vec2{p1.x + tp * e.x, p1.y + tp * e.y}, ends);
  *onA = MergeCross{static_cast<double>(s) + tp, x.x, x.y};
  *onB = MergeCross{static_cast<double>(t) + u, x.x, x.y};
  return true;
}

// Tests segment s of ring a against segments [t0, t1) of ring b; appends each crossing to
// both lists. Returns the number of crossings found.
size_t CrossSegments(const MergeRingView& ra, const MergeRingView& rb, size_t s, size_t t0, size_t t1,
                     std::vector<MergeCross>* outA, std::vector<MergeCross>* outB) {
  const Vec2 p1 = ra.shifted.start[s], e = ra.shifted.dir[s];
  size_t found = 0;
  MergeCross ca, cb;
  for (size_t t = t0; t < t1; ++t) {
    if (!S_CrossSegmentPair(ra, rb, s, p1, e, t, &ca, &cb)) continue;
    outA->push_back(ca);
    outB->push_back(cb);
    ++found;
  }
  return found;
}

}  // namespace

bool CrossMergeSegments(const MergeRingView& ra, const MergeRingView& rb, size_t s, size_t t, MergeCross* onA,
                        MergeCross* onB) {
  return S_CrossSegmentPair(ra, rb, s, ra.shifted.start[s], ra.shifted.dir[s], t, onA, onB);
}

Vec2 SnapMergeCross(Vec2 x, const Vec2 (&ends)[4]) {
  double best = kMergeSnapDistance;
  const Vec2* candidate = nullptr;
  for (const Vec2& p : ends) {
    const double dx = p.x - x.x, dy = p.y - x.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // The strict test leaves a point exactly 0.3 away unsnapped.
    if (d < best) {
      best = d;
      candidate = &p;
    }
  }
  return candidate ? *candidate : x;
}

bool MergeCrossLess(const MergeCross& a, const MergeCross& b) { return a.param < b.param; }

bool MergeBoxesApart(const MergeBox& a, const MergeBox& b) {
  // Example: with a.maxX = 10 and b.minX = 10.4, the boxes are not apart in x, since 9.9 does not
  // exceed 10; with b.minX = 10.6 they are.
  return a.minX > b.maxX + kMergeBoxSlack || b.minX - kMergeBoxSlack > a.maxX || a.minY > b.maxY + kMergeBoxSlack ||
         b.minY - kMergeBoxSlack > a.maxY;
}

ShiftedRing ShiftMergeRing(const std::vector<Vec2>& points, double shiftX, double shiftY) {
  const size_t n = points.size();
  ShiftedRing out;
  out.start.reserve(n);
  for (const Vec2& p : points) out.start.push_back(Vec2{p.x + shiftX, p.y + shiftY});
  out.dir.reserve(n);
  for (size_t s = 0; s < n; ++s) {
    const Vec2& a = out.start[s];
    // The last segment closes the ring back to point 0.
    const Vec2& b = out.start[s + 1 == n ? 0 : s + 1];
    out.dir.push_back(Vec2{b.x - a.x, b.y - a.y});
  }
  return out;
}

size_t CrossMergeRingPair(const MergeRingView& a, const MergeRingView& b, size_t limit, std::vector<MergeCross>* outA,
                          std::vector<MergeCross>* outB) {
  const size_t na = a.points.size(), nb = b.points.size();
  size_t found = 0;
  for (size_t i = 0; i < a.boxes.size(); ++i) {
    for (size_t j = 0; j < b.boxes.size(); ++j) {
      if (MergeBoxesApart(a.boxes[i], b.boxes[j])) continue;
      // Bucket i covers segments 32·i through 32·i + 31, and the last bucket is cut short at the
      // ring's end.
      const size_t endS = std::min(na, (i + 1) * kMergeBucketSegments);
      const size_t endT = std::min(nb, (j + 1) * kMergeBucketSegments);
      for (size_t s = i * kMergeBucketSegments; s < endS; ++s) {
        found += CrossSegments(a, b, s, j * kMergeBucketSegments, endT, outA, outB);
        // The limit is checked after every segment, so with a limit of 3 the fourth crossing
        // throws at once.
        if (found > limit) throw std::length_error("merge crossings exceed the shape vertex budget");
      }
    }
  }
  return found;
}

std::vector<std::vector<MergeCross>> FindMergeCrossings(const MergeRingSet& rings) {
  const size_t count = rings.points.size();
  std::vector<std::vector<MergeCross>> lists(count);
  std::vector<ShiftedRing> shifted(count);
  size_t points = 0;
  for (size_t r = 0; r < count; ++r) {
    shifted[r] = ShiftMergeRing(rings.points[r], rings.jitterX[r], rings.jitterY[r]);
    points += rings.points[r].size();
  }
  // The ring points and two list entries per crossing must stay within the budget.
  size_t crossings = 0;
  // Each crossing takes two list entries, so with P points and budget B at most (B − P) / 2
  // crossings fit; with P above B the limit is 0 and any crossing throws.
  const size_t limit = points > kShapeVertexBudget ? 0 : (kShapeVertexBudget - points) / 2;
  for (size_t a = 0; a < count; ++a) {
    for (size_t b = a + 1; b < count; ++b) {
      // Rings whose whole boxes are apart have no bucket pair close enough either.
      if (MergeBoxesApart(rings.bounds[a], rings.bounds[b])) continue;
      const MergeRingView ra{rings.points[a], rings.boxes[a], shifted[a]};
      const MergeRingView rb{rings.points[b], rings.boxes[b], shifted[b]};
      // crossings never exceeds limit, because a pair that would push it past the limit throws, so
      // the remaining limit never wraps below zero.
      crossings += CrossMergeRingPair(ra, rb, limit - crossings, &lists[a], &lists[b]);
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
    // Each crossing is compared with the last one kept, not the last one seen. From (param 3.2, x
    // 10, y 5), a crossing at (3.9, 10.1, 5.2) is dropped, since neither x nor y differs by more
    // than 0.25.
    if (c.param - last.param > kMergeDedupeParam &&
        (std::fabs(c.x - last.x) > kMergeDedupeSpan || std::fabs(c.y - last.y) > kMergeDedupeSpan))
      kept.push_back(c);
  }
  return kept;
}
