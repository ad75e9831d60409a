// A uniform grid of square cells over units of the crossing search (edge regions, or boxes
// around whole segments). Each unit is entered in the cells it may touch; a long edge only in
// those along its region, not all the cells of its box, so it costs cells in proportion to its
// length. Two units that share a point share a cell.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paths/CrossingEdges.h"

// A unit in one cell, with its box in cell units from the grid's origin, rounded outward to
// floats: two units whose boxes meet have float boxes that meet, and the test reads nothing
// else of the unit. A unit entered in all the cells of its box keeps the first of them; two
// such units share that rectangle's cells, the first of which is where the later corner lies.
struct CellItem {
  uint32_t unit;
  uint32_t path;  // the path the unit belongs to
  float loX, loY, hiX, hiY;
  int32_t firstX, firstY;  // -1 for a unit entered only along its region
};

struct CellGrid {
  double originX = 0, originY = 0;
  double cell = 0, scale = 0;  // cell side and its inverse
  double slack = 0;            // widening of the units on both axes
  int64_t nx = 0, ny = 0;
  std::vector<uint32_t> start;  // per cell, and one past the last
  std::vector<CellItem> items;  // cell after cell, each cell by ascending unit
};

// Cell of coordinate v on one axis: monotone in v and clamped to the grid. v lies within a few
// cells of the grid (every unit does), so truncation, which agrees with the floor from -1 on,
// needs no other guard.
inline int64_t CellIndex(double v, double origin, double scale, int64_t cells) {
  return std::clamp<int64_t>(static_cast<int64_t>((v - origin) * scale), 0, cells - 1);
}

// Floats at or below and at or above v: moved out by more than the float rounding (2^-24 of
// the value, or the smallest normal float) before they are rounded.
inline float FloatBelow(double v) { return static_cast<float>(v - std::fabs(v) * 0x1p-23 - 0x1p-126); }
inline float FloatAbove(double v) { return static_cast<float>(v + std::fabs(v) * 0x1p-23 + 0x1p-126); }

// Whether a box spanning cells x0..x1 by y0..y1 is entered in all of them: one row or column of
// cells, or two by two.
inline bool TakesBoxCells(int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
  return x0 == x1 || y0 == y1 || (x1 - x0 == 1 && y1 - y0 == 1);
}

// A box as a cell item of the grid holds it; wholeBox tells that the unit is entered in all the
// cells of its box, as a unit entered along its region is where TakesBoxCells holds.
inline CellItem ItemOf(const CellGrid& g, uint32_t unit, uint32_t path, const Box& b, bool wholeBox) {
  const int64_t x0 = CellIndex(b.loX, g.originX, g.scale, g.nx), x1 = CellIndex(b.hiX, g.originX, g.scale, g.nx);
  const int64_t y0 = CellIndex(b.loY, g.originY, g.scale, g.ny), y1 = CellIndex(b.hiY, g.originY, g.scale, g.ny);
  const bool whole = wholeBox || TakesBoxCells(x0, x1, y0, y1);
  return CellItem{unit,
                  path,
                  FloatBelow((b.loX - g.originX) * g.scale),
                  FloatBelow((b.loY - g.originY) * g.scale),
                  FloatAbove((b.hiX - g.originX) * g.scale),
                  FloatAbove((b.hiY - g.originY) * g.scale),
                  whole ? static_cast<int32_t>(x0) : -1,
                  whole ? static_cast<int32_t>(y0) : -1};
}

inline bool ItemsMeet(const CellItem& a, const CellItem& b) {
  return !(b.loX > a.hiX || a.loX > b.hiX || b.loY > a.hiY || a.loY > b.hiY);
}


// The cells of a box, given as its cell ranges.
template <class Visit>
void ForEachCellIn(const CellGrid& g, int64_t x0, int64_t x1, int64_t y0, int64_t y1, Visit&& visit) {
  for (int64_t y = y0; y <= y1; ++y) {
    for (int64_t x = x0; x <= x1; ++x) visit(static_cast<size_t>(y * g.nx + x));
  }
}

template <class Visit>
void ForEachBoxCell(const CellGrid& g, const Box& b, Visit&& visit) {
  ForEachCellIn(g, CellIndex(b.loX, g.originX, g.scale, g.nx), CellIndex(b.hiX, g.originX, g.scale, g.nx),
                CellIndex(b.loY, g.originY, g.scale, g.ny), CellIndex(b.hiY, g.originY, g.scale, g.ny), visit);
}

