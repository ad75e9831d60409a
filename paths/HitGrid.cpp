/*
 * Sizes the hit grid to a box: 4 px cells if their count fits maxCells, else 8 px, else a grid of
 * no cells that is never used.
 */
#include "paths/HitGrid.h"

#include <cmath>

HitGrid MakeHitGrid(const Box& box, double maxCells) {
  HitGrid grid;
  if (!(std::isfinite(box.loX) && std::isfinite(box.loY) && std::isfinite(box.hiX) && std::isfinite(box.hiY))) {
    return grid;
  }
  for (const double scale : {0.25, 0.125}) {
    const double nx = std::floor((box.hiX - box.loX) * scale) + 1, ny = std::floor((box.hiY - box.loY) * scale) + 1;
    // Example: a 100 x 40 box at 4 px takes 26 x 11 = 286 cells.
    if (!(nx * ny <= maxCells)) continue;
    grid.box = box;
    grid.scale = scale;
    grid.originX = box.loX;
    grid.originY = box.loY;
    grid.nx = static_cast<int64_t>(nx);
    grid.ny = static_cast<int64_t>(ny);
    grid.newest.assign(static_cast<size_t>(grid.nx * grid.ny), 0);
    return grid;
  }
  return grid;
}
