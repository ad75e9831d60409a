// Distance from a point to a closed polygon: the plain scan over every edge, and the same
// minimum found faster through boxes of 32 edges, for the many points of the offset loops.
#pragma once

#include <cstddef>
#include <vector>

#include "HostInterface.h"
#include "paths/PathRecords.h"

// Smallest distance from p to the closed polygon through the positions of ring; 1e15 for an
// empty list, NaN for a point that is not a number.
double DistanceToRing(const std::vector<PF_PathVertex>& ring, Vec2 p);

// The polygon's edges in runs of 32, and the runs in blocks of 16, each with its bounding
// box. A run or block whose box is farther than the best edge so far cannot hold the minimum
// and is skipped, so the result is the same double as DistanceToRing's.
struct RingDistanceIndex {
  struct Box {
    double minX, minY, maxX, maxY;
  };
  const std::vector<PF_PathVertex>* ring = nullptr;
  std::vector<Box> runs, blocks;
  size_t lastRun = 0;  // where the previous query found its minimum: neighbours query alike
};

// The index refers to ring, which must outlive it unchanged.
RingDistanceIndex BuildRingDistanceIndex(const std::vector<PF_PathVertex>& ring);

double DistanceToRingIndexed(RingDistanceIndex* index, Vec2 p);

// Whether DistanceToRingIndexed(index, p) >= floor, the same answer, found sooner: the scan
// stops at the first edge closer than floor, and a finite point is never closer than a floor
// at or below zero.
bool RingDistanceAtLeast(RingDistanceIndex* index, Vec2 p, double floor);
