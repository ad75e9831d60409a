#include "shapes/merge/ExcludeTables.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sdk/Saturate.h"
#include "shapes/WorkBudget.h"
#include "shapes/merge/MergeConstants.h"

namespace {

// Bounds of the coordinates and of the rises of an ordinary ring (see ExcludeRing).
constexpr double kOrdinaryCoordinate = 1e100;
constexpr double kOrdinaryRise = 1e-280;
// How far the keep test's shifts may move a point (less than 0.6 px), rounded up.
constexpr double kShiftReach = 1.0;
// A ring spanning more grid cells than this is a candidate everywhere.
constexpr int64_t kMaxCellsPerRing = 64;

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

MergeBox S_Enclose(const std::vector<MergeBox>& boxes) {
  MergeBox all = boxes.front();
  for (const MergeBox& b : boxes) {
    all.minX = std::min(all.minX, b.minX), all.minY = std::min(all.minY, b.minY);
    all.maxX = std::max(all.maxX, b.maxX), all.maxY = std::max(all.maxY, b.maxY);
  }
  return all;
}

// A point left of an ordinary ring by more than this gets the exact winding number 0: each
// edge across its level then has the sign of its rounded isLeft right (the rounding error of
// the two products stays below 7e-16 times the ring's width), and a closed ring has as many
// edges rising across a level as falling.
double S_LeftMargin(const MergeBox& bounds) { return 1e-9 * (1 + (bounds.maxX - bounds.minX)); }

MergeBox S_Grown(const MergeBox& b, double left, double by) {
  return MergeBox{b.minX - left - by, b.minY - by, b.maxX + by, b.maxY + by};
}

bool S_Meet(const MergeBox& a, const MergeBox& b) {
  return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

}  // namespace

size_t ExcludeShiftIndex(const ExcludeRing& ring, const ExcludeRing& front) {
  if (&ring == &front) return 0;
  return (ring.rank < front.rank ? ring.rank + 1 : ring.rank) % kMergeJitterPeriod;
}

std::vector<ExcludeRing> BuildExcludeRings(const std::vector<OpPath>& paths) {
  std::vector<ExcludeRing> rings;
  size_t held = 0;
  std::vector<Vec2> points;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!MergeRingOf(paths[i], &points)) continue;
    held += points.size();
    if (held > kShapeVertexBudget) throw std::length_error("merge rings exceed the shape vertex budget");
    ExcludeRing ring;
    ring.path = i;
    ring.rank = rings.size();
    ring.boxes = MergeBucketBoxes(points);
    ring.bounds = S_Enclose(ring.boxes);
    ring.ordinary = S_Ordinary(points);
    ring.points = std::move(points);
    rings.push_back(std::move(ring));
    points.clear();
  }
  return rings;
}

ExcludeRingLocator::ExcludeRingLocator(const std::vector<ExcludeRing>& rings)
    : rings_(rings), seen_(rings.size(), 0) {
  MergeBox all{1e300, 1e300, -1e300, -1e300};
  double sideSum = 0;
  size_t placed = 0;
  reach_.reserve(rings.size());
  for (const ExcludeRing& r : rings) {
    reach_.push_back(S_Grown(r.bounds, S_LeftMargin(r.bounds), kShiftReach));
    if (!r.ordinary) continue;
    const MergeBox& b = reach_.back();
    all = MergeBox{std::min(all.minX, b.minX), std::min(all.minY, b.minY), std::max(all.maxX, b.maxX),
                   std::max(all.maxY, b.maxY)};
    sideSum += std::max(b.maxX - b.minX, b.maxY - b.minY);
    ++placed;
  }
  if (placed == 0) {
    for (size_t r = 0; r < rings.size(); ++r) always_.push_back(r);
    return;
  }
  originX_ = all.minX, originY_ = all.minY;
  const double count = static_cast<double>(placed);
  cell_ = std::max({sideSum / count, (all.maxX - all.minX) / 4096, (all.maxY - all.minY) / 4096});
  columns_ = CellOf(all.maxX, all.minY).x + 1;
  rows_ = CellOf(all.minX, all.maxY).y + 1;
  start_.assign(static_cast<size_t>(columns_ * rows_) + 1, 0);
  std::vector<uint8_t> everywhere(rings.size(), 0);
  for (size_t r = 0; r < rings.size(); ++r) {
    const Cell lo = CellOf(reach_[r].minX, reach_[r].minY), hi = CellOf(reach_[r].maxX, reach_[r].maxY);
    if (!rings[r].ordinary || (hi.x - lo.x + 1) * (hi.y - lo.y + 1) > kMaxCellsPerRing) {
      everywhere[r] = 1;
      always_.push_back(r);
      continue;
    }
    for (int64_t y = lo.y; y <= hi.y; ++y)
      for (int64_t x = lo.x; x <= hi.x; ++x) ++start_[CellIndex(x, y) + 1];
  }
  for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  members_.resize(start_.back());
  std::vector<size_t> fill(start_.begin(), start_.end() - 1);
  for (size_t r = 0; r < rings.size(); ++r) {
    if (everywhere[r]) continue;
    const Cell lo = CellOf(reach_[r].minX, reach_[r].minY), hi = CellOf(reach_[r].maxX, reach_[r].maxY);
    for (int64_t y = lo.y; y <= hi.y; ++y)
      for (int64_t x = lo.x; x <= hi.x; ++x) members_[fill[CellIndex(x, y)]++] = r;
  }
}

