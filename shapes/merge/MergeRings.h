// Rings: the closed dense polylines Merge Paths works on, one for each input path that has at
// least three distinct points, with the shift each ring takes and its bucket boxes.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/PathRecords.h"
#include "shapes/OpPath.h"

struct MergeBox {
  double minX, minY, maxX, maxY;
};

struct MergeRingSet {
  std::vector<std::vector<Vec2>> points;     // unshifted ring points; segment s runs to point (s + 1) mod n
  std::vector<uint64_t> source;              // index in the input list of the path each ring came from
  std::vector<double> jitterX, jitterY;      // the ring's shift
  std::vector<std::vector<MergeBox>> boxes;  // one per bucket of segments, from the unshifted points
  std::vector<MergeBox> bounds;              // the box of all of a ring's buckets
};

// The ring of one path: its 2 px dense positions without repeats and without a closing copy
// of the first point. Returns false (ring cleared) for a path of fewer than 3 distinct points
// and for a path with a coordinate or control point that is not finite, which has no area to
// take part with. Offset Paths and the exclude resolution ask the same question through it.
bool MergeRingOf(const OpPath& path, std::vector<Vec2>* ring);

// The shift of ring r: k = (r mod 7) + 1, (0.013·k, 0.013·k·1.618).
Vec2 MergeJitter(uint64_t r);

// The rings of the paths in list order, numbered in order of the paths that yield one.
// Throws std::length_error when their points together exceed the shape vertex budget.
MergeRingSet BuildMergeRings(const std::vector<OpPath>& paths);

// The bucket boxes of one ring: bucket b holds segments 32b .. min(32b + 32, n) − 1 and its
// box spans both end points of each.
std::vector<MergeBox> MergeBucketBoxes(const std::vector<Vec2>& ring);
