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
//     direction, short ones by boxes grown by that much);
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
#include <climits>
#include <utility>
#include <vector>

#include "paths/PathRecords.h"
#include "sdk/Saturate.h"

struct CrossableBox {
  double minX, minY, maxX, maxY;
};

inline bool CrossableBoxesMeet(const CrossableBox& a, const CrossableBox& b) {
  return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

// One segment of a ring: it runs from start to end (the next ring point), with the difference
// delta as the test computes it, and lies in bucket `bucket`.
struct CrossableSegment {
  Vec2 start, end, delta;
  uint32_t owner;  // the ring
  size_t bucket;
};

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
constexpr double kRegularCoordinate = 1e100;
constexpr size_t kSmallGroup = 32;

inline double Size(const CrossableSegment& g) {
  return std::max(std::max(std::fabs(g.start.x), std::fabs(g.start.y)), std::max(std::fabs(g.end.x), std::fabs(g.end.y)));
}

inline bool IsShort(Vec2 d) { return d.x * d.x + d.y * d.y <= kShortLength2; }

inline CrossableBox GrownBox(const CrossableSegment& g, double margin) {
  const Vec2 a = g.start, b = g.end;
  const double m = margin + 1e-9 * (1 + Size(g));
  return CrossableBox{std::min(a.x, b.x) - m, std::min(a.y, b.y) - m, std::max(a.x, b.x) + m, std::max(a.y, b.y) + m};
}

struct SweepEntry {
  CrossableBox box;
  int32_t column0, column1, row0, row1;
  size_t segment;
};

// What a sweep works in, kept from one sweep to the next of a search, so that the many small
// sweeps of the direction groups do not allocate afresh.
struct SweepScratch {
  std::vector<CrossableBox> boxes;
  std::vector<size_t> start;
  std::vector<SweepEntry> sorted;
  std::vector<std::vector<SweepEntry>> open;
  std::vector<uint32_t> hits;
};

// The pairs of `segments` whose boxes, grown by margin(k), meet: a sweep from left to right,
// column by column (columns and rows about as wide and high as the boxes; a counting sort,
// the order within a column does not matter). Each row holds the boxes still open at the
// sweep; a new box meets the open boxes of the rows it spans, a pair met in the first row both
// span. Tier 1 sweeps every segment; tier 2 the short members of each direction group.
template <typename Margin, typename Offer>
void SweepPairs(const CrossableSegments& s, const std::vector<size_t>& segments, Margin margin, SweepScratch* scratch,
                Offer offer) {
  if (segments.size() < 2) return;
  CrossableBox all{1e300, 1e300, -1e300, -1e300};
  double widthSum = 0, heightSum = 0;
  std::vector<CrossableBox>& boxes = scratch->boxes;
  boxes.resize(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    const CrossableBox b = boxes[i] = GrownBox(s.segments[segments[i]], margin(segments[i]));
    all = CrossableBox{std::min(all.minX, b.minX), std::min(all.minY, b.minY), std::max(all.maxX, b.maxX),
                       std::max(all.maxY, b.maxY)};
    widthSum += b.maxX - b.minX;
    heightSum += b.maxY - b.minY;
  }
  const double count = static_cast<double>(segments.size());
  const double width = std::max(widthSum / count, (all.maxX - all.minX) / count);
  const double height = std::max(heightSum / count, (all.maxY - all.minY) / count);
  // Monotone in v, so boxes that meet share a slice; no more slices than boxes.
  const int64_t most = std::min<int64_t>(static_cast<int64_t>(segments.size()), INT32_MAX);
  auto slice = [most](double v, double origin, double size) {
    return static_cast<int32_t>(SaturatingTrunc(std::floor((v - origin) / size), int64_t{0}, most, int64_t{0}));
  };
  // The boxes column by column (a counting sort).
  std::vector<size_t>& start = scratch->start;
  start.assign(static_cast<size_t>(slice(all.maxX, all.minX, width)) + 2, 0);
  for (const CrossableBox& b : boxes) ++start[static_cast<size_t>(slice(b.minX, all.minX, width)) + 1];
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<SweepEntry>& sorted = scratch->sorted;
  sorted.resize(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    const CrossableBox& b = boxes[i];
    const SweepEntry e{b,
                       slice(b.minX, all.minX, width),
                       slice(b.maxX, all.minX, width),
                       slice(b.minY, all.minY, height),
                       slice(b.maxY, all.minY, height),
                       segments[i]};
    sorted[start[static_cast<size_t>(e.column0)]++] = e;
  }

  // Each row holds copies of its open entries, so that a sweep step reads them side by side.
  std::vector<std::vector<SweepEntry>>& open = scratch->open;
  const size_t rows = static_cast<size_t>(slice(all.maxY, all.minY, height)) + 1;
  if (open.size() < rows) open.resize(rows);
  for (size_t r = 0; r < rows; ++r) open[r].clear();
  std::vector<uint32_t>& hits = scratch->hits;
  for (const SweepEntry& now : sorted) {
    for (int32_t r = now.row0; r <= now.row1; ++r) {
      std::vector<SweepEntry>& row = open[static_cast<size_t>(r)];
      for (size_t k = 0; k < row.size();) {
        if (row[k].column1 < now.column0) {  // left of every box still to come
          row[k] = row.back();
          row.pop_back();
        } else {
          ++k;
        }
      }
      // Marked without a branch per entry, then offered.
      hits.resize(row.size());
      size_t met = 0;
      for (size_t k = 0; k < row.size(); ++k) {
        const SweepEntry& other = row[k];
        hits[met] = static_cast<uint32_t>(k);
        met += static_cast<size_t>((std::max(now.row0, other.row0) == r) & !(now.box.minX > other.box.maxX) &
                                   !(other.box.minX > now.box.maxX) & !(now.box.minY > other.box.maxY) &
                                   !(other.box.minY > now.box.maxY));
      }
      for (size_t h = 0; h < met; ++h) {
        const size_t other = row[hits[h]].segment;
        offer(now.segment, other, s.segments[now.segment], s.segments[other]);
      }
      row.push_back(now);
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
            offer(i, j, s.segments[i], s.segments[j]);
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
          if ((group[p].second || group[o].second) &&
              (search.sameOwnerPairs || s.segments[group[p].first].owner != s.segments[group[o].first].owner))
            offer(group[p].first, group[o].first, s.segments[group[p].first], s.segments[group[o].first]);
      continue;
    }
    std::sort(group.begin(), group.end());
    shortMembers.clear();
    for (const auto& m : group) {
      if (IsShort(s.segments[m.first].delta)) shortMembers.push_back(m.first);
      flag[m.first] = m.second;
    }
    SweepPairs(
        s, shortMembers,
        [&](size_t k) {
          const double length = std::fabs(s.segments[k].delta.x) + std::fabs(s.segments[k].delta.y);
          return 1e-3 * length * length * length + 1e-9 * length + search.shiftReach / 2;
        },
        scratch,
        [&](size_t i, size_t j, const CrossableSegment& si, const CrossableSegment& sj) {
          if ((flag[i] || flag[j]) && (search.sameOwnerPairs || si.owner != sj.owner)) offer(i, j, si, sj);
        });
    BucketPairs(s, group, search, bucketsMeet, [&](size_t k) { return !IsShort(s.segments[k].delta); }, offer);
  }
}

}  // namespace crossable_detail

