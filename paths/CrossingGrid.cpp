// Crossing search through a grid of edge regions and an index of lines.
//
// The plain search tests every edge of a segment against every edge of each segment whose box
// passes the prefilter, which grows with the square of the edge count. Here the pairs to test
// come from two indexes, and each goes through the plain rules: the prefilter, the self-search
// numbering, the same edge test, the earlier path's edge first. The crossings found are sorted
// into the plain order (chunk: one earlier path against all later ones, or after all of those
// one path against itself; then later path, segment of A, segment of B, edge of A, edge of B)
// and recorded one by one, so the duplicate rule sees them exactly as the plain loop does.
// They are found either cell by cell for all chunks at once, where the budget lets the search
// hold them all, or one chunk after the other (GridOrder), which dense scenes need.
//
// Which pairs the edge test accepts. It accepts when |D| >= 1e-12 and the computed t and s lie
// in [0, 1]. Take the computed C, E and u = B0 - A0 as exact, D* = C x E, and the points
// Q = A0 + t·C and R = A0 + u + s·E, with w = Q - R. Each computed cross product is off by at
// most g·|first|·|second| with g = 2^-51 (two products and a difference rounded,
// Cauchy-Schwarz over the two products, and room for the quotient's rounding), so
//   |w x E| <= g·(|u| + |C|)·|E|   and   |w x C| <= g·(|u| + |E|)·|C|.
// (a) Solving w in the basis C, E, with k = g·|C|·|E| / |D*| and u = t·C - s·E - w:
//     |w| <= k·(2|u| + |C| + |E|) <= 3k·(|C| + |E|) / (1 - 2k).
// (b) Across the lines, whatever the angle: R lies within |w x C| / |C| <= g·(|u| + |E|) of
//     line A, and Q within g·(|u| + |C|) of line B.
//
// Pairs at a real angle, |D*| >= 2^-45·|C|·|E|. Then k <= 2^-6 and |w| <= 0.0484·(|C| + |E|).
// The point M of QR at |C| / (|C| + |E|) of the way lies within 0.0484·|C| of Q along line A
// and, by (b), within 2^-15 px of it across (coordinates within 2^32 keep |u|, |C| and |E|
// below 2^34); likewise for B. So M lies in each edge's region: the edge lengthened at both
// ends by 1/16 of its |dx| + |dy| (at least its length) and widened by 1/64 px on both axes.
// The grid (EdgeCells.h) enters each edge in every cell its region may touch, so the pair
// shares a cell. Taking the computed C and u for the true differences moves M by less than
// 2^-18 px, and cell bounds round by less than that too: half the widening covers both.
//
// Nearly parallel pairs, |D*| < 2^-45·|C|·|E|. They pass only with |D| >= 1e-12, so
// |C|·|E| > 1e-12 / (2^-45 + g) > 34.6, and by (b) every point of each edge lies within
// δ = g·(|u| + 2L) + 2^-45·L of the other's line (L the longer edge; δ < 2^-10 within 2^32).
// But (a) no longer bounds how far apart along the line they lie: t and s are then rounding
// noise, and only the prefilter limits it.
// - When both segments are single edges whose boxes are exactly the edges' boxes (pinned),
//   the prefilter keeps the boxes within 0.01 on the axis the line runs most along, so the
//   edges come within √2·0.01 + 3δ < 0.0175 px of each other and their regions meet.
// - Otherwise (the edges of a curve, a box wider than its edge or not finite) both edges are in
//   the collinear index (CollinearIndex.h), which takes every edge that can be one of such a
//   pair with a loose segment's edge, and offers the pairs of neighbouring lines whose segment
//   boxes may pass the prefilter.
//
// The rest. An edge with a coordinate that is not finite never passes the test: C or E then
// holds an infinite or NaN component, which makes D infinite or NaN, and then t or s NaN.
// Edges with a coordinate beyond 2^32 take no part in the indexes and are tested the plain way.
// Dense crossings: chunk by chunk, once most crossings found are duplicates, a chunk drops a
// crossing within 1.5 px of a hit from before the chunk when it finds it, and searches an edge
// A only along the parts that such hits leave uncovered (HitCover.h). Work: the pairs the
// indexes offer are counted before any is tested, and a search whose count exceeds the budget
// throws before it records anything (CrossingBudget.h).
#include "paths/CrossingGrid.h"

