// The crossing search with segment boxes as the only pruning of edge pairs.
#include "paths/PlainIntersections.h"

#include "paths/EdgeTest.h"

namespace {

void TestAndRecord(const Vec2& a0, const Vec2& c, const Vec2& b0, const Vec2& e, HitIndex* index) {
  Hit h;
  if (SegmentIntersect(a0, c, b0, e, &h)) RecordCrossing(index, h.x, h.y, h.angleA, h.angleB);
}

}  // namespace

void TestSegmentPairPlain(const FlatSegment& sj, const FlatSegment& sk, HitIndex* index) {
  for (size_t i = 0; i < EdgeCount(sj); ++i) {
    const Vec2& a0 = sj.points[i];
    const Vec2 c = Delta(a0, sj.points[i + 1]);
    for (size_t m = 0; m < EdgeCount(sk); ++m) {
      const Vec2& b0 = sk.points[m];
      TestAndRecord(a0, c, b0, Delta(b0, sk.points[m + 1]), index);
    }
  }
}

void IntersectPathPairPlain(const std::vector<FlatSegment>& p, const std::vector<FlatSegment>& q, HitIndex* index) {
  for (const FlatSegment& sj : p) {
    if (sj.points.size() < 2) continue;
    for (const FlatSegment& sk : q) {
      if (!BoxesApart(sj, sk)) TestSegmentPairPlain(sj, sk, index);
    }
  }
}

// Edges are numbered along the whole path, segment after segment. Zero-length edges get no
// number: otherwise the two edges around a repeated vertex would count as non-adjacent and
// "cross" at the vertex they share.
SelfNumbering NumberSelfEdges(const std::vector<FlatSegment>& segments) {
  SelfNumbering n;
  n.offsets.resize(segments.size());
  for (size_t s = 0; s < segments.size(); ++s) {
    n.offsets[s] = n.total;
    n.total += CountNumberedEdges(segments[s]);
  }
  return n;
}

// Each unordered pair of numbered edges is tested once, except neighbours, and on a closed path
// the first and last edge, which meet at vertex 0.
void TestSelfPairPlain(const std::vector<FlatSegment>& segments, const SelfNumbering& n, uint8_t open, size_t j,
                       size_t k, HitIndex* index) {
  const FlatSegment& sj = segments[j];
  const FlatSegment& sk = segments[k];
  const size_t last = n.total - 1;
  size_t nextA = n.offsets[j];
  for (size_t i = 0; i < EdgeCount(sj); ++i) {
    const Vec2& a0 = sj.points[i];
    const Vec2 c = Delta(a0, sj.points[i + 1]);
    if (IsZeroEdge(c)) continue;
    const size_t gA = nextA++;
    size_t nextB = k == j ? gA + 1 : n.offsets[k];
    for (size_t m = k == j ? i + 1 : 0; m < EdgeCount(sk); ++m) {
      const Vec2& b0 = sk.points[m];
      const Vec2 e = Delta(b0, sk.points[m + 1]);
      if (IsZeroEdge(e)) continue;
      const size_t gB = nextB++;
      if (gB < gA + 2 || (open == 0 && gA == 0 && gB == last)) continue;
      TestAndRecord(a0, c, b0, e, index);
    }
  }
}

void SearchSelfPlain(const std::vector<FlatSegment>& segments, uint8_t open, HitIndex* index) {
  const SelfNumbering n = NumberSelfEdges(segments);
  if (n.total < 3) return;
  for (size_t j = 0; j < segments.size(); ++j) {
    if (segments[j].points.size() < 2) continue;
    for (size_t k = j; k < segments.size(); ++k) {
      if (k == j || !BoxesApart(segments[j], segments[k])) TestSelfPairPlain(segments, n, open, j, k, index);
    }
  }
}

void FindAllIntersectionsPlain(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits) {
  if (!hits) return;
  HitIndex index = MakeHitIndex(hits);
  for (size_t a = 0; a < paths.size(); ++a) {
    if (paths[a].segments.empty()) continue;
    for (size_t b = a + 1; b < paths.size(); ++b) IntersectPathPairPlain(paths[a].segments, paths[b].segments, &index);
  }
  if (!includeSelf) return;
  for (const FetchedPath& path : paths) SearchSelfPlain(path.segments, path.open, &index);
}

void FindSelfIntersectionsPlain(const std::vector<FlatSegment>& segments, uint8_t open, std::vector<Hit>* hits) {
  if (!hits) return;
  HitIndex index = MakeHitIndex(hits);
  SearchSelfPlain(segments, open, &index);
}