// Calls visit(cell) for every cell that the segment p-q widened by the slack on both axes may
// touch. A region whose box spans one row or column of cells, or two by two, takes its box's
// cells; a longer one is followed band by band across the axis it runs most along, the part
// of the segment within the slack of the band giving the cells across. Every bound is widened
// by the slack, which lies far above the rounding of these sums, so no touched cell is left out.
template <class Visit>
void ForEachRegionCell(const CellGrid& g, const Vec2& p, const Vec2& q, Visit&& visit) {
  const int64_t x0 = CellIndex(std::min(p.x, q.x) - g.slack, g.originX, g.scale, g.nx);
  const int64_t x1 = CellIndex(std::max(p.x, q.x) + g.slack, g.originX, g.scale, g.nx);
  const int64_t y0 = CellIndex(std::min(p.y, q.y) - g.slack, g.originY, g.scale, g.ny);
  const int64_t y1 = CellIndex(std::max(p.y, q.y) + g.slack, g.originY, g.scale, g.ny);
  if (TakesBoxCells(x0, x1, y0, y1)) {
    ForEachCellIn(g, x0, x1, y0, y1, visit);
    return;
  }
  const bool alongX = std::fabs(q.x - p.x) >= std::fabs(q.y - p.y);
  const double pa = alongX ? p.x : p.y, pb = alongX ? p.y : p.x;
  const double qa = alongX ? q.x : q.y, qb = alongX ? q.y : q.x;
  const double originA = alongX ? g.originX : g.originY, originB = alongX ? g.originY : g.originX;
  const int64_t cellsB = alongX ? g.ny : g.nx;
  const double lo = std::min(pa, qa), hi = std::max(pa, qa);
  const double slope = (qb - pb) / (qa - pa);  // at most 1 in size; qa != pa as the box spans cells
  for (int64_t band = alongX ? x0 : y0, last = alongX ? x1 : y1; band <= last; ++band) {
    const double from = std::max(lo, originA + static_cast<double>(band) * g.cell - g.slack);
    const double to = std::min(hi, originA + static_cast<double>(band + 1) * g.cell + g.slack);
    const double at0 = pb + (from - pa) * slope, at1 = pb + (to - pa) * slope;
    const int64_t b0 = CellIndex(std::min(at0, at1) - g.slack, originB, g.scale, cellsB);
    const int64_t b1 = CellIndex(std::max(at0, at1) + g.slack, originB, g.scale, cellsB);
    for (int64_t across = b0; across <= b1; ++across) {
      visit(static_cast<size_t>(alongX ? across * g.nx + band : band * g.nx + across));
    }
  }
}

// The grid has at most this many cells and cell entries per unit; coarser cells keep it so.
inline constexpr double kCellsPerUnit = 2.0;
inline constexpr double kEntriesPerUnit = 8.0;

// Builds the grid over the units i < count for which units.BoxOf(i, &box) gives a box (the
// same each time it is asked, so that the grid need not hold the boxes); units.Cells(grid, i,
// visit) visits the cells of unit i, units.WholeBox(i) tells whether those are all the cells of
// its box, and units.PathOf(i) gives its path. Cells start at the units' mean box size and
// double until the cells and the entries both stay within a fixed multiple of the unit count,
// so memory is linear in the input whatever its spread.
template <class Units>
CellGrid BuildCellGrid(const Units& units, size_t count, double slack) {
  CellGrid g;
  g.slack = slack;
  size_t inGrid = 0;
  Box all{0, 0, 0, 0};
  double extent = 0;
  Box b;
  for (size_t i = 0; i < count; ++i) {
    if (!units.BoxOf(i, &b)) continue;
    all = inGrid ? Box{std::min(all.loX, b.loX), std::min(all.loY, b.loY), std::max(all.hiX, b.hiX),
                             std::max(all.hiY, b.hiY)}
                 : b;
    extent += std::max(b.hiX - b.loX, b.hiY - b.loY);
    ++inGrid;
  }
  if (inGrid == 0) return g;
  const double n = static_cast<double>(inGrid);
  g.originX = all.loX;
  g.originY = all.loY;
  for (double cell = 2 * extent / n;; cell *= 2) {
    const double nx = std::floor((all.hiX - all.loX) / cell) + 1;
    const double ny = std::floor((all.hiY - all.loY) / cell) + 1;
    if (nx * ny > kCellsPerUnit * n + 64) continue;
    g.cell = cell;
    g.scale = 1.0 / cell;
    g.nx = static_cast<int64_t>(nx);
    g.ny = static_cast<int64_t>(ny);
    g.start.assign(static_cast<size_t>(g.nx * g.ny) + 1, 0);
    size_t entries = 0;
    for (size_t i = 0; i < count; ++i) {
      if (!units.BoxOf(i, &b)) continue;
      units.Cells(g, i, [&g, &entries](size_t c) {
        ++g.start[c + 1];
        ++entries;
      });
    }
    if (static_cast<double>(entries) <= kEntriesPerUnit * n + 64) break;
  }
  for (size_t c = 1; c < g.start.size(); ++c) g.start[c] += g.start[c - 1];
  g.items.resize(g.start.back());
  std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (size_t i = 0; i < count; ++i) {
    if (!units.BoxOf(i, &b)) continue;
    const CellItem item = ItemOf(g, static_cast<uint32_t>(i), units.PathOf(i), b, units.WholeBox(i));
    units.Cells(g, i, [&g, &fill, &item](size_t c) { g.items[fill[c]++] = item; });
  }
  return g;
}

// The pairs of what units hold (weightOf(unit) each) across units that share a cell, once per
// cell shared, leaving out pairs of one path unless withinPaths is set; a cell's units of one
// path must form one run.
template <class WeightOf>
uint64_t CountCellPairs(const CellGrid& g, bool withinPaths, WeightOf&& weightOf) {
  // Pairs across distinct units of a group whose weights sum to sum, with squares summing to squares.
  const auto across = [](uint64_t sum, uint64_t squares) { return (sum * sum - squares) / 2; };
  uint64_t pairs = 0;
  for (size_t c = 0; c + 1 < g.start.size(); ++c) {
    const CellItem* first = g.items.data() + g.start[c];
    const CellItem* last = g.items.data() + g.start[c + 1];
    if (last - first < 2) continue;
    uint64_t sum = 0, squares = 0;
    for (const CellItem* k = first; k != last; ++k) {
      const uint64_t w = weightOf(k->unit);
      sum += w;
      squares += w * w;
    }
    pairs += across(sum, squares);
    if (withinPaths) continue;
    for (const CellItem* run = first; run != last;) {
      uint64_t runSum = 0, runSquares = 0;
      const CellItem* end = run;
      for (; end != last && end->path == run->path; ++end) {
        const uint64_t w = weightOf(end->unit);
        runSum += w;
        runSquares += w * w;
      }
      pairs -= across(runSum, runSquares);
      run = end;
    }
  }
  return pairs;
}
