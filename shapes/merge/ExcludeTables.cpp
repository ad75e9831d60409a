// The shared tables of the exclude resolution: the rings, and the crossings of each pair of
// rings under the shifts the current subtract gives them (design note in the header).
#include "shapes/merge/ExcludeTables.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "shapes/CrossablePairs.h"
#include "shapes/WorkBudget.h"
#include "shapes/merge/MergeConstants.h"

namespace {

// Bounds of the coordinates and of the rises of an ordinary ring (see ExcludeRing).
constexpr double kOrdinaryCoordinate = 1e100;
constexpr double kOrdinaryRise = 1e-280;

bool S_Ordinary(const std::vector<Vec2>& points) {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2& p = points[i];
    const Vec2& q = points[(i + 1) % n];
    const double rise = std::fabs(q.y - p.y);
    if (!(std::fabs(p.x) <= kOrdinaryCoordinate && std::fabs(p.y) <= kOrdinaryCoordinate)) return false;
    if (rise != 0 && rise < kOrdinaryRise) return false;
  }
  return true;
}

// Ring pairs to their index in the pair table: open addressing, linear probing, at most half
// full.
class PairIndex {
 public:
  // The index of pair (lo, hi); `next` when it is new, which it then gets.
  size_t Find(size_t lo, size_t hi, size_t next) {
    const uint64_t key = (static_cast<uint64_t>(lo) << 32) | hi;
    size_t slot = Home(key);
    for (; slots_[slot].index != kEmpty; slot = (slot + 1) & (slots_.size() - 1))
      if (slots_[slot].key == key) return slots_[slot].index;
    slots_[slot] = Slot{key, next};
    if (2 * ++count_ > slots_.size()) Grow();
    return next;
  }

 private:
  static constexpr size_t kEmpty = ~size_t{0};
  struct Slot {
    uint64_t key;
    size_t index;
  };

  // The slot a key's probe starts from.
  size_t Home(uint64_t key) const {
    const uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 31)) & (slots_.size() - 1);
  }

  void Grow() {
    std::vector<Slot> old(2 * slots_.size(), Slot{0, kEmpty});
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.index == kEmpty) continue;
      size_t slot = Home(s.key);
      while (slots_[slot].index != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = s;
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024, Slot{0, kEmpty});
  size_t count_ = 0;
};

// The merge's search order of segment pairs (s on the ring searched first, t on the other):
// bucket of s, bucket of t, then s, then t.
template <typename Candidate>
bool S_SearchOrderLess(const Candidate& a, const Candidate& b) {
  const uint32_t ab = a.s / kMergeBucketSegments, bb = b.s / kMergeBucketSegments;
  const uint32_t at = a.t / kMergeBucketSegments, bt = b.t / kMergeBucketSegments;
  if (ab != bb) return ab < bb;
  if (at != bt) return at < bt;
  return a.s != b.s ? a.s < b.s : a.t < b.t;
}

}  // namespace

size_t ExcludeShiftIndex(const ExcludeRing& ring, const ExcludeRing& front) {
  if (&ring == &front) return 0;
  return (ring.rank < front.rank ? ring.rank + 1 : ring.rank) % kMergeJitterPeriod;
}

std::vector<ExcludeRing> BuildExcludeRings(MergeRingSet set) {
  std::vector<ExcludeRing> rings(set.points.size());
  for (size_t r = 0; r < rings.size(); ++r) {
    rings[r].path = static_cast<size_t>(set.source[r]);
    rings[r].rank = r;
    rings[r].points = std::move(set.points[r]);
    rings[r].boxes = std::move(set.boxes[r]);
    rings[r].bounds = set.bounds[r];
    rings[r].ordinary = S_Ordinary(rings[r].points);
  }
  return rings;
}

