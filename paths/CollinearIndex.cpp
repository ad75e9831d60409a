// The keys. A nearly parallel pair that passes the edge test (CrossingGrid.cpp) has
// sin θ < 2^-45 between its computed directions C and E, and B0 lies within
// g·(|u| + |E|) + 2^-45·|E| of line A (g = 2^-51, u = B0 - A0).
//
// Direction. A line's direction V is C turned, if need be, to point right (or straight down),
// and its pseudo-angle p = V.y / (V.x + |V.y|) runs from -1 to 1 with slope between 1/2 and 1
// against the angle, so the pair's p differ by less than 2^-45 plus their rounding (2^-51).
// Bins 2^-40 wide therefore hold the pair in one bin or two neighbouring ones; a line near the
// vertical may have turned the other way from its partner, which puts the two in the first
// and last bin with opposite normals, and those bins count as neighbours with the offset
// negated.
//
// Offset. With the unit normal n of V (rounded by 4·2^-53) and the origin O at the middle of
// the grid edges' box, which lies within R (half the box's width plus its height) of every
// edge end, a line's offset is n·(A0 - O). For the pair, o_B - o_A = n_A·(B0 - A0) +
// (n_B - n_A)·(B0 - O): the first term is B0's distance from line A (at most
// 2^-51·4R + 2^-45·2R) and the rounding of n_A over |u| <= 2R; the second at most
// (2^-45 + 2^-50)·R. With the rounding of the products, |o_B - o_A| < 2^-43·R, so offset bins
// of 2^-42·R hold the pair in the same or neighbouring bins, even after the rounding of
// o / width (2^-10 of a bin at the most).
#include "paths/CollinearIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "paths/EdgeTest.h"
#include "sdk/Saturate.h"

namespace {

constexpr double kDirectionBins = 1099511627776.0;  // 2^40 per unit of p
constexpr int64_t kLastDirection = (int64_t(1) << 41) - 1;
constexpr double kOffsetWidthPerReach = 1.0 / 4398046511104.0;  // 2^-42

double LengthL1(const Vec2& c) { return std::fabs(c.x) + std::fabs(c.y); }

// Whether a line of this direction bin is closer to the horizontal than to the vertical;
// its key's boxes are then compared along x.
bool AlongX(int64_t direction) {
  const double p = (static_cast<double>(direction) + 0.5) / kDirectionBins - 1.0;
  return std::fabs(p) <= 0.5;
}

bool IsOrdered(double lo, double hi) { return std::isfinite(lo) && std::isfinite(hi) && lo <= hi; }

struct Frame {
  double originX, originY, width;
};

CollinearEntry MakeEntry(const EdgeTable& table, uint32_t edge, const Frame& frame) {
  const EdgeRecord& e = table.edges[edge];
  const SegmentRecord& s = table.segments[e.seg];
  Vec2 v = e.c;
  if (v.x < 0 || (v.x == 0 && v.y < 0)) v = Vec2{-v.x, -v.y};
  const double p = v.y / (v.x + std::fabs(v.y));
  CollinearEntry entry{};
  entry.direction = SaturatingTrunc(std::floor((p + 1.0) * kDirectionBins), 0, kLastDirection, 0);
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  entry.lineOffset = (-v.y * (e.a0.x - frame.originX) + v.x * (e.a0.y - frame.originY)) / length;
  entry.offset = static_cast<int64_t>(std::floor(entry.lineOffset / frame.width));
  const bool alongX = AlongX(entry.direction);
  entry.lo = alongX ? s.box.loX : s.box.loY;
  entry.hi = alongX ? s.box.hiX : s.box.hiY;
  entry.sortKey = std::isnan(entry.lo) ? -std::numeric_limits<double>::infinity() : entry.lo;
  entry.edge = edge;
  entry.loose = !s.pinned;
  return entry;
}

bool KeyBefore(const CollinearGroup& g, int64_t direction, int64_t offset) {
  return g.direction != direction ? g.direction < direction : g.offset < offset;
}

const CollinearGroup* FindGroup(const CollinearIndex& index, int64_t direction, int64_t offset) {
  const auto at = std::lower_bound(index.groups.begin(), index.groups.end(), std::make_pair(direction, offset),
                                   [](const CollinearGroup& g, const std::pair<int64_t, int64_t>& key) {
                                     return KeyBefore(g, key.first, key.second);
                                   });
  if (at == index.groups.end() || at->direction != direction || at->offset != offset) return nullptr;
  return &*at;
}

// The groups in keys next to entry's: three direction bins, three offset bins each.
template <class Visit>
void ForEachNeighbourGroup(const CollinearIndex& index, const CollinearEntry& entry, Visit&& visit) {
  for (int64_t step = -1; step <= 1; ++step) {
    int64_t direction = entry.direction + step;
    double offset = entry.lineOffset;
    if (direction < 0 || direction > kLastDirection) {
      direction = direction < 0 ? kLastDirection : 0;
      offset = -offset;
    }
    const int64_t centre = static_cast<int64_t>(std::floor(offset / index.offsetWidth));
    for (int64_t o = centre - 1; o <= centre + 1; ++o) {
      if (const CollinearGroup* g = FindGroup(index, direction, o)) visit(*g);
    }
  }
}

}  // namespace

