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

#include <cstddef>
#include <cstdint>
#include <vector>

#include "paths/CrossingEdges.h"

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

// Enters the hits that joined the list since the last call.
void EnterNewHits(const std::vector<Hit>& hits, HitGrid* grid);

// Whether a hit entered lies within 1.5 px of p, a point of the grid's box.
bool IsNearGridHit(const HitGrid& grid, const std::vector<Hit>& hits, const Vec2& p);
