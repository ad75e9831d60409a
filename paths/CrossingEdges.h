// The edge table of the grid search (CrossingGrid.h): every edge of the searched paths, in
// path, segment and edge order, with what the indexes and the edge test need of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "paths/PathRecords.h"

inline constexpr uint32_t kNoNumber = std::numeric_limits<uint32_t>::max();

enum class EdgeKind : uint8_t {
  kGrid,    // finite and near enough to the origin for the cell grid
  kFar,     // finite but farther out: paired the plain way
  kBroken,  // a coordinate that is not finite: never crosses anything
};

struct EdgeRecord {
  Vec2 a0, c;     // start and direction, exactly as the edge test takes them
  Vec2 p, q;      // kGrid: the ends of its region (CrossingGrid.cpp), the edge lengthened
  uint32_t path;  // index in the searched list
  uint32_t seg;   // index in the segment table
  uint32_t number;  // number in its path's own search; kNoNumber for a zero-length edge
  EdgeKind kind;
};

struct Box {
  double loX, loY, hiX, hiY;
};

struct SegmentRecord {
  Box box;  // the segment's own box, as the prefilter reads it
  uint32_t path;
  uint32_t firstEdge, edgeCount;  // range in the edge table
  uint32_t farCount;              // its kFar edges
  bool pinned;                    // a single edge whose box is exactly that edge's box
};

struct EdgeTable {
  std::vector<EdgeRecord> edges;
  std::vector<SegmentRecord> segments;
  std::vector<uint32_t> pathFirstSegment;  // per path, and one past the last
  std::vector<uint32_t> pathFirstEdge;     // per path, and one past the last
  std::vector<uint32_t> pathNumbered;      // numbered edges per path
  std::vector<uint32_t> farSegments;       // segments holding a kFar edge, in order
};

// The box of a kGrid edge's region: its ends widened by the slack on both axes.
inline Box RegionBoxOf(const EdgeRecord& e, double slack) {
  return Box{std::min(e.p.x, e.q.x) - slack, std::min(e.p.y, e.q.y) - slack, std::max(e.p.x, e.q.x) + slack,
                   std::max(e.p.y, e.q.y) + slack};
}
