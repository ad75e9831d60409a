// The pairs of segments that a segment crossing test can pass, found without testing every
// pair: the search behind the offset rings' self-crossings and the exclude resolution's ring
// crossings. The test is the one both use: with the segments' start points a, b, their
// differences dA, dB and w = b - a (all rounded as computed), den = dA x dB must have
// |den| >= 1e-12 and both t = (w x dB) / den and u = (w x dA) / den must lie in [0, 1]. The
// segments may be shifted by the caller before the test by up to shiftReach / 2 each.
//
// Which pairs can pass. With eps = 2^-53 and no overflow, rounding analysis of the two
// numerators and of den gives |t·D - w x dB| <= eps·|dB|·(2.0001|w| + 3.0001|dA|) for the
// exact D = dA x dB, and the same for u with A and B swapped, so the points a + t·dA and
// b + u·dB lie within eps·(4.0002|w| + 3.0002(|dA| + |dB|)) / sin(theta) of each other,
// theta the angle between dA and dB. With |w| <= S + |dA| + |dB|, S the distance between the
// two segments:
//   - when sin(theta) >= 1e-6, S < 1e-9·(|dA| + |dB|) (tier 1: a sweep over the boxes grown by
//     that much, by half the shift reach and by a sliver for their own rounding);
//   - when the pair is nearly parallel and both segments are at most 16 long, |den| >= 1e-12
//     still bounds |D| >= 9.4e-13, and S < 9.4e-4·|dA||dB|·(|dA| + |dB|) + 5·eps·(|dA| + |dB|),
//     below 1e-3·(|dA|^3 + |dB|^3) + 1e-9·(|dA| + |dB|) (tier 2: the nearly parallel pairs by
//     direction, short ones by boxes grown by that much). A segment short enough that this
//     grows its box by at most a sixteenth of its length has its tier 1 box grown so too, and
//     tier 2 leaves out the pairs of two such segments: tier 1 offers them;
//   - a nearly parallel pair with a longer segment can pass from afar by rounding alone: such
//     a segment is paired with every member of its direction group in the buckets that meet
//     its own, as the plain searches pair it;
//   - a segment with a coordinate beyond 1e100 or not finite, where products may overflow, or
//     (for shifted tests) too short for its direction to survive the shift's rounding, is
//     paired with every segment of the buckets that meet its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "paths/PathRecords.h"
#include "sdk/Saturate.h"

struct CrossableBox {
  double minX, minY, maxX, maxY;
};

// One segment of a ring: it runs from start to end (the next ring point), with the difference
// delta as the test computes it, and lies in bucket `bucket`.
struct CrossableSegment {
  Vec2 start, end, delta;
  uint32_t owner;  // the ring
  size_t bucket;
};

// What the pair test reads of a segment: its start point and difference.
struct CrossableLine {
  Vec2 start, delta;
};

inline CrossableLine LineOf(const CrossableSegment& g) { return CrossableLine{g.start, g.delta}; }

// The segments of one or more rings, ring after ring; bucket b is the run of consecutive
// segments [bucketFirst[b], bucketFirst[b + 1]).
struct CrossableSegments {
  std::vector<CrossableSegment> segments;
  std::vector<size_t> bucketFirst;  // one more entry than there are buckets
};

// How the caller tests: pairs of one owner wanted or not, and how far its shifts reach.
struct CrossableSearch {
  bool sameOwnerPairs;
  double shiftReach;
};

