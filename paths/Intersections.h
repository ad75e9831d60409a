// Crossing search over flattened paths. Both searches only append to the hit list, and a
// crossing closer than 1.5 px to any hit already in it (from before the call included)
// is dropped.
#pragma once

#include <vector>

#include "PathRecords.h"

void FindAllIntersections(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits);
void FindSelfIntersections(const std::vector<FlatSegment>& segments, uint8_t open, std::vector<Hit>* hits);

// Exact comparison: same count and every field equal under ==.
bool HitsIdentical(const std::vector<Hit>& a, const std::vector<Hit>& b);
