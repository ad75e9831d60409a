// The keep test of Merge Paths: whether a point of ring r lies where the boolean keeps
// boundary, decided by nonzero winding against the other rings, every ring in its own shift.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/PathRecords.h"
#include "shapes/merge/MergeRings.h"

// Nonzero winding of (x, y) around the closed polyline; an empty ring contains nothing.
bool PointInPolylineNonzero(const std::vector<Vec2>& ring, double x, double y);

// The plain form: every ring's every edge is tested.
bool MergeKeepArc(const std::vector<std::vector<Vec2>>& rings, const std::vector<double>& jitterX,
                  const std::vector<double>& jitterY, uint64_t r, double x, double y, int32_t mode);

// The same answer as MergeKeepArc on the same rings, bit for bit, faster: rings and buckets
// of edges that cannot add to the winding number are passed over by their boxes.
bool MergeKeepArcBoxed(const MergeRingSet& rings, uint64_t r, double x, double y, int32_t mode);

// PointInPolylineNonzero of (px, py) against a ring with its bucket boxes and bounds, the
// buckets that cannot add to the winding number passed over.
bool PointInMergeRingBoxed(const std::vector<Vec2>& ring, const std::vector<MergeBox>& boxes, const MergeBox& bounds,
                           double px, double py);
