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

// The shift index of a ring in subtract n: its index in that merge, mod 7.
size_t ExcludeShiftIndex(const ExcludeRing& ring, const ExcludeRing& front);

// The rings of the list's paths (those that yield one), in list order. Throws
// std::length_error when their points together exceed the shape vertex budget.
std::vector<ExcludeRing> BuildExcludeRings(const std::vector<OpPath>& paths);

// Where a point can lie inside a ring: for an ordinary ring, the box from its left edge less a
// billionth of its width to its right edge, and from its top to its bottom (outside it the
// boxed winding test says "not inside"), grown by a pixel for the shifts of the keep test,
// which move a point by less than 0.6 px. The rings are found by that box through a grid; a
// ring that is not ordinary or spans many cells is a candidate everywhere.
class ExcludeRingLocator {
 public:
  explicit ExcludeRingLocator(const std::vector<ExcludeRing>& rings);

  // Whether holds(i) is true for one of the rings that may hold the point (x, y) once
  // shifted; stops at the first.
  template <typename Holds>
  bool AnyRingAt(double x, double y, Holds holds) const {
    for (size_t i : always_)
      if (holds(i)) return true;
    if (start_.empty()) return false;
    const Cell c = CellOf(x, y);
    const size_t cell = CellIndex(c.x, c.y);
    for (size_t m = start_[cell]; m < start_[cell + 1]; ++m) {
      const MergeBox& b = reach_[members_[m]];
      if (b.minX <= x && x <= b.maxX && b.minY <= y && y <= b.maxY && holds(members_[m])) return true;
    }
    return false;
  }

  // Appends the rings whose points within a pixel of their bounds may lie inside ring r once
  // shifted, ring r among them; every ring when ring r is not ordinary.
  void RingsNear(size_t r, std::vector<size_t>* out) const;

 private:
  struct Cell {
    int64_t x, y;
  };
  Cell CellOf(double x, double y) const;
  size_t CellIndex(int64_t x, int64_t y) const;

  const std::vector<ExcludeRing>& rings_;
  std::vector<MergeBox> reach_;  // per ring
  double originX_ = 0, originY_ = 0, cell_ = 1;
  int64_t columns_ = 0, rows_ = 0;
  std::vector<size_t> start_, members_;  // rings per cell
  std::vector<size_t> always_;           // candidates everywhere
  mutable std::vector<size_t> seen_;     // stamp per ring for RingsNear
  mutable size_t stamp_ = 0;
};

// The crossings of each pair of rings under the shifts of the current subtract: entering
// subtract n updates the pairs whose shifts change, and checks that the subtract's crossings
// stay within the vertex budget as the plain merge would.
class ExcludeCrossings {
 public:
  ExcludeCrossings(std::vector<ExcludeRing>* rings, size_t ringPoints);

  // Throws std::length_error when the merge of subtract `front` would exceed the budget.
  void EnterSubtract(size_t front);

  // Ring r's crossings in subtract `front` (the one entered), in the merge's search order.
  void ListOf(size_t r, std::vector<MergeCross>* out) const;

  // The rings with a crossing, in some subtract so far, more than a pixel outside their bounds.
  const std::vector<size_t>& Straying() const { return straying_; }

 private:
  struct Pair {
    size_t lo, hi;  // rings, lo of the lower rank
    size_t first;   // the ring searched as the earlier one (lower index in the merge)
    size_t shiftFirst, shiftSecond;
    bool searched;
    std::vector<MergeCross> firstList, secondList;
  };

  void Update(Pair* pair);
  const ShiftedRing& Shifted(size_t r, size_t shift);

  std::vector<ExcludeRing>& rings_;
  size_t limit_;  // crossings the merge may hold
  size_t front_ = 0;
  bool entered_ = false;
  size_t held_ = 0;  // crossings of all pairs in the current subtract
  std::vector<Pair> pairs_;
  std::vector<std::vector<size_t>> pairsOf_;  // per ring, its pairs by the other ring's rank
  std::vector<uint8_t> strays_;  // per ring
  std::vector<size_t> straying_;
};