// Calls offer(i, j, segment i, segment j) for every pair of segments the test can pass, some
// pairs more than once and in no particular order. bucketsMeet(b1, b2) must hold for every
// pair of buckets whose segments the caller tests at all (it may hold for more).
template <typename BucketsMeet, typename Offer>
void ForEachCrossablePair(const CrossableSegments& s, const CrossableSearch& search, BucketsMeet bucketsMeet,
                          Offer offer) {
  using namespace crossable_detail;
  const size_t n = s.segments.size();
  std::vector<size_t> regular;
  std::vector<std::pair<size_t, uint8_t>> irregular;
  regular.reserve(n);
  SweepScratch scratch;
  for (size_t k = 0; k < n; ++k) {
    const double size = Size(s.segments[k]);
    const Vec2 d = s.segments[k].delta;
    const double length = std::fabs(d.x) + std::fabs(d.y);
    if (!(size <= kRegularCoordinate) || (search.shiftReach > 0 && length < 1e-8 * size))
      irregular.emplace_back(k, 1);
    else if (length > 0)  // a segment without length has den = 0: no crossing
      regular.push_back(k);
  }
  SweepPairs(
      s, regular,
      [&](size_t k) {
        return 1e-9 * (std::fabs(s.segments[k].delta.x) + std::fabs(s.segments[k].delta.y)) + search.shiftReach / 2;
      },
      &scratch,
      [&](size_t i, size_t j, const CrossableSegment& si, const CrossableSegment& sj) {
        if (search.sameOwnerPairs || si.owner != sj.owner) offer(i, j, si, sj);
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
