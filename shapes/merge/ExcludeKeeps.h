// Which rings each subtract of the exclude resolution must cut. A ring keeps an arc in
// subtract n only where the arc's test point, shifted as the keep test shifts it, lies inside
// ring n and inside no other ring. Around each of its segments a ring's test points stay
// within a small region; where two other rings hold that whole region the ring keeps nothing
// there in any subtract, where one ring m holds it, nothing outside subtract m, and where
// none does, nothing outside the subtracts of the rings whose edges come near it. A ring
// holds a whole region when none of its edges comes near it: its winding number is then the
// same, and computed exactly, all over the region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shapes/merge/ExcludeTables.h"
#include "shapes/merge/MergeRings.h"

// How far the keep test's shifts move a point: less than 0.6 px.
inline constexpr double kExcludeShiftReach = 0.6;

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
