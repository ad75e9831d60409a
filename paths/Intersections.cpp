// Crossing search over flattened paths: straight edges against straight edges, with segment
// boxes as the only pruning of edge pairs.
#include "paths/Intersections.h"

#include <cmath>
#include <cstddef>

#include "paths/HitIndex.h"

namespace {

constexpr double kParallelDet = 1e-12;
// Boxes this close may still hold crossing edges.
constexpr double kBoxSlack = 0.01;
// Edges shorter than this on both axes are repeated vertices, not edges, to the self search.
constexpr double kZeroEdge = 1e-9;

size_t EdgeCount(const FlatSegment& s) { return s.points.empty() ? 0 : s.points.size() - 1; }

bool BoxesApart(const FlatSegment& s, const FlatSegment& t) {
  return t.loX - kBoxSlack > s.hiX || s.loX - kBoxSlack > t.hiX || t.loY - kBoxSlack > s.hiY ||
         s.loY - kBoxSlack > t.hiY;
}

Vec2 Delta(const Vec2& from, const Vec2& to) { return Vec2{to.x - from.x, to.y - from.y}; }

bool IsZeroEdge(const Vec2& d) { return std::fabs(d.x) < kZeroEdge && std::fabs(d.y) < kZeroEdge; }

// Edge A runs from a0 along c, edge B from b0 along e. Closed parameter intervals with no
// tolerance, so edges that only touch at an end point cross; parallel, collinear and
// zero-length edges never do. A crossing is recorded with A's direction first.
void SegmentIntersect(const Vec2& a0, const Vec2& c, const Vec2& b0, const Vec2& e, HitIndex* index) {
  const double d = c.x * e.y - e.x * c.y;
  if (std::fabs(d) < kParallelDet) return;
  const Vec2 u = Delta(a0, b0);
  const double t = (u.x * e.y - u.y * e.x) / d;
  if (!(t >= 0.0 && t <= 1.0)) return;
  const double s = (u.x * c.y - u.y * c.x) / d;
  if (!(s >= 0.0 && s <= 1.0)) return;
  RecordCrossing(index, a0.x + t * c.x, a0.y + t * c.y, std::atan2(c.y, c.x), std::atan2(e.y, e.x));
}

// Every crossing between path p (earlier in the list) and path q.
void IntersectPathPair(const FetchedPath& p, const FetchedPath& q, HitIndex* index) {
  for (const FlatSegment& sj : p.segments) {
    if (sj.points.size() < 2) continue;
    for (const FlatSegment& sk : q.segments) {
      if (BoxesApart(sj, sk)) continue;
      for (size_t i = 0; i < EdgeCount(sj); ++i) {
        const Vec2& a0 = sj.points[i];
        const Vec2 c = Delta(a0, sj.points[i + 1]);
        for (size_t m = 0; m < EdgeCount(sk); ++m) {
          const Vec2& b0 = sk.points[m];
          SegmentIntersect(a0, c, b0, Delta(b0, sk.points[m + 1]), index);
        }
      }
    }
  }
}

size_t CountNumberedEdges(const FlatSegment& s) {
  size_t count = 0;
  for (size_t i = 0; i < EdgeCount(s); ++i) {
    if (!IsZeroEdge(Delta(s.points[i], s.points[i + 1]))) ++count;
  }
  return count;
}

// Edges are numbered along the whole path, segment after segment. Zero-length edges get no
// number: otherwise the two edges around a repeated vertex would count as non-adjacent and
// "cross" at the vertex they share. Each unordered pair of numbered edges is tested once,
// except neighbours, and on a closed path the first and last edge, which meet at vertex 0.
void SearchSelf(const std::vector<FlatSegment>& segments, uint8_t open, HitIndex* index) {
  std::vector<size_t> offsets(segments.size());
  size_t total = 0;
  for (size_t s = 0; s < segments.size(); ++s) {
    offsets[s] = total;
    total += CountNumberedEdges(segments[s]);
  }
  if (total < 3) return;
  const size_t last = total - 1;

  for (size_t j = 0; j < segments.size(); ++j) {
    const FlatSegment& sj = segments[j];
    if (sj.points.size() < 2) continue;
    for (size_t k = j; k < segments.size(); ++k) {
      const FlatSegment& sk = segments[k];
      if (k != j && BoxesApart(sj, sk)) continue;
      size_t nextA = offsets[j];
      for (size_t i = 0; i < EdgeCount(sj); ++i) {
        const Vec2& a0 = sj.points[i];
        const Vec2 c = Delta(a0, sj.points[i + 1]);
        if (IsZeroEdge(c)) continue;
        const size_t gA = nextA++;
        size_t nextB = k == j ? gA + 1 : offsets[k];
        for (size_t m = k == j ? i + 1 : 0; m < EdgeCount(sk); ++m) {
          const Vec2& b0 = sk.points[m];
          const Vec2 e = Delta(b0, sk.points[m + 1]);
          if (IsZeroEdge(e)) continue;
          const size_t gB = nextB++;
          if (gB < gA + 2 || (open == 0 && gA == 0 && gB == last)) continue;
          SegmentIntersect(a0, c, b0, e, index);
        }
      }
    }
  }
}

}  // namespace

void FindAllIntersections(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits) {
  if (!hits) return;
  HitIndex index = MakeHitIndex(hits);
  for (size_t a = 0; a < paths.size(); ++a) {
    if (paths[a].segments.empty()) continue;
    for (size_t b = a + 1; b < paths.size(); ++b) IntersectPathPair(paths[a], paths[b], &index);
  }
  if (!includeSelf) return;
  for (const FetchedPath& path : paths) SearchSelf(path.segments, path.open, &index);
}

void FindSelfIntersections(const std::vector<FlatSegment>& segments, uint8_t open, std::vector<Hit>* hits) {
  if (!hits) return;
  HitIndex index = MakeHitIndex(hits);
  SearchSelf(segments, open, &index);
}

bool HitsIdentical(const std::vector<Hit>& a, const std::vector<Hit>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].x == b[i].x && a[i].y == b[i].y && a[i].angleA == b[i].angleA && a[i].angleB == b[i].angleB)) {
      return false;
    }
  }
  return true;
}
