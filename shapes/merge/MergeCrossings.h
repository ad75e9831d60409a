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

// One list per ring, in search order. Throws std::length_error when the ring points and
// crossings together would exceed the shape vertex budget.
std::vector<std::vector<MergeCross>> FindMergeCrossings(const MergeRingSet& rings);

// The crossings of a sorted list that lie far enough on from the last one kept.
std::vector<MergeCross> DedupeMergeCrossings(const std::vector<MergeCross>& sorted);
