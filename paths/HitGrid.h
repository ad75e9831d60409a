// The 1.5 px duplicate rule, (h.x - p.x)^2 + (h.y - p.y)^2 < 2.25, for crossings that lie in one
// known box: the hits of the list that may lie that close to it, in a dense grid of 4 px cells,
// or of 8 px where 4 px cells would be too many (a wide box with few hits, whose clearing would
// cost more than the lookups). Recording crossings place by place then reads neighbouring
// memory, where a hash of cells (HitIndex.h) jumps about the whole table.
//
// A hit goes into the cell of its own point, clamped to the grid; a point looks into the cells
// of its window [p - 1.625, p + 1.625], at most two by two as the window is narrower than a
// cell. A hit whose squared distance from p computes below 2.25 differs from it by less than
// 1.5 (1 + 2^-52) on each axis, so p - 1.625 < h < p + 1.625 on both; rounding to nearest, the
// subtraction of the origin, the exact scaling by 1/4 or 1/8, the floor and the clamp are all
// monotone, so h's cell lies within the window's cells. Hits whose window misses the box cannot be that close to a point in it and
// stay out, and so do hits with a coordinate that is not finite, never near anything under that
// expression.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "paths/CrossingEdges.h"
#include "paths/HitIndex.h"

struct HitGrid {
  Box box{0, 0, 0, 0};  // where the points looked up lie
  double originX = 0, originY = 0;
  double scale = 0.25;           // the inverse of the cell side
  int64_t nx = 0, ny = 0;        // no cells: the grid is not in use
  std::vector<uint32_t> newest;  // per cell, its newest hit + 1, 0 for none
  std::vector<uint32_t> older;   // per hit of the list, the previous hit of its cell + 1, 0 ends
  size_t entered = 0;            // hits of the list looked at so far
};

// A grid over the box, of 4 px cells, or of 8 px cells where 4 px ones would number more than
// maxCells, or none where the box (not finite, or too large) would take more than maxCells
// cells of 8 px.
HitGrid MakeHitGrid(const Box& box, double maxCells);

inline bool InHitGrid(const HitGrid& grid, const Vec2& p) {
  return grid.nx > 0 && p.x >= grid.box.loX && p.x <= grid.box.hiX && p.y >= grid.box.loY && p.y <= grid.box.hiY;
}

// The cell of coordinate v on one axis. Truncation is the floor from 0 on, and below 0 the
// clamp takes over.
inline int64_t HitGridCellOn(double v, double origin, double scale, int64_t cells) {
  const double at = (v - origin) * scale;
  return !(at >= 0) ? 0 : at >= static_cast<double>(cells) ? cells - 1 : static_cast<int64_t>(at);
}

// Enters the hits that joined the list since the last call.
inline void EnterNewHits(const std::vector<Hit>& hits, HitGrid* grid) {
  if (grid->nx == 0) return;
  if (hits.size() >= UINT32_MAX) throw std::length_error("too many hits for the hit grid");
  if (grid->older.size() < hits.size()) grid->older.resize(std::max(hits.size(), 2 * grid->older.size()), 0);
  const Box& b = grid->box;
  for (; grid->entered < hits.size(); ++grid->entered) {
    const Hit& h = hits[grid->entered];
    // Also false for a coordinate that is not a number.
    if (!(h.x + kHitWindow >= b.loX && h.x - kHitWindow <= b.hiX && h.y + kHitWindow >= b.loY &&
          h.y - kHitWindow <= b.hiY))
      continue;
    const size_t cell = static_cast<size_t>(HitGridCellOn(h.y, grid->originY, grid->scale, grid->ny) * grid->nx +
                                            HitGridCellOn(h.x, grid->originX, grid->scale, grid->nx));
    grid->older[grid->entered] = grid->newest[cell];
    grid->newest[cell] = static_cast<uint32_t>(grid->entered + 1);
  }
}

// Whether a hit entered lies within 1.5 px of p, a point of the grid's box.
inline bool IsNearGridHit(const HitGrid& grid, const std::vector<Hit>& hits, const Vec2& p) {
  const int64_t x0 = HitGridCellOn(p.x - kHitWindow, grid.originX, grid.scale, grid.nx),
                x1 = HitGridCellOn(p.x + kHitWindow, grid.originX, grid.scale, grid.nx);
  const int64_t y0 = HitGridCellOn(p.y - kHitWindow, grid.originY, grid.scale, grid.ny),
                y1 = HitGridCellOn(p.y + kHitWindow, grid.originY, grid.scale, grid.ny);
  for (int64_t cy = y0; cy <= y1; ++cy) {
    for (int64_t cx = x0; cx <= x1; ++cx) {
      for (uint32_t k = grid.newest[static_cast<size_t>(cy * grid.nx + cx)]; k != 0; k = grid.older[k - 1]) {
        if (IsNearPoint(hits[k - 1].x, hits[k - 1].y, p.x, p.y)) return true;
      }
    }
  }
  return false;
}
