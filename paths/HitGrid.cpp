#include "paths/HitGrid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "paths/HitIndex.h"

namespace {

// Truncation is the floor from 0 on, and below 0 the clamp takes over.
int64_t CellOn(double v, double origin, double scale, int64_t cells) {
  const double at = (v - origin) * scale;
  return !(at >= 0) ? 0 : at >= static_cast<double>(cells) ? cells - 1 : static_cast<int64_t>(at);
}

}  // namespace

HitGrid MakeHitGrid(const Box& box, double maxCells) {
  HitGrid grid;
  if (!(std::isfinite(box.loX) && std::isfinite(box.loY) && std::isfinite(box.hiX) && std::isfinite(box.hiY))) {
    return grid;
  }
  for (const double scale : {0.25, 0.125}) {
    const double nx = std::floor((box.hiX - box.loX) * scale) + 1, ny = std::floor((box.hiY - box.loY) * scale) + 1;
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

void EnterNewHits(const std::vector<Hit>& hits, HitGrid* grid) {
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
    const size_t cell = static_cast<size_t>(CellOn(h.y, grid->originY, grid->scale, grid->ny) * grid->nx +
                                            CellOn(h.x, grid->originX, grid->scale, grid->nx));
    grid->older[grid->entered] = grid->newest[cell];
    grid->newest[cell] = static_cast<uint32_t>(grid->entered + 1);
  }
}

bool IsNearGridHit(const HitGrid& grid, const std::vector<Hit>& hits, const Vec2& p) {
  const int64_t x0 = CellOn(p.x - kHitWindow, grid.originX, grid.scale, grid.nx),
                x1 = CellOn(p.x + kHitWindow, grid.originX, grid.scale, grid.nx);
  const int64_t y0 = CellOn(p.y - kHitWindow, grid.originY, grid.scale, grid.ny),
                y1 = CellOn(p.y + kHitWindow, grid.originY, grid.scale, grid.ny);
  for (int64_t cy = y0; cy <= y1; ++cy) {
    for (int64_t cx = x0; cx <= x1; ++cx) {
      for (uint32_t k = grid.newest[static_cast<size_t>(cy * grid.nx + cx)]; k != 0; k = grid.older[k - 1]) {
        if (IsNearPoint(hits[k - 1].x, hits[k - 1].y, p.x, p.y)) return true;
      }
    }
  }
  return false;
}