namespace crossable_detail {

constexpr double kParallelSine = 1e-6;
constexpr double kParallelBucket = 2 * kParallelSine;
constexpr double kShortLength2 = 255.0;  // below 16 squared, for the rounding of the length
constexpr double kFoldedLength2 = 62.5;  // 1e-3 * length^3 <= length / 16
constexpr double kRegularCoordinate = 1e100;
constexpr size_t kSmallGroup = 32;

inline double Size(const CrossableSegment& g) {
  return std::max(std::max(std::fabs(g.start.x), std::fabs(g.start.y)), std::max(std::fabs(g.end.x), std::fabs(g.end.y)));
}

inline bool IsShort(Vec2 d) { return d.x * d.x + d.y * d.y <= kShortLength2; }

inline double Length1(Vec2 d) { return std::fabs(d.x) + std::fabs(d.y); }

// The margin of a short segment in tier 2.
inline double NearParallelMargin(Vec2 d, double shiftReach) {
  const double length = Length1(d);
  return 1e-3 * length * length * length + 1e-9 * length + shiftReach / 2;
}

// Whether a segment's tier 1 box is grown by its tier 2 margin, at most a sixteenth of its
// length (the length then is at most 7.9, so the segment is short).
inline bool IsFolded(Vec2 d) { return Length1(d) * Length1(d) <= kFoldedLength2; }

inline CrossableBox GrownBox(const CrossableSegment& g, double margin) {
  const Vec2 a = g.start, b = g.end;
  const double m = margin + 1e-9 * (1 + Size(g));
  return CrossableBox{std::min(a.x, b.x) - m, std::min(a.y, b.y) - m, std::max(a.x, b.x) + m, std::max(a.y, b.y) + m};
}

// What the pair test reads of a segment, kept in sweep order beside its index and ring, so
// that the test of a pair reads nearby memory.
struct SweepLine {
  CrossableLine line;
  size_t segment;
  uint32_t owner;
};

// A grown box in floats, rounded outwards from its offset to the sweep's corner, with the
// columns and rows it spans. The offset rounds monotonically and the floats outwards, so two
// boxes that meet still meet in floats (some that do not meet may too).
struct SweepItem {
  float minX, minY, maxX, maxY;
  int32_t column0, column1, row0, row1;
};

// The next float towards minus infinity from a finite f above -FLT_MAX: a step of the bits,
// down in size for a positive f, up for a negative one; zero steps to the smallest negative.
inline float StepDown(float f) {
  if (f == 0) return -std::numeric_limits<float>::denorm_min();
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  bits = f > 0 ? bits - 1 : bits + 1;
  std::memcpy(&f, &bits, sizeof bits);
  return f;
}

inline float FloatBelow(double v) {
  if (!(v >= -FLT_MAX)) return -std::numeric_limits<float>::infinity();
  const float f = static_cast<float>(std::min(v, static_cast<double>(FLT_MAX)));
  return static_cast<double>(f) > v ? StepDown(f) : f;
}

inline float FloatAbove(double v) { return -FloatBelow(-v); }

// Room for n values of T, left unwritten until used: most of the rows' room is never written,
// and its memory is then never touched; arrays that are written whole are not written twice.
template <typename T>
struct UnwrittenRoom {
  std::unique_ptr<T[]> at;
  size_t size = 0;
  void Reserve(size_t n) {
    if (n <= size) return;
    size = std::max(n, 2 * size);  // few allocations over the sweeps of a search
    at.reset(new T[size]);
  }
};

// The boxes that the rows hold open, field by field, in one set of arrays: row r has room
// [start[r], start[r + 1]) for every box that spans it and holds its open ones in the first
// size[r] places. The test of a new box against a row reads a few arrays side by side (a loop
// the compiler turns into vector code), and no row allocates. row0 is held as a float (exact:
// there are at most 2^24 rows). place is a box's place in sweep order.
struct OpenRows {
  UnwrittenRoom<float> minX, minY, maxX, maxY, row0;
  UnwrittenRoom<int32_t> column1;
  UnwrittenRoom<size_t> place;
  std::vector<size_t> start, size;
  std::vector<int32_t> prunedAt;  // the column the row was last pruned at
};

// Room for the boxes of `sorted` in the rows they span (about three per box at most: the rows
// are at least as high as the boxes on average), all rows empty.
inline void PrepareOpen(OpenRows* open, const SweepItem* sorted, size_t n, size_t rows) {
  open->start.assign(rows + 2, 0);
  for (const SweepItem* b = sorted; b != sorted + n; ++b) {
    ++open->start[static_cast<size_t>(b->row0) + 1];
    --open->start[static_cast<size_t>(b->row1) + 2];  // may wrap; the sums below wrap back
  }
  for (size_t r = 1; r <= rows; ++r) open->start[r] += open->start[r - 1];  // boxes spanning row r - 1
  for (size_t r = 1; r <= rows; ++r) open->start[r] += open->start[r - 1];
  const size_t room = open->start[rows];
  for (auto* v : {&open->minX, &open->minY, &open->maxX, &open->maxY, &open->row0}) v->Reserve(room);
  open->column1.Reserve(room);
  open->place.Reserve(room);
  open->size.assign(rows, 0);
  open->prunedAt.assign(rows, -1);
}

inline void PushOpen(OpenRows* open, size_t r, const SweepItem& b, size_t place) {
  const size_t k = open->start[r] + open->size[r]++;
  open->minX.at[k] = b.minX, open->minY.at[k] = b.minY, open->maxX.at[k] = b.maxX, open->maxY.at[k] = b.maxY;
  open->row0.at[k] = static_cast<float>(b.row0), open->column1.at[k] = b.column1, open->place.at[k] = place;
}

// Drops the boxes of row r that end left of column: no box still to come meets them. The
// row's last box takes a dropped one's place.
inline void PruneOpen(OpenRows* open, size_t r, int32_t column) {
  const size_t first = open->start[r];
  size_t& size = open->size[r];
  for (size_t k = first; k < first + size;) {
    if (open->column1.at[k] >= column) {
      ++k;
      continue;
    }
    const size_t last = first + --size;
    for (auto* v : {&open->minX, &open->minY, &open->maxX, &open->maxY, &open->row0}) v->at[k] = v->at[last];
    open->column1.at[k] = open->column1.at[last];
    open->place.at[k] = open->place.at[last];
  }
}

// What a sweep works in, kept from one sweep to the next of a search (and by some callers
// from one search to the next), so that the many small sweeps do not allocate afresh.
struct SweepScratch {
  std::vector<size_t> regular;
  UnwrittenRoom<SweepItem> sorted;
  UnwrittenRoom<int32_t> firstRow, firstColumn;
  std::vector<size_t> tally;
  UnwrittenRoom<size_t> byRow, place;
  UnwrittenRoom<SweepLine> lines;
  OpenRows open;
};

// tally[b] = how many of the n keys lie below b, for b = 0 .. buckets (every key below
// buckets).
inline void TallyBelow(const int32_t* keys, size_t n, size_t buckets, std::vector<size_t>* tally) {
  tally->assign(buckets + 1, 0);
  for (size_t i = 0; i < n; ++i) ++(*tally)[static_cast<size_t>(keys[i]) + 1];
  for (size_t b = 1; b <= buckets; ++b) (*tally)[b] += (*tally)[b - 1];
}

// The pairs of `segments` whose boxes, grown by margin(k), meet: a sweep from left to right
// over a grid of columns and rows about as wide and high as the boxes. The boxes come in
// order of their first column, and within a column of their first row, so that boxes in turn
// visit the same rows while those are at hand. Each row holds the boxes still open at the
// sweep (pruned once per column); a new box meets the open boxes of the rows it spans, a pair
// met in the first row both span. Tier 1 sweeps every segment; tier 2 the short members of
// each direction group. offer(a, b) gets the two segments' SweepLines.
template <typename Margin, typename Offer>
void SweepPairs(const CrossableSegments& s, const std::vector<size_t>& segments, Margin margin, SweepScratch* scratch,
                Offer offer) {
  const size_t n = segments.size();
  if (n < 2) return;
  CrossableBox all{1e300, 1e300, -1e300, -1e300};
  double widthSum = 0, heightSum = 0;
  for (size_t i = 0; i < n; ++i) {
    const CrossableBox b = GrownBox(s.segments[segments[i]], margin(segments[i]));
    all = CrossableBox{std::min(all.minX, b.minX), std::min(all.minY, b.minY), std::max(all.maxX, b.maxX),
                       std::max(all.maxY, b.maxY)};
    widthSum += b.maxX - b.minX;
    heightSum += b.maxY - b.minY;
  }
  const double count = static_cast<double>(n);
  const double width = std::max(widthSum / count, (all.maxX - all.minX) / count);
  const double height = std::max(heightSum / count, (all.maxY - all.minY) / count);
  // Monotone in v, so boxes that meet share a slice; no more slices than boxes.
  const int64_t most = std::min<int64_t>(static_cast<int64_t>(n), int64_t{1} << 24);
  auto slice = [most](double v, double origin, double size) {
    return static_cast<int32_t>(SaturatingTrunc(std::floor((v - origin) / size), int64_t{0}, most, int64_t{0}));
  };
  auto box = [&](size_t i) { return GrownBox(s.segments[segments[i]], margin(segments[i])); };
  // The first row and column of each box give its place in sweep order (a counting sort by
  // row, then by column). The boxes are then computed once more and written to their places,
  // read in the given order: the segments are read from front to back.
  for (auto* room : {&scratch->firstRow, &scratch->firstColumn}) room->Reserve(n);
  for (auto* room : {&scratch->byRow, &scratch->place}) room->Reserve(n);
  scratch->sorted.Reserve(n), scratch->lines.Reserve(n);
  int32_t* firstRow = scratch->firstRow.at.get();
  int32_t* firstColumn = scratch->firstColumn.at.get();
  size_t* byRow = scratch->byRow.at.get();
  size_t* place = scratch->place.at.get();
  SweepItem* sorted = scratch->sorted.at.get();
  SweepLine* lines = scratch->lines.at.get();
  for (size_t i = 0; i < n; ++i) {
    const CrossableBox b = box(i);
    firstRow[i] = slice(b.minY, all.minY, height);
    firstColumn[i] = slice(b.minX, all.minX, width);
  }
  const size_t columns = static_cast<size_t>(slice(all.maxX, all.minX, width)) + 1;
  const size_t rows = static_cast<size_t>(slice(all.maxY, all.minY, height)) + 1;
  std::vector<size_t>& tally = scratch->tally;
  TallyBelow(firstRow, n, rows, &tally);
  for (size_t i = 0; i < n; ++i) byRow[tally[static_cast<size_t>(firstRow[i])]++] = i;
  TallyBelow(firstColumn, n, columns, &tally);
  for (size_t r = 0; r < n; ++r) place[byRow[r]] = tally[static_cast<size_t>(firstColumn[byRow[r]])]++;
  for (size_t i = 0; i < n; ++i) {
    const CrossableBox b = box(i);
    const size_t p = place[i];
    sorted[p] = SweepItem{FloatBelow(b.minX - all.minX), FloatBelow(b.minY - all.minY),
                          FloatAbove(b.maxX - all.minX), FloatAbove(b.maxY - all.minY),
                          firstColumn[i],                slice(b.maxX, all.minX, width),
                          firstRow[i],                   slice(b.maxY, all.minY, height)};
    const size_t k = segments[i];
    const CrossableSegment& g = s.segments[k];
    lines[p] = SweepLine{LineOf(g), k, g.owner};
  }

  OpenRows& open = scratch->open;
  PrepareOpen(&open, sorted, n, rows);
  constexpr size_t kMarkBlock = 64;
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a mark's lane is its byte counted from the low end");
  for (size_t p = 0; p < n; ++p) {
    const SweepItem now = sorted[p];
    for (size_t r = static_cast<size_t>(now.row0); r <= static_cast<size_t>(now.row1); ++r) {
      if (open.prunedAt[r] != now.column0) {
        open.prunedAt[r] = now.column0;
        PruneOpen(&open, r, now.column0);
      }
      // A pair is met in the first row both boxes span: in a later row of the new box, only
      // the boxes that start there. The boxes met are marked a block at a time without a
      // branch, one byte each; eight marks read as one word give the lanes to offer.
      const float lowest = r == static_cast<size_t>(now.row0) ? -1.0f : static_cast<float>(r);
      const size_t first = open.start[r], size = open.size[r];
      const float *minX = open.minX.at.get() + first, *minY = open.minY.at.get() + first,
                  *maxX = open.maxX.at.get() + first, *maxY = open.maxY.at.get() + first,
                  *row0 = open.row0.at.get() + first;
      for (size_t k0 = 0; k0 < size; k0 += kMarkBlock) {
        const size_t block = std::min(kMarkBlock, size - k0);
        uint8_t met[kMarkBlock] = {};
        for (size_t k = 0; k < block; ++k)
          met[k] = static_cast<uint8_t>((row0[k0 + k] >= lowest) & !(now.minX > maxX[k0 + k]) &
                                        !(minX[k0 + k] > now.maxX) & !(now.minY > maxY[k0 + k]) &
                                        !(minY[k0 + k] > now.maxY));
        for (size_t w = 0; w < block; w += 8) {
          uint64_t marks;
          std::memcpy(&marks, met + w, sizeof marks);
          for (; marks != 0; marks &= marks - 1)
            offer(lines[p], lines[open.place.at[first + k0 + w + static_cast<size_t>(__builtin_ctzll(marks)) / 8]]);
        }
      }
      PushOpen(&open, r, now, p);
    }
  }
}

// Pairs of `members` (segments, each flagged when its pairs are wanted: a pair of two
// unflagged members is left out) through the buckets that meet, for the members whose own
// test holds; two such members are paired once, from the first.
template <typename BucketsMeet, typename Chosen, typename Offer>
void BucketPairs(const CrossableSegments& s, const std::vector<std::pair<size_t, uint8_t>>& members,
                 const CrossableSearch& search, BucketsMeet bucketsMeet, Chosen chosen, Offer offer) {
  std::vector<size_t> starts;  // where each bucket's members begin (members sorted by segment)
  for (size_t m = 0; m < members.size(); ++m)
    if (m == 0 || s.segments[members[m].first].bucket != s.segments[members[m - 1].first].bucket) starts.push_back(m);
  starts.push_back(members.size());
  for (size_t x = 0; x + 1 < starts.size(); ++x) {
    const size_t bx = s.segments[members[starts[x]].first].bucket;
    for (size_t p = starts[x]; p < starts[x + 1]; ++p) {
      if (!chosen(members[p].first)) continue;
      for (size_t y = 0; y + 1 < starts.size(); ++y) {
        if (!bucketsMeet(bx, s.segments[members[starts[y]].first].bucket)) continue;
        for (size_t q = starts[y]; q < starts[y + 1]; ++q) {
          const size_t i = members[p].first, j = members[q].first;
          if (q == p || (q < p && chosen(j)) || !(members[p].second || members[q].second)) continue;
          if (search.sameOwnerPairs || s.segments[i].owner != s.segments[j].owner)
            offer(i, j, LineOf(s.segments[i]), LineOf(s.segments[j]));
        }
      }
    }
  }
}

// Tier 2: the nearly parallel pairs, grouped by direction (modulo pi) into buckets of
// kParallelBucket radians; a pair closer than kParallelSine in sine lies in one bucket or two
// neighbouring ones.
template <typename BucketsMeet, typename Offer>
void NearParallelPairs(const CrossableSegments& s, const std::vector<size_t>& segments, const CrossableSearch& search,
                       BucketsMeet bucketsMeet, SweepScratch* scratch, Offer offer) {
  const auto folded = [&](size_t k) { return IsFolded(s.segments[k].delta); };
  if (std::all_of(segments.begin(), segments.end(), folded)) return;
  constexpr int64_t buckets = static_cast<int64_t>(M_PI / kParallelBucket);
  constexpr int kDigitBits = 11;
  static_assert(buckets <= int64_t{1} << (2 * kDigitBits), "two digits hold a direction bucket");
  std::vector<std::pair<int64_t, size_t>> byDirection;
  byDirection.reserve(segments.size());
  for (size_t k : segments) {
    double angle = std::atan2(s.segments[k].delta.y, s.segments[k].delta.x);
    if (angle < 0) angle += M_PI;
    byDirection.emplace_back(SaturatingTrunc(std::floor(angle / kParallelBucket), int64_t{0}, buckets - 1, int64_t{0}),
                             k);
  }
  // Sorted by bucket, then segment (given in increasing order): a stable counting sort by
  // the low digit of the bucket, then by the high one.
  std::vector<std::pair<int64_t, size_t>> spare(byDirection.size());
  for (int shift : {0, kDigitBits}) {
    std::vector<size_t> next((size_t{1} << kDigitBits) + 1, 0);
    auto digit = [&](int64_t b) { return static_cast<size_t>(b >> shift) & ((size_t{1} << kDigitBits) - 1); };
    for (const auto& e : byDirection) ++next[digit(e.first) + 1];
    for (size_t d = 1; d < next.size(); ++d) next[d] += next[d - 1];
    for (const auto& e : byDirection) spare[next[digit(e.first)]++] = e;
    byDirection.swap(spare);
  }
  std::vector<std::pair<size_t, size_t>> runs;  // [begin, end) of each direction bucket
  for (size_t i = 0; i < byDirection.size();) {
    size_t j = i;
    while (j < byDirection.size() && byDirection[j].first == byDirection[i].first) ++j;
    runs.emplace_back(i, j);
    i = j;
  }
  std::vector<std::pair<size_t, uint8_t>> group;  // its own bucket's members flagged
  std::vector<size_t> shortMembers;
  std::vector<uint8_t> flag(s.segments.size(), 0);
  for (size_t g = 0; g < runs.size(); ++g) {
    const int64_t q = byDirection[runs[g].first].first;
    group.clear();
    for (size_t i = runs[g].first; i < runs[g].second; ++i) group.emplace_back(byDirection[i].second, 1);
    // The next bucket round the half turn, when it holds segments.
    const size_t h = g + 1 < runs.size() ? g + 1 : 0;
    const int64_t qn = byDirection[runs[h].first].first;
    if (h != g && (qn == q + 1 || (q == buckets - 1 && qn == 0)))
      for (size_t i = runs[h].first; i < runs[h].second; ++i) group.emplace_back(byDirection[i].second, 0);
    if (group.size() < 2) continue;
    if (group.size() <= kSmallGroup) {  // fewer pairs than the search below would save
      for (size_t p = 0; p < group.size(); ++p)
        for (size_t o = p + 1; o < group.size(); ++o)
          if ((group[p].second || group[o].second) && !(folded(group[p].first) && folded(group[o].first)) &&
              (search.sameOwnerPairs || s.segments[group[p].first].owner != s.segments[group[o].first].owner))
            offer(group[p].first, group[o].first, LineOf(s.segments[group[p].first]),
                  LineOf(s.segments[group[o].first]));
      continue;
    }
    std::sort(group.begin(), group.end());
    shortMembers.clear();
    bool unfoldedShort = false;
    for (const auto& m : group) {
      if (IsShort(s.segments[m.first].delta)) {
        shortMembers.push_back(m.first);
        unfoldedShort = unfoldedShort || !folded(m.first);
      }
      flag[m.first] = m.second;
    }
    if (unfoldedShort)
      SweepPairs(
          s, shortMembers, [&](size_t k) { return NearParallelMargin(s.segments[k].delta, search.shiftReach); },
          scratch, [&](const SweepLine& a, const SweepLine& b) {
            if ((flag[a.segment] || flag[b.segment]) && !(folded(a.segment) && folded(b.segment)) &&
                (search.sameOwnerPairs || a.owner != b.owner))
              offer(a.segment, b.segment, a.line, b.line);
          });
    BucketPairs(s, group, search, bucketsMeet, [&](size_t k) { return !IsShort(s.segments[k].delta); }, offer);
  }
}

}  // namespace crossable_detail

