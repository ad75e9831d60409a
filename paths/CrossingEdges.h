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

// The largest coordinate of an edge in the grid search's indexes (its bounds are derived for
// coordinates within it, in CrossingGrid.cpp); edges farther out are paired the plain way.
inline constexpr double kGridCoord = 4294967296.0;  // 2^32

// One path as the search sees it.
struct SearchPath {
  const std::vector<FlatSegment>* segments;
  uint8_t open;
};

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

// The segment table of the paths: every segment with its box and its count of far edges, none of
// their edges yet. Throws std::length_error where the edges, segments or paths number more than
// maxEdges.
void BuildSegmentTable(const std::vector<SearchPath>& paths, size_t maxEdges, EdgeTable* table);

// Which segments' edges the search takes (active[segment] is 1). All of them when paths' own
// crossings are searched (a segment may cross itself), when an edge lies far out (its pairs go
// the plain way, over whole segments) or when a box is not finite and ordered (the prefilter
// then passes in ways a grid cannot follow). Otherwise single edges, and each longer segment (a
// curve) whose box passes the prefilter with a segment of another path, as no other can hold a
// crossing; the boxes, widened by slack (which exceeds half the prefilter's), go into a grid of
// their own to find those. Returns the pairs that grid offers.
uint64_t MarkActiveSegments(const EdgeTable& table, bool self, double slack, std::vector<uint8_t>* active);

// The edges of the active segments, in path, segment and edge order; the other segments keep an
// empty range. With self set, the edges of each path are numbered for its own search.
void AddActiveEdges(const std::vector<SearchPath>& paths, bool self, const std::vector<uint8_t>& active,
                    EdgeTable* table);
