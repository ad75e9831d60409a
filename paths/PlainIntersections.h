// The crossing search in its plain form: every edge of a segment against every edge of each
// segment whose box passes the prefilter, in discovery order. It is the reference the grid
// search is tested against, and what the grid search falls back to where it cannot help.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/HitIndex.h"
#include "paths/PathRecords.h"

// Every crossing between the path of segments p (earlier in the list) and that of segments q.
void IntersectPathPairPlain(const std::vector<FlatSegment>& p, const std::vector<FlatSegment>& q, HitIndex* index);
// The crossings of one path's non-adjacent numbered edges.
void SearchSelfPlain(const std::vector<FlatSegment>& segments, uint8_t open, HitIndex* index);

// The two searches of Intersections.h, done the plain way.
void FindAllIntersectionsPlain(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits);
void FindSelfIntersectionsPlain(const std::vector<FlatSegment>& segments, uint8_t open, std::vector<Hit>* hits);