#include <algorithm>
#include <cmath>

#include "paths/CollinearIndex.h"
#include "paths/EdgeCells.h"
#include "paths/EdgeTest.h"
#include "paths/HitCover.h"

namespace {

// The bounds derived above (with kGridCoord, CrossingEdges.h).
constexpr double kLengthen = 1.0 / 16;       // of |dx| + |dy|, at each end
constexpr double kCellSlack = 1.0 / 64;
constexpr double kMinParallelPair = 34.0;  // |C|·|E| of a nearly parallel pair that passes
// Edges up to this |dx| + |dy| are looked at hit by hit where earlier hits cover them in part.
constexpr double kCoverableLength = 16.0;
// Crossings found before the cover of earlier hits may be kept.
constexpr size_t kCoverFrom = 4096;

// A crossing with its place in the plain order: its chunk (the earlier path of a pair, or after
// all of those the path of an own crossing), then the later path, segment of A, segment of B,
// edge of A, edge of B (edges by table index), packed two to a key; with what recording it
// takes, so that the sorted list is recorded without going back to the edges.
struct Found {
  uint64_t chunkAndPathB, segments, edges;
  Vec2 at, c, e;  // the crossing and the two edges' directions
};

bool FoundBefore(const Found& l, const Found& r) {
  if (l.chunkAndPathB != r.chunkAndPathB) return l.chunkAndPathB < r.chunkAndPathB;
  if (l.segments != r.segments) return l.segments < r.segments;
  return l.edges < r.edges;
}

bool SamePair(const Found& l, const Found& r) {
  return l.chunkAndPathB == r.chunkAndPathB && l.segments == r.segments && l.edges == r.edges;
}

uint64_t Pack(uint32_t high, uint32_t low) { return (static_cast<uint64_t>(high) << 32) | low; }

// A kGrid edge's region: the segment p-q, the edge lengthened along its direction, widened by
// kCellSlack on both axes.
struct Region {
  Vec2 p, q;
};

struct Search {
  const std::vector<SearchPath>* paths = nullptr;
  CrossingBudget budget{};
  EdgeTable table;
  std::vector<Region> regions;  // per edge, for kGrid edges
  std::vector<CellItem> items;  // per edge, its item in the grid
  CellGrid grid;
  CollinearIndex lines;
  HitCover cover;
  bool covering = false;   // whether the cover is kept: once most crossings found are duplicates
  size_t foundSoFar = 0;   // crossings of the finished chunks that reached the duplicate rule
  size_t keptSoFar = 0;    // and that were kept
  std::vector<uint32_t> cursors;  // per cell, its first item a query may still want
  std::vector<uint32_t> stamps;   // per edge, the last query that tested it
  uint32_t stamp = 0;
  double longest = 0, longestLoose = 0;  // the largest |dx| + |dy| of a kGrid edge, of a loose one
  std::vector<uint32_t> partners;
  std::vector<size_t> near;
  std::vector<Interval> parts;
  std::vector<Found> found;
};

Region RegionOf(const EdgeRecord& e) {
  const Vec2 c = DirectionOf(e);
  const double norm = std::sqrt(c.x * c.x + c.y * c.y);
  const double reach = norm > 0 ? kLengthen * (std::fabs(c.x) + std::fabs(c.y)) / norm : 0.0;
  return Region{Vec2{e.a0.x - reach * c.x, e.a0.y - reach * c.y}, Vec2{e.a1.x + reach * c.x, e.a1.y + reach * c.y}};
}

Box RegionBox(const Region& r) {
  return Box{std::min(r.p.x, r.q.x) - kCellSlack, std::min(r.p.y, r.q.y) - kCellSlack,
             std::max(r.p.x, r.q.x) + kCellSlack, std::max(r.p.y, r.q.y) + kCellSlack};
}

// The regions of the kGrid edges, and the longest edges.
void SetRegions(Search* s) {
  s->regions.reserve(s->table.edges.size());
  for (const EdgeRecord& e : s->table.edges) {
    s->regions.push_back(e.kind == EdgeKind::kGrid ? RegionOf(e) : Region{});
    if (e.kind != EdgeKind::kGrid) continue;
    const Vec2 c = DirectionOf(e);
    s->longest = std::max(s->longest, std::fabs(c.x) + std::fabs(c.y));
    if (!e.pinned) s->longestLoose = std::max(s->longestLoose, std::fabs(c.x) + std::fabs(c.y));
  }
}

// Edges as units of the grid: the kGrid edges (all of active segments), by their regions.
struct EdgeUnits {
  const Search* s;
  bool BoxOf(size_t i, Box* box) const {
    const EdgeRecord& e = s->table.edges[i];
    if (e.kind != EdgeKind::kGrid) return false;
    *box = RegionBox(s->regions[i]);
    return true;
  }
  template <class Visit>
  void Cells(const CellGrid& g, size_t i, Visit&& visit) const {
    ForEachRegionCell(g, s->regions[i].p, s->regions[i].q, visit);
  }
};

// The box of an edge's segment; a pinned edge's is its own, which spares reading the segment.
Box SegmentBox(const EdgeTable& t, const EdgeRecord& e) {
  if (!e.pinned) return t.segments[e.seg].box;
  return Box{std::min(e.a0.x, e.a1.x), std::min(e.a0.y, e.a1.y), std::max(e.a0.x, e.a1.x), std::max(e.a0.y, e.a1.y)};
}

// Applies the plain loop's rules to edges i and j (i first in the plain order) and keeps their
// crossing, unless a hit from before the chunk already makes it a duplicate.
void TestPair(Search* s, uint32_t i, uint32_t j) {
  const EdgeRecord& a = s->table.edges[i];
  const EdgeRecord& b = s->table.edges[j];
  if (a.seg != b.seg && BoxesApart(SegmentBox(s->table, a), SegmentBox(s->table, b))) return;
  if (a.path == b.path) {
    if (a.number == kNoNumber || b.number == kNoNumber || b.number < a.number + 2) return;
    if ((*s->paths)[a.path].open == 0 && a.number == 0 && b.number == s->table.pathNumbered[a.path] - 1) return;
  }
  const Vec2 c = DirectionOf(a), e = DirectionOf(b);
  Vec2 at;
  if (!SegmentCrossing(a.a0, c, b.a0, e, &at) || IsPointCovered(s->cover, at)) return;
  if (s->found.size() >= s->budget.heldCrossings) ThrowOverCrossingBudget();
  const uint32_t chunk = a.path == b.path ? static_cast<uint32_t>(s->paths->size()) + a.path : a.path;
  s->found.push_back(Found{Pack(chunk, b.path), Pack(a.seg, b.seg), Pack(i, j), at, c, e});
}

// The region of the part t0 <= t <= t1 of the edge a0 + t·c, lengthened as the whole edge's.
Region RegionOfPart(const EdgeRecord& e, double t0, double t1) {
  const Vec2 c = DirectionOf(e);
  const double norm = std::sqrt(c.x * c.x + c.y * c.y);
  const double reach = kLengthen * (std::fabs(c.x) + std::fabs(c.y)) / norm;
  return Region{Vec2{e.a0.x + (t0 - reach) * c.x, e.a0.y + (t0 - reach) * c.y},
                Vec2{e.a0.x + (t1 + reach) * c.x, e.a0.y + (t1 + reach) * c.y}};
}

// Tests edge i against every partner with table index in [from, to) whose region shares a cell
// with region r (edge i's, or a part of it) and meets its item. `from` never decreases from
// one query to the next between resets of the cursors, so each cell's cursor only moves on
// past the items no later query wants.
void QueryCells(Search* s, uint32_t i, const Region& r, const CellItem& item, uint32_t from, uint32_t to) {
  const CellGrid& g = s->grid;
  const uint32_t stamp = s->stamp;
  ForEachRegionCell(g, r.p, r.q, [s, i, from, to, stamp, &item, &g](size_t cell) {
    const CellItem* end = g.items.data() + g.start[cell + 1];
    uint32_t& cursor = s->cursors[cell];
    while (cursor < g.start[cell + 1] && g.items[cursor].unit < from) ++cursor;
    for (const CellItem* k = g.items.data() + cursor; k != end && k->unit < to; ++k) {
      if (!ItemsMeet(item, *k) || s->stamps[k->unit] == stamp) continue;
      s->stamps[k->unit] = stamp;
      TestPair(s, i, k->unit);
    }
  });
}

// Tests kGrid edge i against every partner with table index in [from, to) that the indexes
// offer, leaving out what hits from before the chunk already cover. A crossing on A lies in
// the box of A's ends as the test computes them; where hits cover that box, there is nothing to
// find. Where they cover part of A, pairs at a real angle meet near the crossing (derived
// above), so only the uncovered parts are searched, unless A is long enough for a nearly
// parallel pair, whose crossing may lie anywhere on A.
void QueryEdge(Search* s, uint32_t i, uint32_t from, uint32_t to, HitIndex* index) {
  const EdgeRecord& a = s->table.edges[i];
  const Vec2 c = DirectionOf(a);
  if (c.x == 0 && c.y == 0) return;  // D = 0 with every partner
  const Vec2 a1{a.a0.x + c.x, a.a0.y + c.y};
  const Vec2 lo{std::min(a.a0.x, a1.x), std::min(a.a0.y, a1.y)}, hi{std::max(a.a0.x, a1.x), std::max(a.a0.y, a1.y)};
  const BoxCover cover = s->covering ? CoverOfBox(s->cover, lo, hi) : BoxCover::kNone;
  if (cover == BoxCover::kAll) return;
  ++s->stamp;
  const double length = std::fabs(c.x) + std::fabs(c.y);
  if (cover == BoxCover::kSome && length <= kCoverableLength) {
    CollectHitsNear(index, lo, hi, &s->near);
    if (!FindUncoveredParts(a.a0, c, *index->hits, s->near, &s->parts)) return;
    if (length * s->longest <= kMinParallelPair) {
      for (const Interval& part : s->parts) {
        const Region r = RegionOfPart(a, part.from, part.to);
        QueryCells(s, i, r, ItemOf(s->grid, i, RegionBox(r)), from, to);
      }
      return;
    }
  }
  QueryCells(s, i, s->regions[i], s->items[i], from, to);
  CollectCollinearPartners(s->lines, s->table, i, &s->partners);
  for (const uint32_t j : s->partners) {
    if (j < from || j >= to || s->stamps[j] == s->stamp) continue;
    s->stamps[j] = s->stamp;
    TestPair(s, i, j);
  }
}

// The pairs with a kFar edge between segment si and segment ti (or si itself).
void TestFarPairs(Search* s, uint32_t si, uint32_t ti) {
  const SegmentRecord& sa = s->table.segments[si];
  const SegmentRecord& sb = s->table.segments[ti];
  if (si != ti && BoxesApart(sa.box, sb.box)) return;
  for (uint32_t i = sa.firstEdge; i < sa.firstEdge + sa.edgeCount; ++i) {
    const EdgeKind kind = s->table.edges[i].kind;
    if (kind == EdgeKind::kBroken || (kind == EdgeKind::kGrid && sb.farCount == 0)) continue;
    for (uint32_t j = std::max(sb.firstEdge, si == ti ? i + 1 : 0); j < sb.firstEdge + sb.edgeCount; ++j) {
      const EdgeKind other = s->table.edges[j].kind;
      if (other == EdgeKind::kFar || (kind == EdgeKind::kFar && other == EdgeKind::kGrid)) TestPair(s, i, j);
    }
  }
}

// Pairs with a far edge in one chunk, segment pair by segment pair: all partner segments for a
// segment that holds one, the partner segments that hold one for the others.
void TestFarChunk(Search* s, uint32_t path, bool selfChunk) {
  const EdgeTable& t = s->table;
  const uint32_t segFirst = t.pathFirstSegment[path], segEnd = t.pathFirstSegment[path + 1];
  const uint32_t partnersEnd = selfChunk ? segEnd : static_cast<uint32_t>(t.segments.size());
  for (uint32_t si = segFirst; si < segEnd; ++si) {
    if (t.segments[si].farCount > 0) {
      for (uint32_t ti = selfChunk ? si : segEnd; ti < partnersEnd; ++ti) TestFarPairs(s, si, ti);
    } else {
      const auto from = std::upper_bound(t.farSegments.begin(), t.farSegments.end(), selfChunk ? si : segEnd - 1);
      for (auto ti = from; ti != t.farSegments.end() && *ti < partnersEnd; ++ti) TestFarPairs(s, si, *ti);
    }
  }
}

void CollectChunk(Search* s, uint32_t path, bool selfChunk, HitIndex* index) {
  const EdgeTable& t = s->table;
  const uint32_t first = t.pathFirstEdge[path], end = t.pathFirstEdge[path + 1];
  const uint32_t to = selfChunk ? end : static_cast<uint32_t>(t.edges.size());
  for (uint32_t i = first; i < end; ++i) {
    if (t.edges[i].kind == EdgeKind::kGrid) QueryEdge(s, i, selfChunk ? i + 1 : end, to, index);
  }
  TestFarChunk(s, path, selfChunk);
}

// Sorts the crossings found into the plain order: first into their chunks by counting, then
// each chunk on its own, as most chunks hold few.
void SortFound(Search* s) {
  std::vector<Found>& found = s->found;
  const size_t chunks = 2 * s->paths->size();
  if (found.size() < 64 || found.size() < chunks / 4) {
    std::sort(found.begin(), found.end(), FoundBefore);
    return;
  }
  std::vector<uint32_t> start(chunks + 1, 0);
  for (const Found& f : found) ++start[(f.chunkAndPathB >> 32) + 1];
  for (size_t c = 0; c < chunks; ++c) start[c + 1] += start[c];
  std::vector<Found> sorted(found.size());
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (const Found& f : found) sorted[fill[f.chunkAndPathB >> 32]++] = f;
  for (size_t c = 0; c < chunks; ++c) std::sort(sorted.begin() + start[c], sorted.begin() + start[c + 1], FoundBefore);
  found.swap(sorted);
}

// Sorts the crossings found into the plain order and records them one by one; a pair found in
// several cells is recorded once.
void RecordFound(Search* s, HitIndex* index) {
  SortFound(s);
  s->found.erase(std::unique(s->found.begin(), s->found.end(), SamePair), s->found.end());
  std::vector<Hit>& hits = *index->hits;
  if (hits.capacity() - hits.size() < s->found.size()) hits.reserve(std::max(2 * hits.capacity(), hits.size() + s->found.size()));
  const size_t before = hits.size();
  for (const Found& f : s->found) {
    if (IsDuplicateCrossing(index, f.at.x, f.at.y)) continue;
    hits.push_back(Hit{f.at.x, f.at.y, std::atan2(f.c.y, f.c.x), std::atan2(f.e.y, f.e.x)});
  }
  s->foundSoFar += s->found.size();
  s->keptSoFar += hits.size() - before;
}

void RecordChunk(Search* s, uint32_t path, bool selfChunk, HitIndex* index) {
  // Keeping the cover pays where most crossings are duplicates of earlier hits; it changes
  // which crossings are looked at, never which are recorded.
  s->covering = s->covering || (s->foundSoFar - s->keptSoFar > s->keptSoFar && s->foundSoFar > kCoverFrom);
  if (s->covering) CoverNewHits(*index->hits, &s->cover);
  s->found.clear();
  CollectChunk(s, path, selfChunk, index);
  RecordFound(s, index);
}

// Where all the pairs the indexes offer can be held at once, they are tested cell by cell for
// every chunk together and then sorted into the plain order: the edges of one cell are few and
// near each other, so their pairs are tested from the cache rather than edge by edge across the
// whole table. (The cover of earlier hits, which goes chunk by chunk, is then left out.)
void SweepCells(Search* s, bool cross, bool self, HitIndex* index) {
  const CellGrid& g = s->grid;
  const EdgeTable& t = s->table;
  s->found.clear();
  const auto wanted = [&t, cross, self](uint32_t pa, uint32_t pb) {
    return pa == pb ? self && t.pathNumbered[pa] >= 3 : cross;
  };
  for (size_t c = 0; c + 1 < g.start.size(); ++c) {
    const int32_t cx = static_cast<int32_t>(static_cast<int64_t>(c) % g.nx);
    const int32_t cy = static_cast<int32_t>(static_cast<int64_t>(c) / g.nx);
    const CellItem* last = g.items.data() + g.start[c + 1];
    for (const CellItem* a = g.items.data() + g.start[c]; a != last; ++a) {
      const uint32_t pa = t.edges[a->unit].path;
      for (const CellItem* b = a + 1; b != last; ++b) {
        if (!ItemsMeet(*a, *b)) continue;
        // Two units entered in all their boxes' cells meet in the first cell they share alone.
        if (a->firstX >= 0 && b->firstX >= 0 &&
            (std::max(a->firstX, b->firstX) != cx || std::max(a->firstY, b->firstY) != cy))
          continue;
        if (wanted(pa, t.edges[b->unit].path)) TestPair(s, a->unit, b->unit);
      }
    }
  }
  for (uint32_t i = 0; i < t.edges.size(); ++i) {
    CollectCollinearPartners(s->lines, t, i, &s->partners);
    for (const uint32_t j : s->partners) {
      if (j > i && wanted(t.edges[i].path, t.edges[j].path)) TestPair(s, i, j);
    }
  }
  for (uint32_t a = 0; cross && a < s->paths->size(); ++a) TestFarChunk(s, a, false);
  for (uint32_t p = 0; self && p < s->paths->size(); ++p) {
    if (t.pathNumbered[p] >= 3) TestFarChunk(s, p, true);
  }
  RecordFound(s, index);
}

// Pairs with a far edge that the search may test, at most: each far edge against every edge,
// and each segment against every segment that holds a far edge.
uint64_t FarPairs(const EdgeTable& t) {
  uint64_t farEdges = 0;
  for (const SegmentRecord& seg : t.segments) farEdges += seg.farCount;
  return 2 * (farEdges * t.edges.size() + t.farSegments.size() * t.segments.size());
}

}  // namespace

