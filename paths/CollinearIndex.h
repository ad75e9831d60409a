// Edges that lie on one line to within rounding, found by line rather than by place: such a
// pair can pass the edge test however far apart along the line its edges lie, as long as
// their segments' boxes pass the prefilter (CrossingGrid.cpp derives when that happens).
// Edges are keyed by the direction of their line and its distance from an origin, each
// quantised into bins wider than any such pair's difference, and paired within neighbouring
// keys; within a key, by their segments' boxes along the line.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/CrossingEdges.h"

struct CollinearEntry {
  int64_t direction, offset;  // the key's two bins
  double lineOffset;          // distance of the line from the origin, signed by its normal
  double lo, hi;              // the segment's box along its key's axis
  double sortKey;             // lo, or -inf where lo is not a number
  uint32_t edge;
  uint32_t group;
  bool loose;  // its segment does not pin it (more than one edge, or a box wider than the edge)
};

struct CollinearGroup {
  int64_t direction, offset;
  uint32_t begin, end;  // its entries
  double reach;         // the longest box along the axis among them
  bool ordered;         // every box along the axis is finite and ordered, so the sort holds
};

struct CollinearIndex {
  std::vector<CollinearEntry> entries;   // by key, then by sortKey
  std::vector<CollinearGroup> groups;    // by key
  std::vector<uint32_t> neighbourStart;  // per group, and one past the last
  std::vector<uint32_t> neighbours;      // the groups in keys next to each group's, its own too
  std::vector<uint32_t> entryOf;         // per edge, its entry, or kNoEntry where it has no partner
};

inline constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

// Enters the kGrid edges that may pass the edge test as a nearly parallel pair with an edge of
// a loose segment: edges of loose segments, and pinned edges, each only when its |dx| + |dy|
// times that of the longest possible partner reaches minPairLength. pairs receives an upper
// bound on the pairs the index offers. longest and longestLoose are the largest |dx| + |dy| of a
// kGrid edge and of one of a loose segment.
CollinearIndex BuildCollinearIndex(const EdgeTable& table, double minPairLength, double longest, double longestLoose,
                                   uint64_t* pairs);

// Replaces partners with every edge of the index in a key next to edge's whose segment box
// may pass the prefilter with edge's segment box, where at least one of the two is loose;
// empties it for an edge outside the index.
void CollectCollinearPartners(const CollinearIndex& index, const EdgeTable& table, uint32_t edge,
                              std::vector<uint32_t>* partners);
