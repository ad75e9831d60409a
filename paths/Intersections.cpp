// The crossing search's entry points: the grid search for inputs large enough to gain from it,
// the plain loop for the rest, and the exact comparison of hit lists.
#include "paths/Intersections.h"

#include "paths/CrossingGrid.h"
#include "paths/EdgeTest.h"
#include "paths/PlainIntersections.h"

namespace {

// Below this many edges the plain loop costs less than building the grid.
constexpr size_t kGridMinEdges = 64;

size_t TotalEdges(const std::vector<FlatSegment>& segments) {
  size_t total = 0;
  for (const FlatSegment& s : segments) total += EdgeCount(s);
  return total;
}

}  // namespace

void FindAllIntersections(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits) {
  if (!hits) return;
  size_t total = 0;
  for (const FetchedPath& p : paths) total += TotalEdges(p.segments);
  if (total < kGridMinEdges) {
    FindAllIntersectionsPlain(paths, includeSelf, hits);
    return;
  }
  std::vector<SearchPath> search;
  search.reserve(paths.size());
  for (const FetchedPath& p : paths) search.push_back(SearchPath{&p.segments, p.open});
  HitIndex index = MakeHitIndex(hits);
  GridSearchCrossings(search, true, includeSelf, &index);
}

void FindSelfIntersections(const std::vector<FlatSegment>& segments, uint8_t open, std::vector<Hit>* hits) {
  if (!hits) return;
  if (TotalEdges(segments) < kGridMinEdges) {
    FindSelfIntersectionsPlain(segments, open, hits);
    return;
  }
  HitIndex index = MakeHitIndex(hits);
  GridSearchCrossings({SearchPath{&segments, open}}, false, true, &index);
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
