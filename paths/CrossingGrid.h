// The crossing search with candidate edge pairs taken from a uniform grid over edge boxes.
// It records exactly the hits of the plain search (PlainIntersections.h), in the same order,
// so the duplicate rule keeps the same one of two nearby crossings.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/HitIndex.h"
#include "paths/PathRecords.h"

// One path as the search sees it.
struct SearchPath {
  const std::vector<FlatSegment>* segments;
  uint8_t open;
};

// With cross set, the crossings of every path pair (0,1), (0,2) ... (1,2) ...; then, with self
// set, each path's own crossings, path by path. Inputs the grid cannot bound (more than about
// sixteen million edges) and chunks of crossings it cannot hold go through the plain search.
void GridSearchCrossings(const std::vector<SearchPath>& paths, bool cross, bool self, HitIndex* index);
