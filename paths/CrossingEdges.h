// The edge table of the grid search (CrossingGrid.h): every edge of the searched paths, in
// path, segment and edge order, with what the indexes and the edge test need of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "paths/EdgeTest.h"
#include "paths/PathRecords.h"

inline constexpr uint32_t kNoNumber = std::numeric_limits<uint32_t>::max();

enum class EdgeKind : uint8_t {
  kGrid,    // finite and near enough to the origin for the cell grid
  kFar,     // finite but farther out: paired the plain way
  kBroken,  // a coordinate that is not finite: never crosses anything
};

struct EdgeRecord {
  Vec2 a0, a1;      // its end points; the edge test takes a0 and a1 - a0
  uint32_t path;    // index in the searched list
  uint32_t seg;     // index in the segment table
  uint32_t number;  // number in its path's own search; kNoNumber for a zero-length edge
  EdgeKind kind;
  bool pinned;  // its segment is this edge alone, with exactly this edge's box
};

inline Vec2 DirectionOf(const EdgeRecord& e) { return Delta(e.a0, e.a1); }

struct Box {
  double loX, loY, hiX, hiY;
};

struct SegmentRecord {
  Box box;  // the segment's own box, as the prefilter reads it
  uint32_t path;
  uint32_t firstEdge, edgeCount;  // range in the edge table
  uint32_t farCount;              // its kFar edges
};

struct EdgeTable {
  std::vector<EdgeRecord> edges;
  std::vector<SegmentRecord> segments;
  std::vector<uint32_t> pathFirstSegment;  // per path, and one past the last
  std::vector<uint32_t> pathFirstEdge;     // per path, and one past the last
  std::vector<uint32_t> pathNumbered;      // numbered edges per path
  std::vector<uint32_t> farSegments;       // segments holding a kFar edge, in order
};
