// The self-crossing search of an offset ring, in two forms with one result.
//
// The plain form tests every segment pair (i < j, not neighbours, not the pair 0, n - 1) of
// every two buckets of 32 segments whose boxes overlap, in the order (i / 32, j / 32, i, j),
// and keeps a crossing unless an earlier one lies in its half-pixel cell. On a ring that folds
// over itself every bucket pair overlaps, and that is every segment pair.
//
// The fast form tests only the pairs that can pass the same test (shapes/CrossablePairs.h),
// each with the same arithmetic and the same bucket check, and keeps per half-pixel cell the
// passing pair that comes first in that order; numbered in that order, its crossings are the
// plain form's.
#include "shapes/RingCrossingSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>

#include "sdk/Saturate.h"
#include "shapes/CrossablePairs.h"
#include "shapes/WorkBudget.h"

namespace {

constexpr size_t kBucketSegments = 32;

struct Box {
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
};

void S_Grow(Box* b, const PF_PathVertex& p) {
  b->minX = std::min(b->minX, p.x);
  b->minY = std::min(b->minY, p.y);
  b->maxX = std::max(b->maxX, p.x);
  b->maxY = std::max(b->maxY, p.y);
}

// Touching boxes overlap; there is no margin.
bool S_Overlap(const Box& a, const Box& b) {
  return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

// The ring with the boxes of its buckets of 32 segments. Segment k starts at point k and its
// difference runs to point k + 1 (mod n), computed where it is needed, always the same way.
struct RingSegments {
  const std::vector<PF_PathVertex>& r;
  size_t n;
  std::vector<Box> boxes;
};

Vec2 S_Start(const RingSegments& rs, size_t k) { return Vec2{rs.r[k].x, rs.r[k].y}; }

Vec2 S_Difference(const RingSegments& rs, size_t k) {
  const PF_PathVertex& a = rs.r[k];
  const PF_PathVertex& b = rs.r[k + 1 == rs.n ? 0 : k + 1];
  return Vec2{b.x - a.x, b.y - a.y};
}

RingSegments S_Segments(const std::vector<PF_PathVertex>& r) {
  RingSegments rs{r, r.size(), std::vector<Box>((r.size() + kBucketSegments - 1) / kBucketSegments)};
  for (size_t k = 0; k < rs.n; ++k) {
    S_Grow(&rs.boxes[k / kBucketSegments], r[k]);
    S_Grow(&rs.boxes[k / kBucketSegments], r[(k + 1) % rs.n]);
  }
  return rs;
}

// The half-pixel grid cell of a crossing; coordinates beyond the 64-bit range saturate.
int64_t S_GridKey(double v) {
  return SaturatingTrunc(std::floor(2 * v + 0.5), std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(), 0);
}

// The ring's points and two entries per crossing held must stay within the vertex budget.
void S_CheckBudget(size_t n, size_t crossings) {
  if (n > kShapeVertexBudget || crossings > (kShapeVertexBudget - n) / 2)
    throw std::length_error("ring self-crossings exceed the shape vertex budget");
}

struct Crossing {
  size_t i, j;
  double t, u;
  Vec2 p;
};

// Both forms test a pair here, so that both compute the same doubles. A crossing at a
// segment's end counts only on the segment starting there. The plain loop, whose pairs mostly
// fail early, leaves as soon as one condition fails (kEarly); the sweep, whose pairs can all
// cross, computes both parameters whatever the other says (the divisor stands in for den
// where den fails), so that its test costs no mispredicted branch.
template <bool kEarly>
bool S_CrossPair(size_t i, Vec2 a, Vec2 da, size_t j, Vec2 b, Vec2 db, Crossing* c) {
  const double den = da.x * db.y - db.x * da.y;
  const bool upright = std::fabs(den) >= 1e-12;  // not parallel, degenerate or not a number
  if (kEarly && !upright) return false;
  const double divisor = upright ? den : 1.0;
  const double wx = b.x - a.x, wy = b.y - a.y;
  // Written as true comparisons, so a parameter that is not a number is no crossing.
  const double t = (wx * db.y - wy * db.x) / divisor;
  if (kEarly && !(t >= 0 && t < 0.999999999)) return false;
  const double u = (wx * da.y - wy * da.x) / divisor;
  if (!(upright & (t >= 0) & (t < 0.999999999) & (u >= 0) & (u < 0.999999999))) return false;
  *c = Crossing{i, j, t, u, Vec2{a.x + t * da.x, a.y + t * da.y}};
  return true;
}

bool S_CrossPair(const RingSegments& rs, size_t i, size_t j, Crossing* c) {
  return S_CrossPair<false>(i, S_Start(rs, i), S_Difference(rs, i), j, S_Start(rs, j), S_Difference(rs, j), c);
}

bool S_Neighbours(size_t i, size_t j, size_t n) { return j <= i + 1 || (i == 0 && j == n - 1); }

// The plain search's order of the pairs i < j, (i / 32, j / 32, i, j), as one number: the
// buckets in 27 bits each, then the places within them. Rings of up to 2^32 points fit; a
// larger one exceeds the vertex budget at its first crossing.
uint64_t S_PlainKey(size_t i, size_t j) {
  static_assert(kBucketSegments == 32, "five bits hold a place in a bucket");
  return (static_cast<uint64_t>(i >> 5) << 37) | (static_cast<uint64_t>(j >> 5) << 10) |
         (static_cast<uint64_t>(i & 31) << 5) | static_cast<uint64_t>(j & 31);
}

void S_PairOfKey(uint64_t key, size_t* i, size_t* j) {
  *i = static_cast<size_t>(((key >> 37) << 5) | ((key >> 5) & 31));
  *j = static_cast<size_t>((((key >> 10) & ((uint64_t{1} << 27) - 1)) << 5) | (key & 31));
}

void S_Record(const Crossing& c, RingCrossingSet* out) {
  const size_t number = out->points.size();
  out->points.push_back(c.p);
  out->entries.push_back(RingCrossingEntry{c.i, c.t, number});
  out->entries.push_back(RingCrossingEntry{c.j, c.u, number});
}

// Per half-pixel cell, the smallest plain key of the passing pairs offered there: the pair
// the plain order meets first. A pair offered twice changes nothing. The cells of the ring's
// box (with a margin for the rounding of the crossing points) are looked up directly in a
// table laid out column by column, where the sweep meets them in order, when that table holds
// at most a few cells per segment; other cells go to an open-addressing table (linear
// probing, at most half full). Both tables hold indices into the keys kept.
class FirstPerCell {
 public:
  FirstPerCell(size_t ringSize, const Box& bounds) : ringSize_(ringSize), slots_(1024, kEmptySlot) {
    constexpr double kMost = 1e15;  // keys of the box stay far from the 64-bit range
    if (!(std::fabs(bounds.minX) <= kMost && std::fabs(bounds.maxX) <= kMost && std::fabs(bounds.minY) <= kMost &&
          std::fabs(bounds.maxY) <= kMost))
      return;
    x0_ = S_GridKey(bounds.minX) - 2;
    y0_ = S_GridKey(bounds.minY) - 2;
    columns_ = S_GridKey(bounds.maxX) + 3 - x0_;
    rows_ = S_GridKey(bounds.maxY) + 3 - y0_;
    if (static_cast<double>(columns_) * static_cast<double>(rows_) <= 4.0 * static_cast<double>(ringSize) + 4096)
      cells_.assign(static_cast<size_t>(columns_ * rows_), kEmptySlot);
    else
      columns_ = rows_ = 0;
  }

  void Offer(size_t i, size_t j, Vec2 p) {
    const uint64_t key = S_PlainKey(i, j);
    const int64_t kx = S_GridKey(p.x), ky = S_GridKey(p.y);
    if (InBox(kx, ky)) {
      uint32_t& cell = cells_[static_cast<size_t>((kx - x0_) * rows_ + (ky - y0_))];
      if (cell != kEmptySlot) {
        inside_[cell] = std::min(inside_[cell], key);
        return;
      }
      Count();
      inside_.push_back(key);
      cell = static_cast<uint32_t>(inside_.size() - 1);
      return;
    }
    size_t slot = Hash(kx, ky) & (slots_.size() - 1);
    for (; slots_[slot] != kEmptySlot; slot = (slot + 1) & (slots_.size() - 1)) {
      Outside& o = outside_[slots_[slot]];
      if (o.kx != kx || o.ky != ky) continue;
      o.key = std::min(o.key, key);
      return;
    }
    Count();
    outside_.push_back(Outside{kx, ky, key});
    slots_[slot] = static_cast<uint32_t>(outside_.size() - 1);
    if (2 * outside_.size() > slots_.size()) Grow();
  }

  // The kept pairs' crossings, numbered in plain order.
  RingCrossingSet Numbered(const RingSegments& rs) const {
    std::vector<uint64_t> keys = inside_;
    for (const Outside& o : outside_) keys.push_back(o.key);
    std::sort(keys.begin(), keys.end());
    RingCrossingSet out;
    out.points.reserve(keys.size());
    out.entries.reserve(2 * keys.size());
    for (uint64_t key : keys) {
      size_t i, j;
      S_PairOfKey(key, &i, &j);
      Crossing c;
      S_CrossPair(rs, i, j, &c);  // passed when offered: the same doubles again
      S_Record(c, &out);
    }
    return out;
  }

 private:
  static constexpr uint32_t kEmptySlot = ~uint32_t{0};

  struct Outside {
    int64_t kx, ky;
    uint64_t key;
  };

  bool InBox(int64_t kx, int64_t ky) const {
    return kx >= x0_ && kx < x0_ + columns_ && ky >= y0_ && ky < y0_ + rows_;
  }

  // Indices into the cells kept stay below the vertex budget.
  void Count() { S_CheckBudget(ringSize_, ++kept_); }

  static size_t Hash(int64_t x, int64_t y) {
    const uint64_t h = (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
    return static_cast<size_t>(h ^ (h >> 29));
  }

  void Grow() {
    slots_.assign(2 * slots_.size(), kEmptySlot);
    for (size_t i = 0; i < outside_.size(); ++i) {
      size_t slot = Hash(outside_[i].kx, outside_[i].ky) & (slots_.size() - 1);
      while (slots_[slot] != kEmptySlot) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<uint32_t>(i);
    }
  }

  size_t ringSize_;
  size_t kept_ = 0;
  int64_t x0_ = 0, y0_ = 0, columns_ = 0, rows_ = 0;
  std::vector<uint32_t> cells_;  // the index of a cell's key in inside_
  std::vector<uint64_t> inside_;
  std::vector<uint32_t> slots_;
  std::vector<Outside> outside_;
};

// Whether the plain loop is the quicker form: its box tests of every bucket pair and its pair
// tests in every overlapping bucket pair (found by a sweep over the buckets' left edges, and
// counted only until they cost more) against the sweep's cost, about linear in the segments.
// The costs are rough nanoseconds measured on both forms.
bool S_PlainIsQuicker(const RingSegments& rs) {
  const double buckets = static_cast<double>(rs.boxes.size());
  const double sweep = 3e4 + 280.0 * static_cast<double>(rs.n);
  double plain = 1.5 * buckets * buckets / 2;
  std::vector<size_t> byLeft(rs.boxes.size());
  for (size_t b = 0; b < byLeft.size(); ++b) byLeft[b] = b;
  std::sort(byLeft.begin(), byLeft.end(), [&](size_t a, size_t b) { return rs.boxes[a].minX < rs.boxes[b].minX; });
  auto size = [&](size_t b) { return static_cast<double>(std::min(rs.n, (b + 1) * kBucketSegments) - b * kBucketSegments); };
  for (size_t i = 0; i < byLeft.size() && plain <= sweep; ++i) {
    const Box& a = rs.boxes[byLeft[i]];
    plain += 2.6 * size(byLeft[i]) * size(byLeft[i]) / 2;
    for (size_t j = i + 1; j < byLeft.size() && !(rs.boxes[byLeft[j]].minX > a.maxX) && plain <= sweep; ++j)
      if (S_Overlap(a, rs.boxes[byLeft[j]])) plain += 2.6 * size(byLeft[i]) * size(byLeft[j]);
  }
  return plain <= sweep;
}

RingCrossingSet S_BySweep(const RingSegments& rs, RingSearchRoom* room) {
  CrossableSegments& table = room->table;
  table.segments.clear();
  table.bucketFirst.clear();
  table.segments.reserve(rs.n);
  table.bucketFirst.reserve(rs.boxes.size() + 1);
  for (size_t k = 0; k < rs.n; ++k)
    table.segments.push_back(CrossableSegment{S_Start(rs, k), S_Start(rs, k + 1 == rs.n ? 0 : k + 1),
                                              S_Difference(rs, k), 0, k / kBucketSegments});
  for (size_t b = 0; b <= rs.boxes.size(); ++b) table.bucketFirst.push_back(std::min(rs.n, b * kBucketSegments));
  Box bounds;
  for (const Box& b : rs.boxes)
    bounds = Box{std::min(bounds.minX, b.minX), std::min(bounds.minY, b.minY), std::max(bounds.maxX, b.maxX),
                 std::max(bounds.maxY, b.maxY)};
  FirstPerCell kept(rs.n, bounds);
  ForEachCrossablePair(
      table, CrossableSearch{true, 0.0}, [&](size_t b1, size_t b2) { return S_Overlap(rs.boxes[b1], rs.boxes[b2]); },
      [&](size_t k1, size_t k2, const CrossableLine& s1, const CrossableLine& s2) {  // as the plain loop tests
        const bool firstIsK1 = k1 < k2;
        const size_t i = firstIsK1 ? k1 : k2, j = firstIsK1 ? k2 : k1;
        const CrossableLine& si = firstIsK1 ? s1 : s2;
        const CrossableLine& sj = firstIsK1 ? s2 : s1;
        Crossing c;
        if (!S_CrossPair<false>(i, si.start, si.delta, j, sj.start, sj.delta, &c)) return;  // the rarest condition first
        if (!S_Neighbours(i, j, rs.n) && S_Overlap(rs.boxes[i / kBucketSegments], rs.boxes[j / kBucketSegments]))
          kept.Offer(i, j, c.p);
      },
      &room->sweep);
  return kept.Numbered(rs);
}

RingCrossingSet S_ByBuckets(const RingSegments& rs) {
  const size_t buckets = rs.boxes.size();
  std::set<std::pair<int64_t, int64_t>> keys;
  RingCrossingSet out;
  for (size_t b1 = 0; b1 < buckets; ++b1) {
    for (size_t b2 = b1; b2 < buckets; ++b2) {
      if (!S_Overlap(rs.boxes[b1], rs.boxes[b2])) continue;
      const size_t iEnd = std::min(rs.n, (b1 + 1) * kBucketSegments);
      const size_t jEnd = std::min(rs.n, (b2 + 1) * kBucketSegments);
      for (size_t i = b1 * kBucketSegments; i < iEnd; ++i) {
        const Vec2 a = S_Start(rs, i), da = S_Difference(rs, i);
        for (size_t j = (b1 == b2 ? i + 2 : b2 * kBucketSegments); j < jEnd; ++j) {
          Crossing c;
          if (S_Neighbours(i, j, rs.n) || !S_CrossPair<true>(i, a, da, j, S_Start(rs, j), S_Difference(rs, j), &c))
            continue;
          if (!keys.emplace(S_GridKey(c.p.x), S_GridKey(c.p.y)).second) continue;
          S_Record(c, &out);
          S_CheckBudget(rs.n, out.points.size());
        }
      }
    }
  }
  return out;
}

}  // namespace

RingCrossingSet FindRingSelfCrossings(const std::vector<PF_PathVertex>& r) {
  RingSearchRoom room;
  return FindRingSelfCrossings(r, &room);
}

RingCrossingSet FindRingSelfCrossings(const std::vector<PF_PathVertex>& r, RingSearchRoom* room) {
  const RingSegments rs = S_Segments(r);
  return S_PlainIsQuicker(rs) ? S_ByBuckets(rs) : S_BySweep(rs, room);
}

RingCrossingSet FindRingSelfCrossingsBySweep(const std::vector<PF_PathVertex>& r) {
  RingSearchRoom room;
  return S_BySweep(S_Segments(r), &room);
}

RingCrossingSet FindRingSelfCrossingsByBuckets(const std::vector<PF_PathVertex>& r) { return S_ByBuckets(S_Segments(r)); }
