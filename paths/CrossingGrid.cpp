// Crossing search through a uniform grid.
//
// The plain search tests every edge of a segment against every edge of each segment whose
// box passes the prefilter, which grows with the square of the edge count. Here each edge
// gets a box widened by a margin, the boxes go into a grid of square cells, and only edges
// sharing a cell whose widened boxes meet are tested, with the same prefilter, the same edge
// test and the earlier path's edge first. The crossings of one chunk of the plain order (one
// earlier path against all later ones, or one path against itself) are then sorted into that
// order (later path, segment of A, segment of B, edge of A, edge of B) and recorded one by
// one, so the duplicate rule sees them exactly as the plain loop does.
//
// Why a pair whose widened boxes do not meet never passes the edge test. The test accepts
// when the computed t and s lie in [0, 1] and |D| >= 1e-12. Let Q = A0 + t·C and R = B0 + s·E
// (both on their edges; the differences C, E and u carry a relative error of 2^-53, which moves
// the edges by far less than what follows) and w = Q - R. Without rounding w is 0; with it,
// each cross product carries an error of at most g·|first|·|second| with g about 2^-52
// (Cauchy-Schwarz bounds the sum of its two products), so w × E = errN_t - t·errD and
// w × C = errN_s - s·errD. Solving w from these in
// the basis C, E gives, with k = g·|C|·|E| / |D| and u = B0 - A0 = t·C - s·E - w:
//   |w| <= k·(2|u| + |C| + |E|) <= 3k·(|C| + |E|) / (1 - 2k).
// The true |D| is at least 1e-12 - g·|C|·|E|. For edges with |dx| + |dy| <= 16 this makes
// |w| <= 8.1e-4·|C|·|E|·(|C| + |E|) <= 8.1e-4·(|C|^3 + |E|^3), so the edges lie closer than
// that, and a margin of 1e-3·L^3 per edge (L its |dx| + |dy|), never below the 0.01 px slack
// of the segment prefilter, covers it with at least 1.9e-3 px to spare, far more than the
// rounding of the widened box itself at coordinates up to 2^36 (2^-17). Nearly
// parallel edges are why the margin grows with length: rounding moves t and s by up to
// k, which is large when D is near its threshold. Edges outside these bounds (longer, far
// out, or not finite) are "wide": they skip the grid and are tested against every edge of
// each segment that passes the prefilter, as the plain loop does, so that no value reaches a
// cell index that is not a bounded finite number.
#include "paths/CrossingGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "paths/EdgeTest.h"
#include "paths/PlainIntersections.h"
#include "sdk/Saturate.h"

