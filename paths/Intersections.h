// Crossing search over flattened paths. Both searches only append to the hit list, and a
// crossing closer than 1.5 px to any hit already in it (from before the call included)
// is dropped.
#pragma once

#include <vector>

#include "PathRecords.h"

// Crossings of every path pair (0,1), (0,2) ... (1,2) ..., then, with includeSelf, each
// path's own crossings in list order.
void FindAllIntersections(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits);
// Crossings of one path's non-adjacent edges; on a closed path (open == 0) the first and last
// edge count as adjacent. Zero-length edges are repeated vertices and take no part.
void FindSelfIntersections(const std::vector<FlatSegment>& segments, uint8_t open, std::vector<Hit>* hits);

// Exact comparison: same count and every field equal under ==.
bool HitsIdentical(const std::vector<Hit>& a, const std::vector<Hit>& b);
