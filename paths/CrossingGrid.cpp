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
#include <cstring>
#include <limits>

#include "paths/CollinearIndex.h"
#include "paths/EdgeCells.h"
#include "paths/EdgeTest.h"
#include "paths/HitGrid.h"
#include "paths/HitCover.h"

namespace {

// The bounds derived above (with kGridCoord, CrossingEdges.h).
constexpr double kLengthen = 1.0 / 16;       // of |dx| + |dy|, at each end
constexpr double kCellSlack = 1.0 / 64;
constexpr double kMinParallelPair = 34.0;  // |C|·|E| of a nearly parallel pair that passes
// Edges that lie far apart for their length are searched in runs of consecutive edges of one
// segment, at most this many, whose boxes stay within the mean gap between edges.
constexpr uint32_t kMaxRunEdges = 16;
// Edges up to this |dx| + |dy| are looked at hit by hit where earlier hits cover them in part.
constexpr double kCoverableLength = 16.0;
// The duplicate rule's grid of 4 px cells, or else of 8 px ones, is kept where it takes at most
// this many cells per edge (and 65,536 more).
constexpr double kHitCellsPerEdge = 8;
// Crossings found before the cover of earlier hits may be kept.
constexpr size_t kCoverFrom = 4096;
// Room for this many crossings found per edge (and 65,536 more) is made before the cells are
// swept.
constexpr uint64_t kFoundRoomPerEdge = 4;
// Chunks of more crossings than this are sorted by packed places.
constexpr uint32_t kPackedSortFrom = 4096;
// Repeated points are looked for first in this many stretches of this many crossings found,
// where more than kRepeatSampledFrom were found.
constexpr size_t kRepeatStretches = 4;
constexpr size_t kRepeatStretch = 256;
constexpr size_t kRepeatSampledFrom = 32768;

// A crossing with its place in the plain order: its chunk (the earlier path of a pair, or after
// all of those the path of an own crossing), then the later path, segment of A, segment of B,
// edge of A, edge of B (edges by table index), packed two to a key.
struct Found {
  uint64_t chunkAndPathB, segments, edges;
  Vec2 at;
};

bool FoundBefore(const Found& l, const Found& r) {
  if (l.chunkAndPathB != r.chunkAndPathB) return l.chunkAndPathB < r.chunkAndPathB;
  if (l.segments != r.segments) return l.segments < r.segments;
  return l.edges < r.edges;
}

// The same order as a value, which std::sort inlines where a function pointer would be called.
constexpr auto kFoundOrder = [](const Found& l, const Found& r) { return FoundBefore(l, r); };

uint64_t Pack(uint32_t high, uint32_t low) { return (static_cast<uint64_t>(high) << 32) | low; }

// An edge pair no crossing has (edges number fewer than 2^32 - 1): marks a dropped crossing.
constexpr uint64_t kDropped = ~uint64_t(0);

// A kGrid edge's region: the segment p-q, the edge lengthened along its direction, widened by
// kCellSlack on both axes.
struct Region {
  Vec2 p, q;
};

// Consecutive kGrid edges of one segment, one unit of the grid. A curve's many short edges then
// cost the grid one unit for many, where curves lie far apart for the length of their edges.
struct EdgeRun {
  uint32_t first, count;
};

struct Search {
  const std::vector<SearchPath>* paths = nullptr;
  CrossingBudget budget{};
  EdgeTable table;
  std::vector<EdgeRun> runs;    // the units of the grid, in table order
  std::vector<Box> runBoxes;    // per run of several edges, a box holding their regions
  bool edgeUnits = true;        // every run is one edge or none, run i being edge i
  std::vector<Region> regions;  // per edge, for the kGrid edges that are runs of their own
  CellGrid grid;
  CollinearIndex lines;
  HitCover cover;
  bool covering = false;   // whether the cover is kept: once most crossings found are duplicates
  size_t foundSoFar = 0;   // crossings the finished chunks found
  size_t keptSoFar = 0;    // and that were kept
  std::vector<uint32_t> cursors;  // per cell, its first item a query may still want
  std::vector<uint32_t> stamps;   // per edge, the last query that tested it
  uint32_t stamp = 0;
  double longest = 0, longestLoose = 0;  // the largest |dx| + |dy| of a kGrid edge, of a loose one
  std::vector<uint32_t> partners;
  std::vector<size_t> near;
  std::vector<Interval> parts;
  std::vector<Found> found;
  std::vector<Found> spareFound;  // and the same crossings as sorting moves them
  std::vector<uint64_t> keys;     // their places, packed
  std::vector<uint32_t> slots;  // the table of DropRepeatedPoints
  std::vector<double> angles;   // per edge, the atan2 of its direction once a crossing needed it
  HitGrid recorded;             // the hits of the list near the kGrid edges, for the duplicate rule
  // The boxes of the grid's items side by side, in the grid's order, with each cell's items by
  // the left sides of their boxes once the search goes cell by cell, and their units when it
  // goes chunk by chunk.
  bool cellsByX = false;
  std::vector<float> loX, loY, hiX, hiY;
  std::vector<uint32_t> units;
  std::vector<uint8_t> begins;    // per item, its flags in its cell (kBeginsColumn and the rest)
  std::vector<uint8_t> meets;     // per item of one cell, whether it meets a query's
  std::vector<uint32_t> meeting;  // the items of one cell that meet a query's
};

// An item's flags in its cell: the item's first column (row) is the cell's, or the item is
// entered along its region, which then sets all three.
constexpr uint8_t kBeginsColumn = 1, kBeginsRow = 2, kAlongRegion = 4;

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

// A box holding an edge's region, found without a square root: lengthening moves each end by at
// most kLengthen·(|dx| + |dy|) along either axis.
Box RegionBoxBound(const EdgeRecord& e) {
  const Vec2 c = DirectionOf(e);
  const double w = kLengthen * (std::fabs(c.x) + std::fabs(c.y)) + kCellSlack;
  return Box{std::min(e.a0.x, e.a1.x) - w, std::min(e.a0.y, e.a1.y) - w, std::max(e.a0.x, e.a1.x) + w,
             std::max(e.a0.y, e.a1.y) + w};
}

bool BoxesMeet(const Box& a, const Box& b) {
  return !(b.loX > a.hiX || a.loX > b.hiX || b.loY > a.hiY || a.loY > b.hiY);
}

// The longest kGrid edges and the box of their ends, where their crossings lie (but for
// rounding, which the duplicate rule's grid leaves to the hash of cells). Returns the side of
// the runs: the mean gap between edges (the box's area over their length), where that is
// long enough for runs of several edges, and 0 otherwise.
double ScanGridEdges(Search* s, Box* box) {
  *box = Box{0, 0, -1, -1};
  double length = 0;
  size_t count = 0;
  for (const EdgeRecord& e : s->table.edges) {
    if (e.kind != EdgeKind::kGrid) continue;
    const Vec2 c = DirectionOf(e);
    const double l1 = std::fabs(c.x) + std::fabs(c.y);
    s->longest = std::max(s->longest, l1);
    if (!e.pinned) s->longestLoose = std::max(s->longestLoose, l1);
    length += l1;
    const Box b{std::min(e.a0.x, e.a1.x), std::min(e.a0.y, e.a1.y), std::max(e.a0.x, e.a1.x), std::max(e.a0.y, e.a1.y)};
    *box = count++ > 0 ? Box{std::min(box->loX, b.loX), std::min(box->loY, b.loY), std::max(box->hiX, b.hiX),
                             std::max(box->hiY, b.hiY)}
                       : b;
  }
  const double side = length > 0 ? (box->hiX - box->loX) * (box->hiY - box->loY) / length : 0;
  // Runs of fewer than about two edges are not worth their cost.
  return side >= 2 * length / static_cast<double>(std::max<size_t>(count, 1)) ? side : 0;
}

// The runs of the grid: with side 0 each kGrid edge alone; otherwise consecutive kGrid edges of
// a segment, up to kMaxRunEdges, as long as the box of their regions spans at most side on
// both axes. An edge alone has its region, along which the grid enters it.
void BuildRuns(Search* s, double side) {
  const EdgeTable& t = s->table;
  s->runs.clear();
  s->runBoxes.clear();
  s->regions.assign(t.edges.size(), Region{});
  s->edgeUnits = side <= 0;
  if (s->edgeUnits) {
    s->runs.reserve(t.edges.size());
    for (uint32_t i = 0; i < t.edges.size(); ++i) {
      const bool grid = t.edges[i].kind == EdgeKind::kGrid;
      s->runs.push_back(EdgeRun{i, grid ? 1u : 0u});
      if (grid) s->regions[i] = RegionOf(t.edges[i]);
    }
    return;
  }
  EdgeRun run{0, 0};
  Box box{};
  const auto close = [s, &t, &run, &box]() {
    if (run.count == 0) return;
    s->runs.push_back(run);
    s->runBoxes.push_back(box);
    if (run.count == 1) s->regions[run.first] = RegionOf(t.edges[run.first]);
    run.count = 0;
  };
  for (const SegmentRecord& seg : t.segments) {
    close();
    for (uint32_t i = seg.firstEdge; i < seg.firstEdge + seg.edgeCount; ++i) {
      if (t.edges[i].kind != EdgeKind::kGrid) {
        close();
        continue;
      }
      const Box b = RegionBoxBound(t.edges[i]);
      const Box joined{std::min(box.loX, b.loX), std::min(box.loY, b.loY), std::max(box.hiX, b.hiX),
                       std::max(box.hiY, b.hiY)};
      if (run.count > 0 && run.count < kMaxRunEdges && joined.hiX - joined.loX <= side && joined.hiY - joined.loY <= side) {
        ++run.count;
        box = joined;
        continue;
      }
      close();
      run = EdgeRun{i, 1};
      box = b;
    }
  }
  close();
}

Box RunBox(const Search& s, size_t run) {
  const EdgeRun& r = s.runs[run];
  return r.count == 1 ? RegionBox(s.regions[r.first]) : s.runBoxes[run];
}

// Runs as units of the grid: an edge alone by its region, several by their box.
struct RunUnits {
  const Search* s;
  bool BoxOf(size_t i, Box* box) const {
    if (s->runs[i].count == 0) return false;
    *box = RunBox(*s, i);
    return true;
  }
  template <class Visit>
  void Cells(const CellGrid& g, size_t i, Visit&& visit) const {
    const EdgeRun& r = s->runs[i];
    if (r.count == 1) {
      ForEachRegionCell(g, s->regions[r.first].p, s->regions[r.first].q, visit);
    } else {
      ForEachBoxCell(g, s->runBoxes[i], visit);
    }
  }
  bool WholeBox(size_t i) const { return s->runs[i].count > 1; }
  uint32_t PathOf(size_t i) const { return s->table.edges[s->runs[i].first].path; }
};

uint64_t CountRunPairs(Search* s, bool cross, bool self);

// The grid over the runs; returns the edge pairs it offers: of each two edges that share a
// cell, and with runs of several edges, of each two runs that meet.
uint64_t BuildGrid(Search* s, bool cross, bool self) {
  s->grid = BuildCellGrid(RunUnits{s}, s->runs.size(), kCellSlack);
  s->cellsByX = false;
  if (!s->edgeUnits) return CountRunPairs(s, cross, self);
  return CountCellPairs(s->grid, self, [](uint32_t) { return uint64_t(1); });
}

// The box of an edge's segment; a pinned edge's is its own, which spares reading the segment.
Box SegmentBox(const EdgeTable& t, const EdgeRecord& e) {
  if (!e.pinned) return t.segments[e.seg].box;
  return Box{std::min(e.a0.x, e.a1.x), std::min(e.a0.y, e.a1.y), std::max(e.a0.x, e.a1.x), std::max(e.a0.y, e.a1.y)};
}

double AngleOf(const EdgeRecord& e) {
  const Vec2 c = DirectionOf(e);
  return std::atan2(c.y, c.x);
}

// Keeps the crossing at `at` of edges i and j, a and b, which passed the edge test, unless the
// prefilter turns the pair away or a hit from before the chunk already makes it a duplicate.
// The prefilter after the edge test, which turns most pairs away: the rules hold together, so
// their order changes nothing. Out of line, so that the edge test inlines where pairs are made.
[[gnu::noinline]] void KeepCrossing(Search* s, uint32_t i, const EdgeRecord& a, uint32_t j, const EdgeRecord& b,
                                    const Vec2& at) {
  if (a.seg != b.seg && BoxesApart(SegmentBox(s->table, a), SegmentBox(s->table, b))) return;
  if (IsPointCovered(s->cover, at)) return;
  if (s->found.size() >= s->budget.heldCrossings) ThrowOverCrossingBudget();
  const uint32_t chunk = a.path == b.path ? static_cast<uint32_t>(s->paths->size()) + a.path : a.path;
  s->found.push_back(Found{Pack(chunk, b.path), Pack(a.seg, b.seg), Pack(i, j), at});
  // The angles now, while the edges are at hand rather than in the table when recording.
  if (std::isnan(s->angles[i])) s->angles[i] = AngleOf(a);
  if (std::isnan(s->angles[j])) s->angles[j] = AngleOf(b);
}

// Applies the plain loop's rules to edges i and j, a and b (i first in the plain order) and keeps
// their crossing, unless a hit from before the chunk already makes it a duplicate.
inline void TestEdges(Search* s, uint32_t i, const EdgeRecord& a, uint32_t j, const EdgeRecord& b) {
  if (a.path == b.path) {
    if (a.number == kNoNumber || b.number == kNoNumber || b.number < a.number + 2) return;
    if ((*s->paths)[a.path].open == 0 && a.number == 0 && b.number == s->table.pathNumbered[a.path] - 1) return;
  }
  Vec2 at;
  if (SegmentCrossing(a.a0, DirectionOf(a), b.a0, DirectionOf(b), &at)) KeepCrossing(s, i, a, j, b, at);
}

void TestPair(Search* s, uint32_t i, uint32_t j) { TestEdges(s, i, s->table.edges[i], j, s->table.edges[j]); }

// The edges of run r whose region boxes may meet box, with their boxes; returns their count.
uint32_t EdgesNear(const std::vector<EdgeRecord>& edges, const EdgeRun& r, const Box& box, uint32_t* which,
                   Box* boxes) {
  uint32_t count = 0;
  for (uint32_t i = r.first; i < r.first + r.count; ++i) {
    boxes[count] = RegionBoxBound(edges[i]);
    which[count] = i;
    count += BoxesMeet(box, boxes[count]);
  }
  return count;
}

// The edge pairs of runs ra and rb (ra first in table order, or ra itself) whose regions may
// meet: each run's edges near the other run first, then those pairwise.
void TestRuns(Search* s, const EdgeRun& ra, const Box& boxA, const EdgeRun& rb, const Box& boxB) {
  const std::vector<EdgeRecord>& edges = s->table.edges;
  uint32_t whichA[kMaxRunEdges], whichB[kMaxRunEdges];
  Box boxesA[kMaxRunEdges], boxesB[kMaxRunEdges];
  const uint32_t countB = EdgesNear(edges, rb, boxA, whichB, boxesB);
  if (countB == 0) return;
  const bool same = ra.first == rb.first;
  const uint32_t countA = same ? countB : EdgesNear(edges, ra, boxB, whichA, boxesA);
  for (uint32_t k = 0; k < countA; ++k) {
    const uint32_t i = same ? whichB[k] : whichA[k];
    const Box& box = same ? boxesB[k] : boxesA[k];
    for (uint32_t m = same ? k + 1 : 0; m < countB; ++m) {
      if (BoxesMeet(box, boxesB[m])) TestEdges(s, i, edges[i], whichB[m], edges[whichB[m]]);
    }
  }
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
// past the items no later query wants. With whole set, r is edge i's own region and the edge's
// only query: where the query and a partner are both entered in all the cells of their boxes,
// the pair is tested in the first cell they share alone (the one where both of their first
// column and row have begun), and the stamps are left to the others.
void QueryCells(Search* s, uint32_t i, const Region& r, const CellItem& item, uint32_t from, uint32_t to,
                bool whole) {
  const CellGrid& g = s->grid;
  const uint32_t stamp = s->stamp;
  const bool toEnd = to >= s->table.edges.size();
  whole = whole && item.firstX >= 0;
  ForEachRegionCell(g, r.p, r.q, [s, i, from, to, toEnd, stamp, whole, &item, &g](size_t cell) {
    const uint32_t* units = s->units.data();
    uint32_t last = g.start[cell + 1];
    uint32_t& cursor = s->cursors[cell];
    while (cursor < last && units[cursor] < from) ++cursor;
    if (!toEnd) last = static_cast<uint32_t>(std::lower_bound(units + cursor, units + last, to) - units);
    // Where the query begins in this cell's column (row), any partner may pair here; otherwise
    // a whole partner only where it begins in it. Partners along their regions always pass.
    const uint8_t* begins = s->begins.data();
    uint8_t need = 0;
    if (whole) {
      const int64_t cx = static_cast<int64_t>(cell) % g.nx, cy = static_cast<int64_t>(cell) / g.nx;
      need = static_cast<uint8_t>((item.firstX == cx ? 0 : kBeginsColumn) | (item.firstY == cy ? 0 : kBeginsRow));
    }
    // A flag per item first, in a loop the compiler can vectorize, then the items flagged,
    // eight flags at a time, as most are not.
    uint8_t* meets = s->meets.data();
    const size_t n = last - cursor;
    const float *loX = s->loX.data() + cursor, *loY = s->loY.data() + cursor;
    const float *hiX = s->hiX.data() + cursor, *hiY = s->hiY.data() + cursor;
    const uint8_t* flags = begins + cursor;
    const float qlx = item.loX, qly = item.loY, qhx = item.hiX, qhy = item.hiY;
    for (size_t k = 0; k < n; ++k) {
      meets[k] = static_cast<uint8_t>((loX[k] <= qhx) & (qlx <= hiX[k]) & (loY[k] <= qhy) & (qly <= hiY[k]) &
                                      ((flags[k] & need) == need));
    }
    std::fill(meets + n, meets + ((n + 7) & ~size_t(7)), uint8_t(0));
    uint32_t* meeting = s->meeting.data();
    uint32_t count = 0;
    for (uint32_t k = 0; k < n; k += 8) {
      uint64_t word;
      std::memcpy(&word, meets + k, sizeof word);
      if (word == 0) continue;
      for (uint32_t b = k; b < k + 8; ++b) {
        meeting[count] = cursor + b;
        count += meets[b];
      }
    }
    for (uint32_t m = 0; m < count; ++m) {
      const uint32_t k = meeting[m], j = units[k];
      // A pair met in its first shared cell alone needs no stamp to be tested once.
      const bool firstCellOnly = whole && (begins[k] & kAlongRegion) == 0;
      if (!firstCellOnly && s->stamps[j] == stamp) continue;
      s->stamps[j] = stamp;
      TestPair(s, i, j);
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
        QueryCells(s, i, r, ItemOf(s->grid, i, a.path, RegionBox(r), false), from, to, false);
      }
      return;
    }
  }
  QueryCells(s, i, s->regions[i], ItemOf(s->grid, i, a.path, RegionBox(s->regions[i]), false), from, to, true);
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

// Bits that hold every value below n.
int BitsBelow(uint64_t n) {
  int bits = 0;
  while (bits < 64 && (n - 1) >> bits != 0) ++bits;
  return n <= 1 ? 0 : bits;
}

// Writes in[from, to), the crossings of one chunk, to out[from, to) in the plain order, by one
// number each, where their places fit 64 bits with their indices: later path, segment of A
// counted from its path's first, segment of B, then each edge counted from its segment's first
// edge (which keeps the order, a segment's edges being consecutive); segmentEdges is the most
// edges a segment has. Returns false where they do not fit.
bool SortChunkByPackedPlaces(Search* s, uint64_t segmentEdges, const std::vector<Found>& in, std::vector<Found>* out,
                             size_t from, size_t to) {
  const EdgeTable& t = s->table;
  const uint64_t paths = s->paths->size();
  const uint64_t chunk = in[from].chunkAndPathB >> 32;
  const uint32_t path = static_cast<uint32_t>(chunk < paths ? chunk : chunk - paths);
  const uint32_t pathFirst = t.pathFirstSegment[path];
  const int pathBits = BitsBelow(paths), segAtBits = BitsBelow(t.pathFirstSegment[path + 1] - pathFirst);
  const int segBits = BitsBelow(t.segments.size()), edgeBits = BitsBelow(segmentEdges);
  const int indexBits = BitsBelow(to - from);
  if (pathBits + segAtBits + segBits + 2 * edgeBits + indexBits > 64) return false;
  std::vector<uint64_t>& keys = s->keys;
  keys.resize(to - from);
  for (size_t k = from; k < to; ++k) {
    const Found& f = in[k];
    const uint32_t segA = static_cast<uint32_t>(f.segments >> 32), segB = static_cast<uint32_t>(f.segments);
    uint64_t key = static_cast<uint32_t>(f.chunkAndPathB);
    key = (key << segAtBits) | (segA - pathFirst);
    key = (key << segBits) | segB;
    if (edgeBits > 0) {
      key = (key << edgeBits) | (static_cast<uint32_t>(f.edges >> 32) - t.segments[segA].firstEdge);
      key = (key << edgeBits) | (static_cast<uint32_t>(f.edges) - t.segments[segB].firstEdge);
    }
    keys[k - from] = indexBits == 0 ? key : (key << indexBits) | (k - from);
  }
  std::sort(keys.begin(), keys.end());
  const uint64_t indexMask = (uint64_t(1) << indexBits) - 1;
  for (size_t k = 0; k < keys.size(); ++k) (*out)[from + k] = in[from + (keys[k] & indexMask)];
  return true;
}

// Sorts the crossings found into the plain order: first into their chunks by counting, then
// each chunk on its own, as most chunks hold few; a chunk of many by packed places.
void SortFound(Search* s) {
  std::vector<Found>& found = s->found;
  const size_t chunks = 2 * s->paths->size();
  if (found.size() < 64 || found.size() < chunks / 4) {
    std::sort(found.begin(), found.end(), kFoundOrder);
    return;
  }
  std::vector<uint32_t> start(chunks + 1, 0);
  for (const Found& f : found) ++start[(f.chunkAndPathB >> 32) + 1];
  for (size_t c = 0; c < chunks; ++c) start[c + 1] += start[c];
  // Into their chunks in the spare list, then each chunk back in order; both lists keep their
  // room from one chunk of the search to the next.
  std::vector<Found>& spare = s->spareFound;
  spare.resize(found.size());
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (const Found& f : found) spare[fill[f.chunkAndPathB >> 32]++] = f;
  uint64_t segmentEdges = 0;
  for (size_t c = 0; c < chunks; ++c) {
    if (start[c + 1] - start[c] > kPackedSortFrom) {
      if (segmentEdges == 0) {
        for (const SegmentRecord& seg : s->table.segments) segmentEdges = std::max<uint64_t>(segmentEdges, seg.edgeCount);
      }
      if (SortChunkByPackedPlaces(s, segmentEdges, spare, &found, start[c], start[c + 1])) continue;
    }
    std::sort(spare.begin() + start[c], spare.begin() + start[c + 1], kFoundOrder);
    std::copy(spare.begin() + start[c], spare.begin() + start[c + 1], found.begin() + start[c]);
  }
}

// Marks as dropped every crossing of found[from, to) at exactly the point of another there that
// comes earlier in the plain order, leaving alone those marked already and points that are not
// finite; returns how many it marked.
size_t MarkRepeatedPoints(std::vector<Found>& found, size_t from, size_t to, std::vector<uint32_t>* slots) {
  int bits = 4;
  while ((size_t(1) << bits) < 2 * (to - from)) ++bits;
  slots->assign(size_t(1) << bits, 0);  // found index + 1, 0 for a free slot
  const size_t mask = slots->size() - 1;
  size_t marked = 0;
  for (size_t k = from; k < to; ++k) {
    Found& f = found[k];
    if (f.edges == kDropped || !(std::isfinite(f.at.x) && std::isfinite(f.at.y))) continue;
    uint64_t x, y;
    std::memcpy(&x, &f.at.x, sizeof x);
    std::memcpy(&y, &f.at.y, sizeof y);
    // The top bits of the products, which depend on every bit of x and y (whole numbers have
    // their low bits all zero).
    size_t slot = static_cast<size_t>(((x * 0x9E3779B97F4A7C15ull + y) * 0xC2B2AE3D27D4EB4Full) >> (64 - bits));
    for (;; slot = (slot + 1) & mask) {
      uint32_t& held = (*slots)[slot];
      if (held == 0) {
        held = static_cast<uint32_t>(k + 1);
        break;
      }
      Found& other = found[held - 1];
      if (other.at.x != f.at.x || other.at.y != f.at.y) continue;
      Found& later = FoundBefore(f, other) ? other : f;
      if (&later == &other) held = static_cast<uint32_t>(k + 1);
      later.edges = kDropped;
      ++marked;
      break;
    }
  }
  return marked;
}

// Drops every crossing found at exactly the point of one earlier in the plain order (a pair
// found in several cells, or pairs meeting at a shared vertex). Recorded in that order, such a
// crossing is always a duplicate: the earlier one was either kept, at distance 0, or dropped
// for a hit within 1.5 px, which stays in the list. So dropping them here only spares the sort
// and the duplicate rule: where a few stretches of the crossings show no repeat (repeats come
// together, at the vertices where many edges meet), the search leaves them to the rule.
void DropRepeatedPoints(Search* s) {
  std::vector<Found>& found = s->found;
  const size_t n = found.size();
  if (n < 2) return;
  const bool sampled = n > kRepeatSampledFrom;
  if (sampled) {
    size_t marked = 0;
    for (size_t w = 0; w < kRepeatStretches; ++w) {
      const size_t from = n / kRepeatStretches * w;
      marked += MarkRepeatedPoints(found, from, from + kRepeatStretch, &s->slots);
    }
    if (marked == 0) return;
  }
  if (MarkRepeatedPoints(found, 0, n, &s->slots) == 0 && !sampled) return;
  found.erase(std::remove_if(found.begin(), found.end(), [](const Found& f) { return f.edges == kDropped; }),
              found.end());
}

// Sorts the crossings found into the plain order and records them one by one.
void RecordFound(Search* s, HitIndex* index) {
  s->foundSoFar += s->found.size();
  DropRepeatedPoints(s);
  SortFound(s);
  std::vector<Hit>& hits = *index->hits;
  if (hits.capacity() - hits.size() < s->found.size()) hits.reserve(std::max(2 * hits.capacity(), hits.size() + s->found.size()));
  const size_t before = hits.size();
  EnterNewHits(hits, &s->recorded);
  for (const Found& f : s->found) {
    if (InHitGrid(s->recorded, f.at) ? IsNearGridHit(s->recorded, hits, f.at) : IsDuplicateCrossing(index, f.at.x, f.at.y))
      continue;
    const uint32_t a = static_cast<uint32_t>(f.edges >> 32), b = static_cast<uint32_t>(f.edges);
    hits.push_back(Hit{f.at.x, f.at.y, s->angles[a], s->angles[b]});
    EnterNewHits(hits, &s->recorded);
  }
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

// Lays out the boxes of the grid's items side by side.
void LayOutItemBoxes(Search* s) {
  const CellGrid& g = s->grid;
  const size_t n = g.items.size();
  s->loX.resize(n);
  s->loY.resize(n);
  s->hiX.resize(n);
  s->hiY.resize(n);
  for (size_t k = 0; k < n; ++k) {
    s->loX[k] = g.items[k].loX;
    s->loY[k] = g.items[k].loY;
    s->hiX[k] = g.items[k].hiX;
    s->hiY[k] = g.items[k].hiY;
  }
}

// Lays out what the search chunk by chunk reads of the grid's items: boxes, units and flags.
void LayOutChunkItems(Search* s) {
  LayOutItemBoxes(s);
  const CellGrid& g = s->grid;
  s->units.resize(g.items.size());
  s->begins.resize(g.items.size());
  uint32_t largestCell = 0;
  for (size_t c = 0; c + 1 < g.start.size(); ++c) {
    const int64_t cx = static_cast<int64_t>(c) % g.nx, cy = static_cast<int64_t>(c) / g.nx;
    largestCell = std::max(largestCell, g.start[c + 1] - g.start[c]);
    for (uint32_t k = g.start[c]; k < g.start[c + 1]; ++k) {
      const CellItem& item = g.items[k];
      s->units[k] = item.unit;
      s->begins[k] = item.firstX < 0 ? kBeginsColumn | kBeginsRow | kAlongRegion
                                     : static_cast<uint8_t>((item.firstX == cx ? kBeginsColumn : 0) |
                                                            (item.firstY == cy ? kBeginsRow : 0));
    }
  }
  s->meeting.resize(largestCell + 8);
  s->meets.resize(largestCell + 8);
}

// Sorts each cell's items by the left sides of their boxes, so that a pair is looked at only
// where their boxes meet across x, and lays those boxes out side by side.
void SortCellsByX(Search* s) {
  if (s->cellsByX) return;
  s->cellsByX = true;
  CellGrid& g = s->grid;
  for (size_t c = 0; c + 1 < g.start.size(); ++c) {
    std::sort(g.items.begin() + g.start[c], g.items.begin() + g.start[c + 1],
              [](const CellItem& l, const CellItem& r) { return l.loX < r.loX; });
  }
  LayOutItemBoxes(s);
}

// Calls visit(a, b) with the items a and b (indices into the grid's items) of every pair that
// a cell offers: their boxes meet, the cell is the one place they are paired, and the search
// wants pairs of their paths. The cells must be sorted by x.
template <class Visit>
void ForEachCellPair(Search* s, bool cross, bool self, Visit&& visit) {
  const CellGrid& g = s->grid;
  const std::vector<float>&loX = s->loX, &loY = s->loY, &hiX = s->hiX, &hiY = s->hiY;
  std::vector<uint32_t> meeting;
  for (size_t c = 0; c + 1 < g.start.size(); ++c) {
    const int32_t cx = static_cast<int32_t>(static_cast<int64_t>(c) % g.nx);
    const int32_t cy = static_cast<int32_t>(static_cast<int64_t>(c) / g.nx);
    const uint32_t first = g.start[c], last = g.start[c + 1];
    if (last - first < 2) continue;
    if (meeting.size() < last - first) meeting.resize(last - first);
    for (uint32_t a = first; a != last; ++a) {
      // The later items whose boxes reach a's across x, with those that meet it across y
      // gathered without a branch per item.
      const float aly = loY[a], ahx = hiX[a], ahy = hiY[a];
      uint32_t count = 0;
      for (uint32_t b = a + 1; b != last && loX[b] <= ahx; ++b) {
        meeting[count] = b;
        count += static_cast<uint32_t>(loY[b] <= ahy) & static_cast<uint32_t>(aly <= hiY[b]);
      }
      const CellItem& ia = g.items[a];
      const bool sameWanted = self && s->table.pathNumbered[ia.path] >= 3;
      for (uint32_t k = 0; k < count; ++k) {
        const CellItem& ib = g.items[meeting[k]];
        // Two units entered in all their boxes' cells meet in the first cell they share alone.
        if (ia.firstX >= 0 && ib.firstX >= 0 &&
            (std::max(ia.firstX, ib.firstX) != cx || std::max(ia.firstY, ib.firstY) != cy))
          continue;
        if (ia.path == ib.path ? sameWanted : cross) visit(a, meeting[k]);
      }
    }
  }
}

// The edge pairs that the cells and the runs themselves offer, where the units are runs of
// several edges: those the cell by cell search tests at most.
uint64_t CountRunPairs(Search* s, bool cross, bool self) {
  SortCellsByX(s);
  uint64_t pairs = 0;
  const CellGrid& g = s->grid;
  ForEachCellPair(s, cross, self, [s, &g, &pairs](uint32_t a, uint32_t b) {
    pairs += uint64_t(s->runs[g.items[a].unit].count) * s->runs[g.items[b].unit].count;
  });
  for (const EdgeRun& r : s->runs) pairs += self ? uint64_t(r.count) * (r.count - 1) / 2 : 0;
  return pairs;
}

// Where all the pairs the indexes offer can be held at once, they are tested cell by cell for
// every chunk together, to be sorted into the plain order: the edges of one cell are few and
// near each other, so their pairs are tested from the cache rather than edge by edge across the
// whole table. (The cover of earlier hits, which goes chunk by chunk, is then left out.)
void SweepCells(Search* s, bool cross, bool self) {
  const EdgeTable& t = s->table;
  s->found.clear();
  SortCellsByX(s);
  // Each item's (first) edge beside it, so that a cell's pairs of single edges are tested from
  // the cell's own memory.
  const CellGrid& g = s->grid;
  std::vector<EdgeRecord> records;
  records.reserve(g.items.size());
  for (const CellItem& item : g.items) records.push_back(t.edges[s->runs[item.unit].first]);
  if (s->edgeUnits) {
    // Each unit is the edge of its index.
    ForEachCellPair(s, cross, self, [s, &g, &records](uint32_t a, uint32_t b) {
      const uint32_t ia = g.items[a].unit, ib = g.items[b].unit;
      ia < ib ? TestEdges(s, ia, records[a], ib, records[b]) : TestEdges(s, ib, records[b], ia, records[a]);
    });
  } else {
    ForEachCellPair(s, cross, self, [s, &g, &records](uint32_t a, uint32_t b) {
      const uint32_t ua = g.items[a].unit, ub = g.items[b].unit;
      const EdgeRun& ra = s->runs[ua];
      const EdgeRun& rb = s->runs[ub];
      if (ra.count > 1 || rb.count > 1) {
        const Box boxA = RunBox(*s, ua), boxB = RunBox(*s, ub);
        ua < ub ? TestRuns(s, ra, boxA, rb, boxB) : TestRuns(s, rb, boxB, ra, boxA);
      } else if (ra.first < rb.first) {
        TestEdges(s, ra.first, records[a], rb.first, records[b]);
      } else {
        TestEdges(s, rb.first, records[b], ra.first, records[a]);
      }
    });
  }
  const auto wanted = [&t, cross, self](uint32_t pa, uint32_t pb) {
    return pa == pb ? self && t.pathNumbered[pa] >= 3 : cross;
  };
  for (uint32_t r = 0; r < s->runs.size(); ++r) {
    const EdgeRun& run = s->runs[r];
    if (run.count < 3 || !wanted(t.edges[run.first].path, t.edges[run.first].path)) continue;
    const Box box = RunBox(*s, r);
    TestRuns(s, run, box, run, box);
  }
  for (uint32_t i = 0; !s->lines.entries.empty() && i < t.edges.size(); ++i) {
    CollectCollinearPartners(s->lines, t, i, &s->partners);
    for (const uint32_t j : s->partners) {
      if (j > i && wanted(t.edges[i].path, t.edges[j].path)) TestPair(s, i, j);
    }
  }
  for (uint32_t a = 0; cross && a < s->paths->size(); ++a) TestFarChunk(s, a, false);
  for (uint32_t p = 0; self && p < s->paths->size(); ++p) {
    if (t.pathNumbered[p] >= 3) TestFarChunk(s, p, true);
  }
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
  s.angles.assign(s.table.edges.size(), std::numeric_limits<double>::quiet_NaN());
  Box box;
  const double runSide = ScanGridEdges(&s, &box);
  s.recorded = MakeHitGrid(box, kHitCellsPerEdge * static_cast<double>(s.table.edges.size()) + 65536);
  uint64_t linePairs = 0;
  s.lines = BuildCollinearIndex(s.table, kMinParallelPair, s.longest, s.longestLoose, &linePairs);
  pairs += linePairs + FarPairs(s.table);
  const bool cells = order == GridOrder::kCellsWhereTheyFit;
  BuildRuns(&s, cells ? runSide : 0);
  uint64_t offered = pairs + BuildGrid(&s, cross, self);
  // Runs of several edges only where all their pairs can be held at once: the search chunk by
  // chunk goes edge by edge.
  if (!s.edgeUnits && !(offered <= budget.heldCrossings && offered <= budget.candidatePairs)) {
    BuildRuns(&s, 0);
    offered = pairs + BuildGrid(&s, cross, self);
  }
  if (offered > budget.candidatePairs) ThrowOverCrossingBudget();
  if (cells && offered <= budget.heldCrossings) {
    // Room for a crossing from every pair offered, up to a few per edge: the list then rarely
    // moves as it grows, and the pages it leaves unfilled are never touched.
    s.found.reserve(std::min<uint64_t>(offered, kFoundRoomPerEdge * s.table.edges.size() + 65536));
    SweepCells(&s, cross, self);
    RecordFound(&s, index);
    return;
  }
  LayOutChunkItems(&s);
  s.cover = MakeHitCover(s.grid);
  s.stamps.assign(s.table.edges.size(), 0);
  s.cursors.assign(s.grid.start.begin(), s.grid.start.end() - (s.grid.start.empty() ? 0 : 1));
  for (uint32_t a = 0; cross && a < paths.size(); ++a) RecordChunk(&s, a, false, index);
  s.cursors.assign(s.grid.start.begin(), s.grid.start.end() - (s.grid.start.empty() ? 0 : 1));
  for (uint32_t p = 0; self && p < paths.size(); ++p) {
    if (s.table.pathNumbered[p] >= 3) RecordChunk(&s, p, true, index);
  }
}