namespace {

// The edges the grid takes and their margin, as derived above.
constexpr double kNarrowLength = 16.0;
constexpr double kNarrowCoord = 68719476736.0;  // 2^36
constexpr double kMarginPerCube = 1e-3;
// Above this many edges the tables (about 100 bytes per edge) are not built.
constexpr size_t kMaxEdges = size_t(1) << 24;
// The grid has at most this many cells and cell entries per edge; coarser cells keep it so.
constexpr double kCellsPerEdge = 2.0;
constexpr double kEntriesPerEdge = 8.0;
// Crossings held for one chunk, at least; a chunk that finds more goes the plain way, which
// holds none.
constexpr size_t kFoundFloor = size_t(1) << 18;
constexpr uint32_t kNoNumber = std::numeric_limits<uint32_t>::max();

struct SegmentInfo {
  uint32_t path = 0, seg = 0;
  uint32_t firstEdge = 0, edgeCount = 0;  // range in the edge table; empty while inactive
  uint32_t firstWide = 0, wideCount = 0;  // range in the wide-edge table
  bool active = false;
};

struct EdgeRecord {
  double loX, loY, hiX, hiY;  // box widened by the margin (wide edges: unused)
  uint32_t path, seg, index;  // index: the edge's place in its segment
  uint32_t number;            // self-search number, kNoNumber for a zero-length edge
  int32_t cellX0, cellY0, cellX1, cellY1;
  bool wide;
};

struct Grid {
  double originX = 0, originY = 0, scale = 0;
  int64_t nx = 0, ny = 0;
  std::vector<uint32_t> start;  // per cell, and one past the last
  std::vector<uint32_t> items;  // edge table indices, cell after cell
};

// A crossing with its place in the plain order of its chunk.
struct Found {
  uint32_t pathB, segA, segB, edgeA, edgeB;
  Hit hit;
};

bool FoundBefore(const Found& l, const Found& r) {
  if (l.pathB != r.pathB) return l.pathB < r.pathB;
  if (l.segA != r.segA) return l.segA < r.segA;
  if (l.segB != r.segB) return l.segB < r.segB;
  if (l.edgeA != r.edgeA) return l.edgeA < r.edgeA;
  return l.edgeB < r.edgeB;
}

struct Search {
  const std::vector<SearchPath>* paths = nullptr;
  bool self = false;
  std::vector<SegmentInfo> segments;
  std::vector<uint32_t> pathFirstSeg;  // per path, and one past the last
  std::vector<uint32_t> pathNumbered;  // numbered edges per path
  std::vector<uint32_t> pathEdgeEnd;   // per path, one past its last entry in the edge table
  std::vector<EdgeRecord> edges;       // path, segment and edge order
  std::vector<uint32_t> wideEdges;     // segment after segment
  std::vector<uint32_t> wideSegments;  // segments holding a wide edge, in order
  Grid grid;
  std::vector<Found> found;
  size_t foundLimit = 0;
  bool overflow = false;
};

const FlatSegment& SegmentOf(const Search& s, uint32_t path, uint32_t seg) { return (*(*s.paths)[path].segments)[seg]; }

bool IsFiniteBox(const FlatSegment& f) {
  return std::isfinite(f.loX) && std::isfinite(f.loY) && std::isfinite(f.hiX) && std::isfinite(f.hiY) &&
         f.loX <= f.hiX && f.loY <= f.hiY;
}

bool IsNarrowCoord(double v) { return std::fabs(v) <= kNarrowCoord; }

bool IsNarrow(const Vec2& a0, const Vec2& a1, const Vec2& c) {
  return IsNarrowCoord(a0.x) && IsNarrowCoord(a0.y) && IsNarrowCoord(a1.x) && IsNarrowCoord(a1.y) &&
         std::fabs(c.x) + std::fabs(c.y) <= kNarrowLength;
}

// Segments with edges take part; without a self search only those whose box passes the
// prefilter with a segment of another path. Boxes sorted by left side are swept left to right:
// once a box's widened left side lies past the right side of the current one, so do all after
// it. A box that is not finite or not ordered is paired with everything by the prefilter's
// own test.
void MarkActiveSegments(Search* s) {
  std::vector<uint32_t> sorted, wild;
  for (uint32_t i = 0; i < s->segments.size(); ++i) {
    SegmentInfo& info = s->segments[i];
    if (EdgeCount(SegmentOf(*s, info.path, info.seg)) == 0) continue;
    if (s->self) {
      info.active = true;
    } else {
      (IsFiniteBox(SegmentOf(*s, info.path, info.seg)) ? sorted : wild).push_back(i);
    }
  }
  const auto box = [s](uint32_t i) -> const FlatSegment& {
    return SegmentOf(*s, s->segments[i].path, s->segments[i].seg);
  };
  const auto pairUp = [s, &box](uint32_t i, uint32_t j) {
    SegmentInfo& a = s->segments[i];
    SegmentInfo& b = s->segments[j];
    if (a.path == b.path || (a.active && b.active) || BoxesApart(box(i), box(j))) return;
    a.active = b.active = true;
  };
  for (uint32_t w : wild) {
    for (uint32_t i : sorted) pairUp(w, i);
    for (uint32_t i : wild) pairUp(w, i);
  }
  std::sort(sorted.begin(), sorted.end(), [&box](uint32_t a, uint32_t b) { return box(a).loX < box(b).loX; });
  for (size_t i = 0; i < sorted.size(); ++i) {
    const double right = box(sorted[i]).hiX;
    for (size_t j = i + 1; j < sorted.size() && !(box(sorted[j]).loX - kBoxSlack > right); ++j) {
      pairUp(sorted[i], sorted[j]);
    }
  }
}

void AddEdges(Search* s, uint32_t segIndex, uint32_t* numbered) {
  SegmentInfo& info = s->segments[segIndex];
  const FlatSegment& segment = SegmentOf(*s, info.path, info.seg);
  const std::vector<Vec2>& pts = segment.points;
  const size_t count = EdgeCount(segment);
  info.firstEdge = static_cast<uint32_t>(s->edges.size());
  info.edgeCount = static_cast<uint32_t>(count);
  info.firstWide = static_cast<uint32_t>(s->wideEdges.size());
  for (size_t i = 0; i < count; ++i) {
    const Vec2& a0 = pts[i];
    const Vec2& a1 = pts[i + 1];
    const Vec2 c = Delta(a0, a1);
    EdgeRecord e{};
    e.path = info.path;
    e.seg = info.seg;
    e.index = static_cast<uint32_t>(i);
    e.number = s->self && !IsZeroEdge(c) ? (*numbered)++ : kNoNumber;
    e.wide = !IsNarrow(a0, a1, c);
    if (e.wide) {
      s->wideEdges.push_back(static_cast<uint32_t>(s->edges.size()));
    } else {
      const double length = std::fabs(c.x) + std::fabs(c.y);
      const double margin = std::max(kBoxSlack, kMarginPerCube * length * length * length);
      e.loX = std::min(a0.x, a1.x) - margin;
      e.hiX = std::max(a0.x, a1.x) + margin;
      e.loY = std::min(a0.y, a1.y) - margin;
      e.hiY = std::max(a0.y, a1.y) + margin;
    }
    s->edges.push_back(e);
  }
  info.wideCount = static_cast<uint32_t>(s->wideEdges.size()) - info.firstWide;
  if (info.wideCount > 0) s->wideSegments.push_back(segIndex);
}

// Cell of v on one axis: monotone in v and clamped, so an edge's cell range and the cell
// that a pair is tested in always agree.
int32_t CellOf(double v, double origin, double scale, int64_t cells) {
  return static_cast<int32_t>(SaturatingTrunc(std::floor((v - origin) * scale), 0, cells - 1, 0));
}

void SetCellRange(const Grid& g, EdgeRecord* e) {
  e->cellX0 = CellOf(e->loX, g.originX, g.scale, g.nx);
  e->cellX1 = CellOf(e->hiX, g.originX, g.scale, g.nx);
  e->cellY0 = CellOf(e->loY, g.originY, g.scale, g.ny);
  e->cellY1 = CellOf(e->hiY, g.originY, g.scale, g.ny);
}

// Cells start at the mean edge extent and double until the cell count and the entry count
// both stay within a fixed multiple of the edge count, so the grid's memory is linear in the
// input whatever its spread.
void BuildGrid(Search* s) {
  Grid& g = s->grid;
  size_t narrow = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0, extent = 0;
  for (const EdgeRecord& e : s->edges) {
    if (e.wide) continue;
    minX = narrow ? std::min(minX, e.loX) : e.loX;
    minY = narrow ? std::min(minY, e.loY) : e.loY;
    maxX = narrow ? std::max(maxX, e.hiX) : e.hiX;
    maxY = narrow ? std::max(maxY, e.hiY) : e.hiY;
    extent += std::max(e.hiX - e.loX, e.hiY - e.loY);
    ++narrow;
  }
  if (narrow == 0) return;
  const double n = static_cast<double>(narrow);
  g.originX = minX;
  g.originY = minY;
  double cell = std::max(extent / n, kBoxSlack);
  for (;; cell *= 2) {
    const double nx = std::floor((maxX - minX) / cell) + 1;
    const double ny = std::floor((maxY - minY) / cell) + 1;
    if (nx * ny > kCellsPerEdge * n + 64) continue;
    g.nx = static_cast<int64_t>(nx);
    g.ny = static_cast<int64_t>(ny);
    g.scale = 1.0 / cell;
    double entries = 0;
    for (EdgeRecord& e : s->edges) {
      if (e.wide) continue;
      SetCellRange(g, &e);
      entries += static_cast<double>(e.cellX1 - e.cellX0 + 1) * static_cast<double>(e.cellY1 - e.cellY0 + 1);
    }
    if (entries <= kEntriesPerEdge * n + 64) break;
  }
  g.start.assign(static_cast<size_t>(g.nx * g.ny) + 1, 0);
  const auto eachCell = [&g](const EdgeRecord& e, auto&& visit) {
    for (int64_t y = e.cellY0; y <= e.cellY1; ++y) {
      for (int64_t x = e.cellX0; x <= e.cellX1; ++x) visit(static_cast<size_t>(y * g.nx + x));
    }
  };
  for (const EdgeRecord& e : s->edges) {
    if (!e.wide) eachCell(e, [&g](size_t c) { ++g.start[c + 1]; });
  }
  for (size_t c = 1; c < g.start.size(); ++c) g.start[c] += g.start[c - 1];
  g.items.resize(g.start.back());
  std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (uint32_t i = 0; i < s->edges.size(); ++i) {
    if (!s->edges[i].wide) eachCell(s->edges[i], [&g, &fill, i](size_t c) { g.items[fill[c]++] = i; });
  }
}

// Builds the tables; false when the input is too large for them.
bool Build(const std::vector<SearchPath>& paths, bool self, Search* s) {
  s->paths = &paths;
  s->self = self;
  size_t total = 0, segments = 0;
  for (const SearchPath& p : paths) {
    segments += p.segments->size();
    for (const FlatSegment& f : *p.segments) total += EdgeCount(f);
  }
  if (total > kMaxEdges || segments > kMaxEdges || paths.size() > kMaxEdges) return false;
  s->pathFirstSeg.reserve(paths.size() + 1);
  s->segments.reserve(segments);
  for (uint32_t p = 0; p < paths.size(); ++p) {
    s->pathFirstSeg.push_back(static_cast<uint32_t>(s->segments.size()));
    for (uint32_t j = 0; j < paths[p].segments->size(); ++j) {
      SegmentInfo info;
      info.path = p;
      info.seg = j;
      s->segments.push_back(info);
    }
  }
  s->pathFirstSeg.push_back(static_cast<uint32_t>(s->segments.size()));
  MarkActiveSegments(s);
  s->pathNumbered.assign(paths.size(), 0);
  size_t activeEdges = 0;
  for (const SegmentInfo& info : s->segments) {
    if (info.active) activeEdges += EdgeCount(SegmentOf(*s, info.path, info.seg));
  }
  s->edges.reserve(activeEdges);
  s->pathEdgeEnd.assign(paths.size(), 0);
  for (uint32_t i = 0; i < s->segments.size(); ++i) {
    const uint32_t path = s->segments[i].path;
    if (s->segments[i].active) AddEdges(s, i, &s->pathNumbered[path]);
    s->pathEdgeEnd[path] = static_cast<uint32_t>(s->edges.size());
  }
  BuildGrid(s);
  s->foundLimit = std::max(kFoundFloor, 4 * s->edges.size());
  return true;
}

// Applies the plain loop's rules to edges a and b (a first in the plain order) and keeps
// their crossing, if any.
void TestPair(Search* s, const EdgeRecord& a, const EdgeRecord& b) {
  const FlatSegment& sa = SegmentOf(*s, a.path, a.seg);
  const FlatSegment& sb = SegmentOf(*s, b.path, b.seg);
  if (a.path != b.path || a.seg != b.seg) {
    if (BoxesApart(sa, sb)) return;
  }
  if (a.path == b.path) {
    if (a.number == kNoNumber || b.number == kNoNumber || b.number < a.number + 2) return;
    if ((*s->paths)[a.path].open == 0 && a.number == 0 && b.number == s->pathNumbered[a.path] - 1) return;
  }
  const Vec2& a0 = sa.points[a.index];
  const Vec2& b0 = sb.points[b.index];
  Hit h;
  if (!SegmentIntersect(a0, Delta(a0, sa.points[a.index + 1]), b0, Delta(b0, sb.points[b.index + 1]), &h)) return;
  if (s->found.size() >= s->foundLimit) {
    s->overflow = true;
    return;
  }
  s->found.push_back(Found{b.path, a.seg, b.seg, a.index, b.index, h});
}

// Every narrow partner of narrow edge i whose widened box meets i's. The partners form one
// range of the edge table, which is in path order: the edges of later paths, or in a self
// chunk the later edges of i's own path; each cell lists its edges in table order, so the
// range is found by bisection. A pair sharing several cells is tested only in the cell holding
// the low corner of the boxes' overlap.
void QueryGrid(Search* s, bool selfChunk, uint32_t i) {
  const Grid& g = s->grid;
  const EdgeRecord& a = s->edges[i];
  const uint32_t pathEnd = s->pathEdgeEnd[a.path];
  const uint32_t from = selfChunk ? i + 1 : pathEnd;
  const uint32_t to = selfChunk ? pathEnd : static_cast<uint32_t>(s->edges.size());
  for (int64_t y = a.cellY0; y <= a.cellY1; ++y) {
    for (int64_t x = a.cellX0; x <= a.cellX1; ++x) {
      const size_t cell = static_cast<size_t>(y * g.nx + x);
      const uint32_t* end = g.items.data() + g.start[cell + 1];
      for (const uint32_t* k = std::lower_bound(g.items.data() + g.start[cell], end, from); k != end && *k < to; ++k) {
        const EdgeRecord& b = s->edges[*k];
        if (b.loX > a.hiX || a.loX > b.hiX || b.loY > a.hiY || a.loY > b.hiY) continue;
        if (std::max(a.cellX0, b.cellX0) != x || std::max(a.cellY0, b.cellY0) != y) continue;
        TestPair(s, a, b);
      }
    }
  }
}

// The pairs with a wide edge between segment si and a later segment ti (or si itself).
void TestWidePairs(Search* s, uint32_t si, uint32_t ti) {
  const SegmentInfo& sa = s->segments[si];
  const SegmentInfo& sb = s->segments[ti];
  for (uint32_t i = sa.firstEdge; i < sa.firstEdge + sa.edgeCount; ++i) {
    const EdgeRecord& a = s->edges[i];
    if (a.wide) {
      for (uint32_t j = std::max(sb.firstEdge, si == ti ? i + 1 : 0); j < sb.firstEdge + sb.edgeCount; ++j) {
        TestPair(s, a, s->edges[j]);
      }
    } else {
      for (uint32_t w = sb.firstWide; w < sb.firstWide + sb.wideCount; ++w) {
        if (si != ti || s->wideEdges[w] > i) TestPair(s, a, s->edges[s->wideEdges[w]]);
      }
    }
  }
}

void CollectChunk(Search* s, uint32_t path, bool selfChunk) {
  s->found.clear();
  s->overflow = false;
  const uint32_t first = s->pathFirstSeg[path], last = s->pathFirstSeg[path + 1];
  for (uint32_t si = first; si < last; ++si) {
    const SegmentInfo& info = s->segments[si];
    for (uint32_t i = info.firstEdge; i < info.firstEdge + info.edgeCount && !s->overflow; ++i) {
      if (!s->edges[i].wide) QueryGrid(s, selfChunk, i);
    }
  }
  // Pairs with a wide edge, segment pair by segment pair: all later segments for a segment
  // that holds one, the later segments that hold one for the others.
  const uint32_t partnersEnd = selfChunk ? last : static_cast<uint32_t>(s->segments.size());
  for (uint32_t si = first; si < last; ++si) {
    const SegmentInfo& info = s->segments[si];
    if (!info.active) continue;
    if (info.wideCount > 0) {
      for (uint32_t ti = selfChunk ? si : last; ti < partnersEnd; ++ti) {
        if (s->segments[ti].active) TestWidePairs(s, si, ti);
      }
    } else {
      const auto from = std::upper_bound(s->wideSegments.begin(), s->wideSegments.end(), selfChunk ? si : last - 1);
      for (auto t = from; t != s->wideSegments.end() && *t < partnersEnd; ++t) TestWidePairs(s, si, *t);
    }
  }
}

void RecordChunk(Search* s, uint32_t path, bool selfChunk, HitIndex* index) {
  CollectChunk(s, path, selfChunk);
  const std::vector<SearchPath>& paths = *s->paths;
  if (s->overflow) {
    if (selfChunk) {
      SearchSelfPlain(*paths[path].segments, paths[path].open, index);
    } else {
      for (size_t b = path + 1; b < paths.size(); ++b)
        IntersectPathPairPlain(*paths[path].segments, *paths[b].segments, index);
    }
    return;
  }
  std::sort(s->found.begin(), s->found.end(), FoundBefore);
  for (const Found& f : s->found) RecordCrossing(index, f.hit.x, f.hit.y, f.hit.angleA, f.hit.angleB);
}

}  // namespace

void GridSearchCrossings(const std::vector<SearchPath>& paths, bool cross, bool self, HitIndex* index) {
  Search s;
  if (!Build(paths, self, &s)) {
    for (size_t a = 0; cross && a < paths.size(); ++a) {
      for (size_t b = a + 1; b < paths.size(); ++b)
        IntersectPathPairPlain(*paths[a].segments, *paths[b].segments, index);
    }
    for (size_t p = 0; self && p < paths.size(); ++p) SearchSelfPlain(*paths[p].segments, paths[p].open, index);
    return;
  }
  for (uint32_t a = 0; cross && a < paths.size(); ++a) RecordChunk(&s, a, false, index);
  for (uint32_t p = 0; self && p < paths.size(); ++p) {
    if (s.pathNumbered[p] >= 3) RecordChunk(&s, p, true, index);
  }
}
