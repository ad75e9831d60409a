// The self-crossings of a closed ring: every crossing of two of its non-neighbouring
// segments, numbered in the order of the plain search over pairs of 32-segment buckets, a
// crossing in the half-pixel cell of an earlier one left out. Two forms with the same result:
// the plain bucket-pair loop, and a search that tests only the segment pairs that can cross
// (shapes/CrossablePairs.h).
#pragma once

#include <cstddef>
#include <vector>

#include "HostInterface.h"
#include "paths/PathRecords.h"
#include "shapes/CrossablePairs.h"

// A crossing's place on one of its two segments.
struct RingCrossingEntry {
  size_t segment;
  double param;
  size_t crossing;
};

// points[c] is crossing c; entries holds two per crossing, (i, t, c) then (j, u, c), in
// crossing order.
struct RingCrossingSet {
  std::vector<Vec2> points;
  std::vector<RingCrossingEntry> entries;
};

// The working memory of the sweep, kept by a caller that searches many rings one after
// another (the copies of one source), so that a search takes no fresh memory for it.
struct RingSearchRoom {
  CrossableSegments table;
  CrossableRoom sweep;
};

// The crossings of a ring of 4 or more points, by whichever form below the ring's buckets
// say is quicker: the plain loop where few buckets overlap. Throws std::length_error when the
// ring's points and two entries per crossing kept would exceed the shape vertex budget.
RingCrossingSet FindRingSelfCrossings(const std::vector<PF_PathVertex>& ring);
RingCrossingSet FindRingSelfCrossings(const std::vector<PF_PathVertex>& ring, RingSearchRoom* room);

// The same crossings through the pairs of segments that can cross.
RingCrossingSet FindRingSelfCrossingsBySweep(const std::vector<PF_PathVertex>& ring);

// The same crossings by the plain loop over every pair of overlapping buckets.
RingCrossingSet FindRingSelfCrossingsByBuckets(const std::vector<PF_PathVertex>& ring);
