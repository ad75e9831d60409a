// The crossing search in its plain form: every edge of a segment against every edge of each
// segment whose box passes the prefilter, in discovery order. It is the reference the grid
// search is tested against, and what the grid search falls back to where it cannot help.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/HitIndex.h"
#include "paths/PathRecords.h"

// The edge pairs of one segment of an earlier path and one of a later path, sj's edge first.
void TestSegmentPairPlain(const FlatSegment& sj, const FlatSegment& sk, HitIndex* index);

// Every crossing between the path of segments p (earlier in the list) and that of segments q.
void IntersectPathPairPlain(const std::vector<FlatSegment>& p, const std::vector<FlatSegment>& q, HitIndex* index);
// The numbers of a path's edges in its own search: the first of each segment, and how many.
struct SelfNumbering {
  std::vector<size_t> offsets;
  size_t total = 0;
};
SelfNumbering NumberSelfEdges(const std::vector<FlatSegment>& segments);

// The edge pairs of segments j <= k of one path that its own search tests.
void TestSelfPairPlain(const std::vector<FlatSegment>& segments, const SelfNumbering& n, uint8_t open, size_t j,
                       size_t k, HitIndex* index);

// The crossings of one path's non-adjacent numbered edges.
void SearchSelfPlain(const std::vector<FlatSegment>& segments, uint8_t open, HitIndex* index);

// The two searches of Intersections.h, done the plain way.
void FindAllIntersectionsPlain(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits);
void FindSelfIntersectionsPlain(const std::vector<FlatSegment>& segments, uint8_t open, std::vector<Hit>* hits);