// The working memory of the search, for a caller that searches many tables one after another.
using CrossableRoom = crossable_detail::SweepScratch;

// Calls offer(i, j, line of segment i, line of segment j) for every pair of segments the test
// can pass, some pairs more than once and in no particular order. bucketsMeet(b1, b2) must
// hold for every pair of buckets whose segments the caller tests at all (it may hold for
// more).
template <typename BucketsMeet, typename Offer>
void ForEachCrossablePair(const CrossableSegments& s, const CrossableSearch& search, BucketsMeet bucketsMeet,
                          Offer offer, CrossableRoom* room) {
  using namespace crossable_detail;
  const size_t n = s.segments.size();
  std::vector<size_t>& regular = room->regular;
  std::vector<std::pair<size_t, uint8_t>> irregular;
  regular.clear();
  regular.reserve(n);
  SweepScratch& scratch = *room;
  for (size_t k = 0; k < n; ++k) {
    const double size = Size(s.segments[k]);
    const Vec2 d = s.segments[k].delta;
    const double length = Length1(d);
    if (!(size <= kRegularCoordinate) || (search.shiftReach > 0 && length < 1e-8 * size))
      irregular.emplace_back(k, 1);
    else if (length > 0)  // a segment without length has den = 0: no crossing
      regular.push_back(k);
  }
  SweepPairs(
      s, regular,
      [&](size_t k) {
        const Vec2 d = s.segments[k].delta;
        return IsFolded(d) ? NearParallelMargin(d, search.shiftReach) : 1e-9 * Length1(d) + search.shiftReach / 2;
      },
      &scratch,
      [&](const SweepLine& a, const SweepLine& b) {
        if (search.sameOwnerPairs || a.owner != b.owner) offer(a.segment, b.segment, a.line, b.line);
      });
  NearParallelPairs(s, regular, search, bucketsMeet, &scratch, offer);
  if (irregular.empty()) return;
  // Irregular segments meet every segment of the buckets that meet theirs.
  std::vector<std::pair<size_t, uint8_t>> everything;
  everything.reserve(n);
  for (size_t k = 0; k < n; ++k) everything.emplace_back(k, 1);
  std::vector<uint8_t> isIrregular(n, 0);
  for (const auto& k : irregular) isIrregular[k.first] = 1;
  BucketPairs(s, everything, search, bucketsMeet, [&](size_t k) { return isIrregular[k] != 0; }, offer);
}

// The same, in working memory of its own.
template <typename BucketsMeet, typename Offer>
void ForEachCrossablePair(const CrossableSegments& s, const CrossableSearch& search, BucketsMeet bucketsMeet,
                          Offer offer) {
  CrossableRoom room;
  ForEachCrossablePair(s, search, bucketsMeet, offer, &room);
}
