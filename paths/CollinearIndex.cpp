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
  Vec2 v = DirectionOf(e);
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
  entry.loose = !e.pinned;
  return entry;
}

bool KeyBefore(int64_t direction, int64_t offset, const CollinearGroup& g) {
  return direction != g.direction ? direction < g.direction : offset < g.offset;
}

// The first group at or after key (direction, offset), searching from `from` on.
uint32_t FirstGroupFrom(const std::vector<CollinearGroup>& groups, uint32_t from, int64_t direction, int64_t offset) {
  const auto at = std::partition_point(groups.begin() + from, groups.end(), [&](const CollinearGroup& g) {
    return KeyBefore(g.direction, g.offset, CollinearGroup{direction, offset, 0, 0, 0, true});
  });
  return static_cast<uint32_t>(at - groups.begin());
}

// Each group's neighbours, itself included: the groups of its direction bin and the next one
// up within one offset bin, and across the wrap between the first and last direction bin,
// where offsets change sign, the groups whose negated offsets come that close.
void LinkNeighbours(CollinearIndex* index) {
  const std::vector<CollinearGroup>& groups = index->groups;
  const uint32_t count = static_cast<uint32_t>(groups.size());
  std::vector<std::pair<uint32_t, uint32_t>> links;
  const auto link = [&links](uint32_t a, uint32_t b) {
    links.emplace_back(a, b);
    if (a != b) links.emplace_back(b, a);
  };
  for (uint32_t g = 0; g < count; ++g) {
    link(g, g);
    if (g + 1 < count && groups[g + 1].direction == groups[g].direction && groups[g + 1].offset == groups[g].offset + 1)
      link(g, g + 1);
    const int64_t up = groups[g].direction + 1;
    if (up <= kLastDirection) {
      for (uint32_t h = FirstGroupFrom(groups, g, up, groups[g].offset - 1);
           h < count && groups[h].direction == up && groups[h].offset <= groups[g].offset + 1; ++h)
        link(g, h);
    } else {
      // The entries of an offset bin o negate into bins -o - 1 and -o.
      for (uint32_t h = FirstGroupFrom(groups, 0, 0, -groups[g].offset - 2);
           h < count && groups[h].direction == 0 && groups[h].offset <= -groups[g].offset + 1; ++h)
        link(g, h);
    }
  }
  std::sort(links.begin(), links.end());
  index->neighbourStart.assign(count + 1, 0);
  for (const auto& l : links) ++index->neighbourStart[l.first + 1];
  for (uint32_t g = 0; g < count; ++g) index->neighbourStart[g + 1] += index->neighbourStart[g];
  index->neighbours.clear();
  for (const auto& l : links) index->neighbours.push_back(l.second);
}

}  // namespace

CollinearIndex BuildCollinearIndex(const EdgeTable& table, double minPairLength, double longest, double longestLoose,
                                   uint64_t* pairs) {
  CollinearIndex index;
  *pairs = 0;
  if (!(longest * longestLoose > minPairLength)) return index;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  for (const EdgeRecord& e : table.edges) {
    if (e.kind != EdgeKind::kGrid) continue;
    minX = any ? std::min({minX, e.a0.x, e.a1.x}) : std::min(e.a0.x, e.a1.x);
    minY = any ? std::min({minY, e.a0.y, e.a1.y}) : std::min(e.a0.y, e.a1.y);
    maxX = any ? std::max({maxX, e.a0.x, e.a1.x}) : std::max(e.a0.x, e.a1.x);
    maxY = any ? std::max({maxY, e.a0.y, e.a1.y}) : std::max(e.a0.y, e.a1.y);
    any = true;
  }
  const double reach = (maxX - minX) / 2 + (maxY - minY) / 2;
  const Frame frame{(minX + maxX) / 2, (minY + maxY) / 2, std::max(reach, 1.0) * kOffsetWidthPerReach};
  for (uint32_t i = 0; i < table.edges.size(); ++i) {
    const EdgeRecord& e = table.edges[i];
    if (e.kind != EdgeKind::kGrid) continue;
    const bool loose = !e.pinned;
    if (!(LengthL1(DirectionOf(e)) * (loose ? longest : longestLoose) > minPairLength)) continue;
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
    CollinearEntry& entry = index.entries[k];
    if (index.groups.empty() || index.groups.back().direction != entry.direction ||
        index.groups.back().offset != entry.offset) {
      index.groups.push_back(CollinearGroup{entry.direction, entry.offset, k, k, 0, true});
    }
    CollinearGroup& g = index.groups.back();
    g.end = k + 1;
    g.ordered = g.ordered && IsOrdered(entry.lo, entry.hi);
    if (g.ordered) g.reach = std::max(g.reach, entry.hi - entry.lo);
    entry.group = static_cast<uint32_t>(index.groups.size() - 1);
    index.entryOf[entry.edge] = k;
  }
  LinkNeighbours(&index);
  for (uint32_t g = 0; g < index.groups.size(); ++g) {
    uint64_t near = 0;
    for (uint32_t n = index.neighbourStart[g]; n < index.neighbourStart[g + 1]; ++n) {
      near += index.groups[index.neighbours[n]].end - index.groups[index.neighbours[n]].begin;
    }
    const CollinearGroup& group = index.groups[g];
    *pairs += near * (group.end - group.begin);
    // An entry alone in its neighbourhood has no partner to look for.
    if (near == 1) index.entryOf[index.entries[group.begin].edge] = kNoEntry;
  }
  return index;
}

void CollectCollinearPartners(const CollinearIndex& index, const EdgeTable& table, uint32_t edge,
                              std::vector<uint32_t>* partners) {
  partners->clear();
  if (index.entryOf.empty() || index.entryOf[edge] == kNoEntry) return;
  const CollinearEntry& entry = index.entries[index.entryOf[edge]];
  const Box& box = table.segments[table.edges[edge].seg].box;
  for (uint32_t n = index.neighbourStart[entry.group]; n < index.neighbourStart[entry.group + 1]; ++n) {
    const CollinearGroup& g = index.groups[index.neighbours[n]];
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
  }
}
