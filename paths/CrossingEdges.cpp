/*
 * Builds the edge table in three calls that must run in this order: BuildSegmentTable records
 * every segment's box, path and far-edge count; MarkActiveSegments decides which segments can hold
 * a crossing; AddActiveEdges copies only those segments' edges, classifying and numbering them.
 * MarkActiveSegments finds the curves worth keeping with a cell grid over widened segment boxes.
 * AddActiveEdges reads the pathFirstSegment bounds and the edge counts that the first call wrote.
 */
#include "paths/CrossingEdges.h"

#include <cmath>

#include "paths/CrossingBudget.h"
#include "paths/EdgeCells.h"

namespace {

// An infinite coordinate also fails the first test, so only finite edges with some coordinate
// beyond 2^32 come out kFar.
EdgeKind KindOf(const Vec2& a0, const Vec2& a1) {
  // A comparison with a value that is not a number is false.
  if (std::fabs(a0.x) <= kGridCoord && std::fabs(a0.y) <= kGridCoord && std::fabs(a1.x) <= kGridCoord &&
      std::fabs(a1.y) <= kGridCoord)
    return EdgeKind::kGrid;
  const bool finite = std::isfinite(a0.x) && std::isfinite(a0.y) && std::isfinite(a1.x) && std::isfinite(a1.y);
  return finite ? EdgeKind::kFar : EdgeKind::kBroken;
}

// Equality is exact, so a stored box that differs from the two points' box by any amount leaves
// the edge unpinned.
bool IsPinned(const FlatSegment& f) {
  if (f.points.size() != 2) return false;
  const Vec2& a = f.points[0];
  const Vec2& b = f.points[1];
  return f.loX == std::min(a.x, b.x) && f.hiX == std::max(a.x, b.x) && f.loY == std::min(a.y, b.y) &&
         f.hiY == std::max(a.y, b.y);
}

// A box with lo above hi, such as {1, 0, 0, 0}, counts as unordered, as does any NaN side.
bool IsOrderedBox(const Box& b) {
  return std::isfinite(b.loX) && std::isfinite(b.loY) && std::isfinite(b.hiX) && std::isfinite(b.hiY) &&
         b.loX <= b.hiX && b.loY <= b.hiY;
}

// Segments with edges as units of a grid of their widened boxes.
struct SegmentBoxes {
  const std::vector<SegmentRecord>* segments;
  double slack;
  // The box is written even for an empty segment; the false return only tells the grid to leave
  // that unit out.
  bool BoxOf(size_t i, Box* box) const {
    const SegmentRecord& seg = (*segments)[i];
    *box = Box{seg.box.loX - slack, seg.box.loY - slack, seg.box.hiX + slack, seg.box.hiY + slack};
    return seg.edgeCount > 0;
  }
  template <class Visit>
  void Cells(const CellGrid& g, size_t i, Visit&& visit) const {
    Box box;
    BoxOf(i, &box);
    ForEachBoxCell(g, box, visit);
  }
  // Every segment is entered in all the cells of its widened box, never along a region.
  bool WholeBox(size_t) const { return true; }
  uint32_t PathOf(size_t i) const { return (*segments)[i].path; }
};

}  // namespace

void BuildSegmentTable(const std::vector<SearchPath>& paths, size_t maxEdges, EdgeTable* table) {
  size_t edges = 0, segments = 0;
  for (const SearchPath& p : paths) {
    segments += p.segments->size();
    for (const FlatSegment& f : *p.segments) edges += EdgeCount(f);
  }
  // The throw comes before any reserve or push, so the table stays empty when the budget is
  // exceeded.
  if (edges > maxEdges || segments > maxEdges || paths.size() > maxEdges)
    ThrowOverCrossingBudget();
  EdgeTable& t = *table;
  t.segments.reserve(segments);
  for (uint32_t path = 0; path < paths.size(); ++path) {
    t.pathFirstSegment.push_back(static_cast<uint32_t>(t.segments.size()));
    for (const FlatSegment& f : *paths[path].segments) {
      SegmentRecord seg{Box{f.loX, f.loY, f.hiX, f.hiY}, path, 0, static_cast<uint32_t>(EdgeCount(f)), 0};
      for (size_t i = 0; i < EdgeCount(f); ++i) seg.farCount += KindOf(f.points[i], f.points[i + 1]) == EdgeKind::kFar;
      // Segments are appended in index order, so farSegments stays sorted, which the binary search
      // over it needs.
      if (seg.farCount > 0) t.farSegments.push_back(static_cast<uint32_t>(t.segments.size()));
      t.segments.push_back(seg);
    }
  }
  // The closing entry lets path p's segments be the range [pathFirstSegment[p], pathFirstSegment[p
  // + 1]).
  t.pathFirstSegment.push_back(static_cast<uint32_t>(t.segments.size()));
}