void GridSearchCrossings(const std::vector<SearchPath>& paths, bool cross, bool self, HitIndex* index,
                         const CrossingBudget& budget, GridOrder order) {
  Search s;
  s.paths = &paths;
  s.budget = budget;
  BuildSegmentTable(paths, budget.edges, &s.table);
  std::vector<uint8_t> active;
  uint64_t pairs = MarkActiveSegments(s.table, self, kCellSlack, &active);
  AddActiveEdges(paths, self, active, &s.table);
  SetRegions(&s);
  s.grid = BuildCellGrid(EdgeUnits{&s}, s.table.edges.size(), kCellSlack, &s.items);
  pairs += CountCellPairs(s.grid, [&s](uint32_t i) { return s.table.edges[i].path; }, self);
  uint64_t linePairs = 0;
  s.lines = BuildCollinearIndex(s.table, kMinParallelPair, s.longest, s.longestLoose, &linePairs);
  const uint64_t offered = pairs + linePairs + FarPairs(s.table);
  if (offered > budget.candidatePairs) ThrowOverCrossingBudget();
  if (order == GridOrder::kCellsWhereTheyFit && offered <= budget.heldCrossings) {
    SweepCells(&s, cross, self, index);
    return;
  }
  s.cover = MakeHitCover(s.grid);
  s.stamps.assign(s.table.edges.size(), 0);
  s.cursors.assign(s.grid.start.begin(), s.grid.start.end() - (s.grid.start.empty() ? 0 : 1));
  for (uint32_t a = 0; cross && a < paths.size(); ++a) RecordChunk(&s, a, false, index);
  s.cursors.assign(s.grid.start.begin(), s.grid.start.end() - (s.grid.start.empty() ? 0 : 1));
  for (uint32_t p = 0; self && p < paths.size(); ++p) {
    if (s.table.pathNumbered[p] >= 3) RecordChunk(&s, p, true, index);
  }
}
