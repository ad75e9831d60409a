// The crossing search's entry points: the grid search where it gains, the plain loop where it
// has little to do, and the exact comparison of hit lists.
#include "paths/Intersections.h"

#include "paths/CrossingGrid.h"
#include "paths/EdgeTest.h"
#include "paths/PlainIntersections.h"

namespace {

// The plain loop's work in units of one segment box test: an edge test costs about four, and
// the grid search about this many per edge (building its tables and searching from each edge).
constexpr uint64_t kEdgeTestWork = 4;
constexpr uint64_t kGridWorkPerEdge = 64;
// Where the plain loop's segment pairs are this few per edge, they are put through the
// prefilter first; the list of those that pass tells the loop's work, and the loop then runs
// over the list alone, so the plain way costs what it always did.
constexpr uint64_t kListedPairsPerEdge = 16;

// A segment pair of the plain loop that passes its prefilter: segment j of path a against
// segment k of path b (a = b in a path's own search).
struct SegmentPair {
  uint32_t a, j, b, k;
};

struct PlainPlan {
  std::vector<SegmentPair> pairs;
  uint64_t work = 0;
};

// Lists the plain loop's pairs in its order with its work, where that work is at most the grid
// search's: false where there are too many pairs to list, or once the work listed passes the
// grid's.
bool PlainIsCheaper(const std::vector<const std::vector<FlatSegment>*>& paths, bool cross, bool self,
                    PlainPlan* plan) {
  uint64_t edges = 0, segments = 0, pairs = 0;
  for (const std::vector<FlatSegment>* p : paths) {
    for (const FlatSegment& s : *p) edges += EdgeCount(s);
    const uint64_t n = p->size();
    pairs += (cross ? segments * n : 0) + (self ? n * (n + 1) / 2 : 0);
    segments += n;
  }
  if (pairs > kListedPairsPerEdge * edges) return false;
  const uint64_t gridWork = kGridWorkPerEdge * edges;
  plan->work = pairs;
  const auto add = [plan, gridWork](uint32_t a, uint32_t j, uint32_t b, uint32_t k, uint64_t tests) {
    plan->pairs.push_back(SegmentPair{a, j, b, k});
    plan->work += kEdgeTestWork * tests;
    return plan->work <= gridWork;
  };
  // The loops of the plain search, box tests alone.
  for (uint32_t a = 0; cross && a < paths.size(); ++a) {
    const std::vector<FlatSegment>& p = *paths[a];
    for (uint32_t b = a + 1; b < paths.size(); ++b) {
      const std::vector<FlatSegment>& q = *paths[b];
      for (const FlatSegment& sj : p) {
        if (sj.points.size() < 2) continue;
        for (const FlatSegment& sk : q) {
          if (BoxesApart(sj, sk)) continue;
          if (!add(a, static_cast<uint32_t>(&sj - p.data()), b, static_cast<uint32_t>(&sk - q.data()),
                   EdgeCount(sj) * EdgeCount(sk)))
            return false;
        }
      }
    }
  }
  for (uint32_t a = 0; self && a < paths.size(); ++a) {
    const std::vector<FlatSegment>& p = *paths[a];
    for (uint32_t j = 0; j < p.size(); ++j) {
      if (p[j].points.size() < 2) continue;
      for (uint32_t k = j; k < p.size(); ++k) {
        if ((k == j || !BoxesApart(p[j], p[k])) && !add(a, j, a, k, EdgeCount(p[j]) * EdgeCount(p[k]))) return false;
      }
    }
  }
  return plan->work <= gridWork;
}

// The plain loop over its listed pairs: the same tests in the same order.
void RunPlainPlan(const std::vector<const std::vector<FlatSegment>*>& paths, const std::vector<uint8_t>& open,
                  const PlainPlan& plan, std::vector<Hit>* hits) {
  HitIndex index = MakeHitIndex(hits);
  std::vector<SelfNumbering> numbering(paths.size());
  std::vector<uint8_t> numbered(paths.size(), 0);
  for (const SegmentPair& pair : plan.pairs) {
    const std::vector<FlatSegment>& p = *paths[pair.a];
    if (pair.a != pair.b) {
      TestSegmentPairPlain(p[pair.j], (*paths[pair.b])[pair.k], &index);
      continue;
    }
    if (!numbered[pair.a]) {
      numbering[pair.a] = NumberSelfEdges(p);
      numbered[pair.a] = 1;
    }
    if (numbering[pair.a].total >= 3) TestSelfPairPlain(p, numbering[pair.a], open[pair.a], pair.j, pair.k, &index);
  }
}

}  // namespace

void FindAllIntersections(const std::vector<FetchedPath>& paths, bool includeSelf, std::vector<Hit>* hits) {
  if (!hits) return;
  std::vector<const std::vector<FlatSegment>*> segments;
  std::vector<uint8_t> open;
  for (const FetchedPath& p : paths) {
    segments.push_back(&p.segments);
    open.push_back(p.open);
  }
  PlainPlan plan;
  if (PlainIsCheaper(segments, true, includeSelf, &plan)) {
    RunPlainPlan(segments, open, plan, hits);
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
  PlainPlan plan;
  if (PlainIsCheaper({&segments}, false, true, &plan)) {
    RunPlainPlan({&segments}, {open}, plan, hits);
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