uint64_t MarkActiveSegments(const EdgeTable& t, bool self, double slack, std::vector<uint8_t>* active) {
  active->assign(t.segments.size(), 1);
  bool anyCurve = false, allOrdered = true;
  for (const SegmentRecord& seg : t.segments) {
    anyCurve = anyCurve || seg.edgeCount > 1;
    allOrdered = allOrdered && (seg.edgeCount == 0 || IsOrderedBox(seg.box));
  }
  // On this early return every segment stays active and the count of offered pairs is 0.
  if (self || !anyCurve || !allOrdered || !t.farSegments.empty()) return 0;
  std::vector<uint8_t>& on = *active;
  // Single edges and empty segments stay on; curves start off and are switched on only by a
  // meeting with another path's segment.
  for (size_t i = 0; i < t.segments.size(); ++i) on[i] = t.segments[i].edgeCount <= 1;
  const SegmentBoxes units{&t.segments, slack};
  const CellGrid g = BuildCellGrid(units, t.segments.size(), slack);
  for (uint32_t i = 0; i < t.segments.size(); ++i) {
    if (on[i]) continue;
    const SegmentRecord& seg = t.segments[i];
    Box box;
    units.BoxOf(i, &box);
    const CellItem item = ItemOf(g, i, seg.path, box, true);
    ForEachBoxCell(g, box, [&](size_t cell) {
      // The scan stops once i is on; its partner j is switched on too, so j later skips its own
      // scan.
      for (uint32_t k = g.start[cell]; k < g.start[cell + 1] && !on[i]; ++k) {
        const uint32_t j = g.items[k].unit;
        const SegmentRecord& other = t.segments[j];
        if (other.path == seg.path || !ItemsMeet(item, g.items[k]) || BoxesApart(seg.box, other.box)) continue;
        on[i] = 1;
        on[j] = 1;
      }
    });
  }
  // Each unit weighs 1, so the result counts segment pairs that share a cell.
  return CountCellPairs(g, false, [](uint32_t) { return uint64_t(1); });
}

void AddActiveEdges(const std::vector<SearchPath>& paths, bool self, const std::vector<uint8_t>& active,
                    EdgeTable* table) {
  EdgeTable& t = *table;
  size_t edges = 0;
  for (size_t i = 0; i < t.segments.size(); ++i) edges += active[i] ? t.segments[i].edgeCount : 0;
  t.edges.reserve(edges);
  t.pathNumbered.assign(paths.size(), 0);
  for (uint32_t path = 0; path < paths.size(); ++path) {
    t.pathFirstEdge.push_back(static_cast<uint32_t>(t.edges.size()));
    for (uint32_t si = t.pathFirstSegment[path]; si < t.pathFirstSegment[path + 1]; ++si) {
      SegmentRecord& seg = t.segments[si];
      const FlatSegment& f = (*paths[path].segments)[si - t.pathFirstSegment[path]];
      seg.firstEdge = static_cast<uint32_t>(t.edges.size());
      if (!active[si]) {
        // A skipped segment keeps firstEdge at the current end with a count of 0, an empty range.
        seg.edgeCount = 0;
        continue;
      }
      const bool pinned = IsPinned(f);
      for (size_t i = 0; i < seg.edgeCount; ++i) {
        EdgeRecord e{};
        e.a0 = f.points[i];
        e.a1 = f.points[i + 1];
        e.path = path;
        e.seg = si;
        // Only edges of nonzero length are numbered, so lengths 1, 0, 2 get 0, kNoNumber, 1;
        // without self every edge gets kNoNumber.
        e.number = self && !IsZeroEdge(DirectionOf(e)) ? t.pathNumbered[path]++ : kNoNumber;
        e.kind = KindOf(e.a0, e.a1);
        e.pinned = pinned;
        t.edges.push_back(e);
      }
    }
  }
  t.pathFirstEdge.push_back(static_cast<uint32_t>(t.edges.size()));
}
