// The editable path of shape evaluation. Tangent fields hold ABSOLUTE control points; the
// Contents walk builds these, operators rewrite them, and the layer reader flattens them.
#pragma once

#include <cstdint>
#include <vector>

#include "HostInterface.h"
#include "paths/PathRecords.h"

struct OpPath {
  std::vector<PF_PathVertex> vertices;
  uint8_t closed = 0;          // 1: a segment joins the last vertex back to vertex 0
  uint8_t compoundMember = 0;  // set by Merge Paths; Trim, Twist, Offset, Pucker & Bloat treat flagged paths as one shape
  uint8_t excludePending = 0;  // an exclude merge waits for ResolveExcludePieces
  double scale = 1.0;          // product of the linear scales of the group and repeater maps applied since creation
  uint8_t reversed = 0;        // toggled by every ReverseOpPath
};

// A vertex with both control points on its position.
inline PF_PathVertex SharpVertex(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

// Maps the position and both control points of every vertex by m; scale is the caller's to update.
void TransformOpPath(OpPath* path, const Affine2& m);

// Runs the path the other way: a closed path keeps vertex 0 first, an open one is reversed
// whole, and every vertex swaps its incoming and outgoing points. Fewer than 2 vertices:
// nothing changes, not even reversed.
void ReverseOpPath(OpPath* path);

// Whether every position and control point is finite (an earlier operator may have
// overflowed); operators that cannot work on such a path pass it by.
bool OpPathAllFinite(const OpPath& path);
