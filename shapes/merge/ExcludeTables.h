// The tables the exclude resolution shares between its subtracts. Subtract n is the merge of
// the list with path n moved to the front; every path keeps its ring, and a ring's shift
// depends only on its index in that merge: 0 for path n, its rank among the rings for a path
// after n, its rank + 1 for a path before n. So each pair of rings crosses under at most five
// pairs of shifts over all the subtracts, and each is searched once, when the first subtract
// needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "paths/PathRecords.h"
#include "shapes/OpPath.h"
#include "shapes/merge/MergeCrossings.h"
#include "shapes/merge/MergeRings.h"

// One path's ring with what the searches and keep tests read of it.
struct ExcludeRing {
  size_t path;  // index in the list
  size_t rank;  // among the paths that yield a ring
  std::vector<Vec2> points;
  std::vector<MergeBox> boxes;
  MergeBox bounds;
  // Coordinates within 1e100 and no edge rising by less than 1e-280: the winding number of a
  // point left of the ring is then exactly 0, as for any point above, below or right of it.
  bool ordinary;
  std::unique_ptr<ShiftedRing> shifted[7];  // by shift index, made on first use
};

// How far a crossing may lie from its segment on either ring (0.3 px of snapping, 0.15 px of
// shifts, rounding), and how far the keep test's shifts move a point (less than 0.6 px).
inline constexpr double kExcludeCrossingReach = 0.45;
inline constexpr double kExcludeShiftReach = 0.6;

// The shift index of a ring in subtract n: its index in that merge, mod 7.
size_t ExcludeShiftIndex(const ExcludeRing& ring, const ExcludeRing& front);

// The rings of the list's paths (those that yield one), in list order. Throws
// std::length_error when their points together exceed the shape vertex budget.
std::vector<ExcludeRing> BuildExcludeRings(const std::vector<OpPath>& paths);

// Boxes in a grid: each listed in the cells it covers, a box over more than 64 cells (or one
// the caller marks) listed everywhere.
class BoxGrid {
 public:
  BoxGrid(std::vector<MergeBox> boxes, const std::vector<uint8_t>& everywhere);

  // Whether f(i) is true for one of the boxes i that hold (x, y); stops at the first.
  template <typename F>
  bool AnyAt(double x, double y, F f) const {
    for (size_t i : everywhere_)
      if (f(i)) return true;
    if (start_.empty()) return false;
    const size_t cell = CellIndex(ColumnOf(x), RowOf(y));
    for (size_t m = start_[cell]; m < start_[cell + 1]; ++m) {
      const MergeBox& b = boxes_[members_[m]];
      if (b.minX <= x && x <= b.maxX && b.minY <= y && y <= b.maxY && f(members_[m])) return true;
    }
    return false;
  }

  // Calls f(i) once for each box i that meets q.
  template <typename F>
  void ForEachMeeting(const MergeBox& q, F f) const {
    for (size_t i : everywhere_) f(i);
    if (start_.empty()) return;
    ++stamp_;
    for (int64_t y = RowOf(q.minY); y <= RowOf(q.maxY); ++y) {
      for (int64_t x = ColumnOf(q.minX); x <= ColumnOf(q.maxX); ++x) {
        const size_t cell = CellIndex(x, y);
        for (size_t m = start_[cell]; m < start_[cell + 1]; ++m) {
          const size_t i = members_[m];
          const MergeBox& b = boxes_[i];
          if (seen_[i] == stamp_ || b.minX > q.maxX || q.minX > b.maxX || b.minY > q.maxY || q.minY > b.maxY) continue;
          seen_[i] = stamp_;
          f(i);
        }
      }
    }
  }

 private:
  int64_t ColumnOf(double x) const;
  int64_t RowOf(double y) const;
  size_t CellIndex(int64_t x, int64_t y) const { return static_cast<size_t>(y * columns_ + x); }

  std::vector<MergeBox> boxes_;
  double originX_ = 0, originY_ = 0, cell_ = 1;
  int64_t columns_ = 0, rows_ = 0;
  std::vector<size_t> start_, members_;  // boxes per cell
  std::vector<size_t> everywhere_;
  mutable std::vector<size_t> seen_;  // stamp per box
  mutable size_t stamp_ = 0;
};

// Where a point can lie inside each ring, as a grid of boxes: for an ordinary ring, the box
// from its left edge less a billionth of its width to its right edge, and from its top to its
// bottom (outside it the boxed winding test says "not inside"), grown by a pixel for the
// shifts of the keep test, which move a point by less than 0.6 px. A ring that is not
// ordinary is a candidate everywhere.
BoxGrid LocateExcludeRings(const std::vector<ExcludeRing>& rings);

// For each ring, the other subtracts in which one of its arcs may be kept, by rank; or, for
// `anywhere` rings, every subtract.
struct ExcludeKeepCandidates {
  std::vector<std::vector<size_t>> subtractsOf;
  std::vector<uint8_t> anywhere;
};

ExcludeKeepCandidates FindExcludeKeepCandidates(const std::vector<ExcludeRing>& rings, const BoxGrid& located);

// The crossings of each pair of rings under the shifts of the current subtract: entering
// subtract n updates the pairs whose shifts change, and checks that the subtract's crossings
// stay within the vertex budget as the plain merge would. The segment pairs that can cross
// under some shifts are found once (shapes/CrossablePairs.h); a pair's crossings under given
// shifts are those of its candidates, tested in the merge's search order.
class ExcludeCrossings {
 public:
  ExcludeCrossings(std::vector<ExcludeRing>* rings, size_t ringPoints);

  // Throws std::length_error when the merge of subtract `front` would exceed the budget.
  void EnterSubtract(size_t front);

  // Ring r's crossings in subtract `front` (the one entered), in the merge's search order.
  void ListOf(size_t r, std::vector<MergeCross>* out) const;

  // The rings with a crossing, in some subtract so far, farther than kExcludeCrossingReach from
  // its segment, where the keep candidates do not hold.
  const std::vector<size_t>& Straying() const { return straying_; }

 private:
  // Segment s of ring lo and segment t of ring hi.
  struct Candidate {
    uint32_t s, t;
  };

  struct Pair {
    size_t lo = 0, hi = 0;  // rings, lo of the lower rank
    std::vector<Candidate> byLo;  // in the search order with ring lo first
    std::vector<Candidate> byHi;  // with ring hi first, sorted when first needed
    size_t first = 0;             // the ring searched first (lower index in the merge)
    size_t shiftFirst = 0, shiftSecond = 0;
    bool searched = false;
    std::vector<MergeCross> firstList, secondList;
  };

  void FindCandidates();
  void Update(Pair* pair);
  const ShiftedRing& Shifted(size_t r, size_t shift);

  std::vector<ExcludeRing>& rings_;
  size_t limit_;  // crossings the merge may hold
  size_t front_ = 0;
  bool entered_ = false;
  size_t held_ = 0;  // crossings of all pairs in the current subtract
  std::vector<Pair> pairs_;
  std::vector<std::vector<size_t>> pairsOf_;  // per ring, its pairs by the other ring's rank
  std::vector<uint8_t> strays_;               // per ring
  std::vector<size_t> straying_;
};