ExcludeCrossings::ExcludeCrossings(std::vector<ExcludeRing>* rings, size_t ringPoints)
    : rings_(*rings),
      limit_(ringPoints > kShapeVertexBudget ? 0 : (kShapeVertexBudget - ringPoints) / 2),
      pairsOf_(rings->size()),
      strays_(rings->size(), 0) {
  FindCandidates();
  for (size_t p = 0; p < pairs_.size(); ++p) {
    pairsOf_[pairs_[p].lo].push_back(p);
    pairsOf_[pairs_[p].hi].push_back(p);
  }
  for (size_t r = 0; r < rings_.size(); ++r) {
    auto other = [&](size_t p) { return pairs_[p].lo == r ? pairs_[p].hi : pairs_[p].lo; };
    std::sort(pairsOf_[r].begin(), pairsOf_[r].end(), [&](size_t a, size_t b) { return other(a) < other(b); });
  }
}

void ExcludeCrossings::FindCandidates() {
  // Every ring's segments, unshifted; the shifts move two segments by less than 0.16 px
  // against each other.
  CrossableSegments table;
  std::vector<size_t> firstSegment, ringOfBucket;
  for (size_t r = 0; r < rings_.size(); ++r) {
    const std::vector<Vec2>& points = rings_[r].points;
    firstSegment.push_back(table.segments.size());
    for (size_t s = 0; s < points.size(); ++s) {
      const Vec2 a = points[s], b = points[s + 1 == points.size() ? 0 : s + 1];
      if (s % kMergeBucketSegments == 0) {
        table.bucketFirst.push_back(table.segments.size());
        ringOfBucket.push_back(r);
      }
      table.segments.push_back(
          CrossableSegment{a, b, Vec2{b.x - a.x, b.y - a.y}, static_cast<uint32_t>(r), table.bucketFirst.size() - 1});
    }
  }
  table.bucketFirst.push_back(table.segments.size());
  firstSegment.push_back(table.segments.size());
  auto bucketBox = [&](size_t b) {
    const size_t r = ringOfBucket[b];
    return rings_[r].boxes[(table.bucketFirst[b] - firstSegment[r]) / kMergeBucketSegments];
  };
  // The merge tests two buckets unless they lie apart; which ring comes first decides the
  // rounding of that test, so a pair apart in one order only is kept.
  auto bucketsMeet = [&](size_t b1, size_t b2) {
    if (ringOfBucket[b1] == ringOfBucket[b2]) return false;
    const MergeBox &x = bucketBox(b1), &y = bucketBox(b2);
    return !(MergeBoxesApart(x, y) && MergeBoxesApart(y, x));
  };
  PairIndex pairIndex;
  ForEachCrossablePair(table, CrossableSearch{false, 0.16}, bucketsMeet,
                       [&](size_t k1, size_t k2, const CrossableLine&, const CrossableLine&) {
    size_t lo = table.segments[k1].owner, hi = table.segments[k2].owner;
    if (lo > hi) std::swap(lo, hi), std::swap(k1, k2);
    // Rings whose bounds lie apart in either order are never searched.
    if (MergeBoxesApart(rings_[lo].bounds, rings_[hi].bounds) && MergeBoxesApart(rings_[hi].bounds, rings_[lo].bounds))
      return;
    const size_t at = pairIndex.Find(lo, hi, pairs_.size());
    if (at == pairs_.size()) {
      pairs_.emplace_back();
      pairs_.back().lo = lo, pairs_.back().hi = hi;
    }
    pairs_[at].byLo.push_back(Candidate{static_cast<uint32_t>(k1 - firstSegment[lo]),
                                        static_cast<uint32_t>(k2 - firstSegment[hi])});
  });
  for (Pair& p : pairs_) {
    std::sort(p.byLo.begin(), p.byLo.end(),
              [](const Candidate& a, const Candidate& b) { return S_SearchOrderLess(a, b); });
    p.byLo.erase(std::unique(p.byLo.begin(), p.byLo.end(),
                             [](const Candidate& a, const Candidate& b) { return a.s == b.s && a.t == b.t; }),
                 p.byLo.end());
  }
}

const ShiftedRing& ExcludeCrossings::Shifted(size_t r, size_t shift) {
  std::unique_ptr<ShiftedRing>& s = rings_[r].shifted[shift];
  if (!s) {
    const Vec2 j = MergeJitter(shift);
    s = std::make_unique<ShiftedRing>(ShiftMergeRing(rings_[r].points, j.x, j.y));
  }
  return *s;
}