CollinearIndex BuildCollinearIndex(const EdgeTable& table, double minPairLength, uint64_t* pairs) {
  CollinearIndex index;
  *pairs = 0;
  double longest = 0, longestLoose = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  for (const EdgeRecord& e : table.edges) {
    if (e.kind != EdgeKind::kGrid) continue;
    const double length = LengthL1(e.c);
    longest = std::max(longest, length);
    if (!table.segments[e.seg].pinned) longestLoose = std::max(longestLoose, length);
    const double x1 = e.a0.x + e.c.x, y1 = e.a0.y + e.c.y;
    minX = any ? std::min({minX, e.a0.x, x1}) : std::min(e.a0.x, x1);
    minY = any ? std::min({minY, e.a0.y, y1}) : std::min(e.a0.y, y1);
    maxX = any ? std::max({maxX, e.a0.x, x1}) : std::max(e.a0.x, x1);
    maxY = any ? std::max({maxY, e.a0.y, y1}) : std::max(e.a0.y, y1);
    any = true;
  }
  if (longestLoose == 0) return index;
  const double reach = (maxX - minX) / 2 + (maxY - minY) / 2;
  const Frame frame{(minX + maxX) / 2, (minY + maxY) / 2, std::max(reach, 1.0) * kOffsetWidthPerReach};
  index.offsetWidth = frame.width;
  for (uint32_t i = 0; i < table.edges.size(); ++i) {
    const EdgeRecord& e = table.edges[i];
    if (e.kind != EdgeKind::kGrid) continue;
    const bool loose = !table.segments[e.seg].pinned;
    if (!(LengthL1(e.c) * (loose ? longest : longestLoose) > minPairLength)) continue;
    index.entries.push_back(MakeEntry(table, i, frame));
  }
  if (index.entries.empty()) return index;
  std::sort(index.entries.begin(), index.entries.end(), [](const CollinearEntry& a, const CollinearEntry& b) {
    if (a.direction != b.direction) return a.direction < b.direction;
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.sortKey < b.sortKey;
  });
  index.entryOf.assign(table.edges.size(), kNoEntry);
  for (uint32_t k = 0; k < index.entries.size(); ++k) {
    const CollinearEntry& entry = index.entries[k];
    index.entryOf[entry.edge] = k;
    if (index.groups.empty() || index.groups.back().direction != entry.direction ||
        index.groups.back().offset != entry.offset) {
      index.groups.push_back(CollinearGroup{entry.direction, entry.offset, k, k, 0, true});
    }
    CollinearGroup& g = index.groups.back();
    g.end = k + 1;
    g.ordered = g.ordered && IsOrdered(entry.lo, entry.hi);
    if (g.ordered) g.reach = std::max(g.reach, entry.hi - entry.lo);
  }
  for (const CollinearEntry& entry : index.entries) {
    ForEachNeighbourGroup(index, entry, [pairs](const CollinearGroup& g) { *pairs += g.end - g.begin; });
  }
  return index;
}

void CollectCollinearPartners(const CollinearIndex& index, const EdgeTable& table, uint32_t edge,
                              std::vector<uint32_t>* partners) {
  partners->clear();
  if (index.entryOf.empty() || index.entryOf[edge] == kNoEntry) return;
  const CollinearEntry& entry = index.entries[index.entryOf[edge]];
  const Box& box = table.segments[table.edges[edge].seg].box;
  ForEachNeighbourGroup(index, entry, [&](const CollinearGroup& g) {
    const bool alongX = AlongX(g.direction);
    // Twice the prefilter's slack, so that its rounding never makes this test the stricter.
    const double lo = (alongX ? box.loX : box.loY) - 2 * kBoxSlack;
    const double hi = (alongX ? box.hiX : box.hiY) + 2 * kBoxSlack;
    const CollinearEntry* first = index.entries.data() + g.begin;
    const CollinearEntry* last = index.entries.data() + g.end;
    // Sorted boxes that may come within the slack of [lo, hi] start between lo - reach and hi.
    const bool sorted = g.ordered && IsOrdered(lo, hi);
    if (sorted) {
      first = std::lower_bound(first, last, lo - g.reach,
                               [](const CollinearEntry& c, double v) { return c.sortKey < v; });
    }
    for (const CollinearEntry* c = first; c != last; ++c) {
      if (sorted && c->lo > hi) break;
      if (sorted && c->hi < lo) continue;
      if (c->edge != edge && (entry.loose || c->loose)) partners->push_back(c->edge);
    }
  });
}
