// The crossing search with candidate edge pairs taken from a grid of edge regions and an index
// of lines. It records exactly the hits of the plain search (PlainIntersections.h), in the
// same order, so the duplicate rule keeps the same one of two nearby crossings.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/CrossingBudget.h"
#include "paths/CrossingEdges.h"
#include "paths/HitIndex.h"
#include "paths/PathRecords.h"

// How the search goes through the pairs: all at once, cell by cell, where the budget lets it
// hold every crossing they may give (the faster way), or always one chunk of the plain order
// after the other (the way of dense scenes). Both record the same hits.
enum class GridOrder { kCellsWhereTheyFit, kChunkByChunk };

// With cross set, the crossings of every path pair (0,1), (0,2) ... (1,2) ...; then, with self
// set, each path's own crossings, path by path. Throws std::length_error, before it records
// anything, when the tables or the candidate pairs would exceed the budget, and when one
// chunk of the order holds more crossings than the budget allows.
void GridSearchCrossings(const std::vector<SearchPath>& paths, bool cross, bool self, HitIndex* index,
                         const CrossingBudget& budget = kCrossingBudget,
                         GridOrder order = GridOrder::kCellsWhereTheyFit);