void ExcludeCrossings::Update(Pair* pair) {
  const ExcludeRing& front = rings_[front_];
  // In the merge the front ring comes first; otherwise the rings keep their order.
  const size_t first = pair->hi == front_ ? pair->hi : pair->lo;
  const size_t second = first == pair->lo ? pair->hi : pair->lo;
  const size_t shiftFirst = ExcludeShiftIndex(rings_[first], front);
  const size_t shiftSecond = ExcludeShiftIndex(rings_[second], front);
  if (pair->searched && pair->first == first && pair->shiftFirst == shiftFirst && pair->shiftSecond == shiftSecond)
    return;
  held_ -= pair->firstList.size();
  pair->first = first, pair->shiftFirst = shiftFirst, pair->shiftSecond = shiftSecond, pair->searched = true;
  pair->firstList.clear();
  pair->secondList.clear();
  if (MergeBoxesApart(rings_[first].bounds, rings_[second].bounds)) return;
  const bool loFirst = first == pair->lo;
  if (!loFirst && pair->byHi.empty()) {
    pair->byHi = pair->byLo;
    std::sort(pair->byHi.begin(), pair->byHi.end(), [](const Candidate& a, const Candidate& b) {
      return S_SearchOrderLess(Candidate{a.t, a.s}, Candidate{b.t, b.s});
    });
  }
  const MergeRingView a{rings_[first].points, rings_[first].boxes, Shifted(first, shiftFirst)};
  const MergeRingView b{rings_[second].points, rings_[second].boxes, Shifted(second, shiftSecond)};
  MergeCross onA, onB;
  for (const Candidate& c : loFirst ? pair->byLo : pair->byHi) {
    const size_t s = loFirst ? c.s : c.t, t = loFirst ? c.t : c.s;
    if (MergeBoxesApart(a.boxes[s / kMergeBucketSegments], b.boxes[t / kMergeBucketSegments]) ||
        !CrossMergeSegments(a, b, s, t, &onA, &onB))
      continue;
    pair->firstList.push_back(onA);
    pair->secondList.push_back(onB);
    if (pair->firstList.size() > limit_) throw std::length_error("merge crossings exceed the shape vertex budget");
  }
  held_ += pair->firstList.size();
  for (const size_t r : {first, second}) {
    const std::vector<Vec2>& pts = rings_[r].points;
    for (const MergeCross& c : r == first ? pair->firstList : pair->secondList) {
      if (strays_[r]) break;
      // Parameters lie in [0, n], so their floors fit any index.
      const size_t s = static_cast<size_t>(std::floor(c.param)) % pts.size();
      const Vec2 a = pts[s], b = pts[(s + 1) % pts.size()];
      if (c.x >= std::min(a.x, b.x) - kExcludeCrossingReach && c.x <= std::max(a.x, b.x) + kExcludeCrossingReach &&
          c.y >= std::min(a.y, b.y) - kExcludeCrossingReach && c.y <= std::max(a.y, b.y) + kExcludeCrossingReach)
        continue;
      strays_[r] = 1;
      straying_.push_back(r);
    }
  }
}

void ExcludeCrossings::EnterSubtract(size_t front) {
  const size_t previous = front_;
  front_ = front;
  if (!entered_) {
    entered_ = true;
    for (Pair& p : pairs_) Update(&p);
  } else {
    // Only the pairs of the previous and the new front ring change their shifts.
    for (const size_t r : {previous, front})
      for (size_t p : pairsOf_[r]) Update(&pairs_[p]);
  }
  if (held_ > limit_) throw std::length_error("merge crossings exceed the shape vertex budget");
}

void ExcludeCrossings::ListOf(size_t r, std::vector<MergeCross>* out) const {
  out->clear();
  auto append = [&](const Pair& p) {
    const std::vector<MergeCross>& list = p.first == r ? p.firstList : p.secondList;
    out->insert(out->end(), list.begin(), list.end());
  };
  // Partners in the order of their index in the merge: the front ring, then by rank.
  for (size_t p : pairsOf_[r])
    if (pairs_[p].lo == front_ || pairs_[p].hi == front_) append(pairs_[p]);
  for (size_t p : pairsOf_[r])
    if (pairs_[p].lo != front_ && pairs_[p].hi != front_) append(pairs_[p]);
}