// Monotone in x and y, so boxes that meet share a cell; points outside the grid fall into
// its border cells.
ExcludeRingLocator::Cell ExcludeRingLocator::CellOf(double x, double y) const {
  const int64_t cx = SaturatingTrunc(std::floor((x - originX_) / cell_), int64_t{0}, int64_t{4096}, int64_t{0});
  const int64_t cy = SaturatingTrunc(std::floor((y - originY_) / cell_), int64_t{0}, int64_t{4096}, int64_t{0});
  return Cell{std::min(cx, std::max<int64_t>(columns_ - 1, 0)), std::min(cy, std::max<int64_t>(rows_ - 1, 0))};
}

size_t ExcludeRingLocator::CellIndex(int64_t x, int64_t y) const { return static_cast<size_t>(y * columns_ + x); }

void ExcludeRingLocator::RingsNear(size_t r, std::vector<size_t>* out) const {
  if (!rings_[r].ordinary) {
    for (size_t i = 0; i < rings_.size(); ++i) out->push_back(i);
    return;
  }
  out->insert(out->end(), always_.begin(), always_.end());
  if (start_.empty()) return;
  ++stamp_;
  const MergeBox& q = reach_[r];
  const Cell lo = CellOf(q.minX, q.minY), hi = CellOf(q.maxX, q.maxY);
  for (int64_t y = lo.y; y <= hi.y; ++y) {
    for (int64_t x = lo.x; x <= hi.x; ++x) {
      const size_t cell = CellIndex(x, y);
      for (size_t m = start_[cell]; m < start_[cell + 1]; ++m) {
        const size_t i = members_[m];
        if (seen_[i] == stamp_ || !S_Meet(reach_[i], q)) continue;
        seen_[i] = stamp_;
        out->push_back(i);
      }
    }
  }
}

ExcludeCrossings::ExcludeCrossings(std::vector<ExcludeRing>* rings, size_t ringPoints)
    : rings_(*rings),
      limit_(ringPoints > kShapeVertexBudget ? 0 : (kShapeVertexBudget - ringPoints) / 2),
      pairsOf_(rings->size()),
      strays_(rings->size(), 0) {
  // The pairs whose bounds are close enough to cross in either order of the test (it rounds
  // differently when the rings swap), found by a sweep over the left edges.
  std::vector<size_t> byLeft(rings_.size());
  for (size_t r = 0; r < byLeft.size(); ++r) byLeft[r] = r;
  std::sort(byLeft.begin(), byLeft.end(),
            [&](size_t a, size_t b) { return rings_[a].bounds.minX < rings_[b].bounds.minX; });
  for (size_t i = 0; i < byLeft.size(); ++i) {
    const MergeBox& a = rings_[byLeft[i]].bounds;
    for (size_t j = i + 1; j < byLeft.size(); ++j) {
      const MergeBox& b = rings_[byLeft[j]].bounds;
      if (b.minX - kMergeBoxSlack > a.maxX && b.minX > a.maxX + kMergeBoxSlack) break;
      if (MergeBoxesApart(a, b) && MergeBoxesApart(b, a)) continue;
      const size_t lo = std::min(byLeft[i], byLeft[j]), hi = std::max(byLeft[i], byLeft[j]);
      pairs_.push_back(Pair{lo, hi, lo, 0, 0, false, {}, {}});
    }
  }
  for (size_t p = 0; p < pairs_.size(); ++p) {
    pairsOf_[pairs_[p].lo].push_back(p);
    pairsOf_[pairs_[p].hi].push_back(p);
  }
  for (size_t r = 0; r < rings_.size(); ++r) {
    auto other = [&](size_t p) { return pairs_[p].lo == r ? pairs_[p].hi : pairs_[p].lo; };
    std::sort(pairsOf_[r].begin(), pairsOf_[r].end(), [&](size_t a, size_t b) { return other(a) < other(b); });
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
  const MergeRingView a{rings_[first].points, rings_[first].boxes, Shifted(first, shiftFirst)};
  const MergeRingView b{rings_[second].points, rings_[second].boxes, Shifted(second, shiftSecond)};
  held_ += CrossMergeRingPair(a, b, limit_, &pair->firstList, &pair->secondList);
  for (const size_t r : {first, second}) {
    if (strays_[r]) continue;
    const MergeBox reach = S_Grown(rings_[r].bounds, 0, kShiftReach);
    for (const MergeCross& c : r == first ? pair->firstList : pair->secondList) {
      if (reach.minX <= c.x && c.x <= reach.maxX && reach.minY <= c.y && c.y <= reach.maxY) continue;
      strays_[r] = 1;
      straying_.push_back(r);
      break;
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
