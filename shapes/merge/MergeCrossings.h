// The crossings of the rings with each other: found pairwise with the bucket boxes, snapped
// onto nearby ring points, then sorted along each ring and thinned.
#pragma once

#include <vector>

#include "shapes/merge/MergeRings.h"

// One crossing on a ring: param is the segment index plus the parameter along it.
struct MergeCross {
  double param;
  double x, y;
};

// A crossing point moves onto the nearest of its segments' unshifted end points (A[s],
// A[s + 1], B[t], B[t + 1]) that lies closer than 0.3; on a tie the earlier one wins.
Vec2 SnapMergeCross(Vec2 x, const Vec2 (&ends)[4]);

bool MergeCrossLess(const MergeCross& a, const MergeCross& b);

// Boxes farther apart than the 0.5 px slack of the search: no segment of one crosses one of
// the other.
bool MergeBoxesApart(const MergeBox& a, const MergeBox& b);

// One list per ring, in search order. Throws std::length_error when the ring points and
// crossings together would exceed the shape vertex budget.
std::vector<std::vector<MergeCross>> FindMergeCrossings(const MergeRingSet& rings);

// A ring's points with a shift added and its segments' direction vectors, computed once per
// ring and shift instead of per segment pair (the same operations, so the same values).
struct ShiftedRing {
  std::vector<Vec2> start;  // point s + shift
  std::vector<Vec2> dir;    // (point s + 1 + shift) − (point s + shift)
};

ShiftedRing ShiftMergeRing(const std::vector<Vec2>& points, double shiftX, double shiftY);

// One ring of a pair as the search reads it: unshifted points, bucket boxes, shifted form.
struct MergeRingView {
  const std::vector<Vec2>& points;
  const std::vector<MergeBox>& boxes;
  const ShiftedRing& shifted;
};

// Whether segment s of ring a crosses segment t of ring b, both shifted; onA and onB then
// hold the crossing as each ring lists it.
bool CrossMergeSegments(const MergeRingView& a, const MergeRingView& b, size_t s, size_t t, MergeCross* onA,
                        MergeCross* onB);

// The crossings of ring a (the earlier ring) with ring b, appended to outA and outB in search
// order: buckets of a, buckets of b, segments of a, segments of b. Throws std::length_error
// once more than `limit` crossings have been found.
size_t CrossMergeRingPair(const MergeRingView& a, const MergeRingView& b, size_t limit, std::vector<MergeCross>* outA,
                          std::vector<MergeCross>* outB);

// The crossings of a sorted list that lie far enough on from the last one kept.
std::vector<MergeCross> DedupeMergeCrossings(const std::vector<MergeCross>& sorted);
