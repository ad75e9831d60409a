#include "paths/HitCover.h"

#include <algorithm>
#include <cmath>

#include "sdk/Saturate.h"

namespace {

constexpr double kCoverRadius = 1.5 - 1.0 / 1024;
// Grid cells whose sub-cells may be marked: a sub-cell of up to 1 px fits well inside the
// radius, and from 1/16 px on a hit marks at most a few hundred bytes of masks.
constexpr double kLargestCell = 8.0;
constexpr double kSmallestCell = 0.5;

// Sub-cell of v on one axis, -1 or count when v lies outside.
int64_t SubCell(double v, double origin, double perPixel, int64_t count) {
  return SaturatingTrunc(std::floor((v - origin) * perPixel), -1, count, -1);
}

// Bits of columns c0..c1 (0..7) in each of rows r0..r1 (0..7) of a cell's mask.
uint64_t MaskOf(int64_t c0, int64_t c1, int64_t r0, int64_t r1) {
  const uint64_t row = (0xFFull >> (7 - (c1 - c0))) << c0;
  uint64_t mask = 0;
  for (int64_t r = r0; r <= r1; ++r) mask |= row << (8 * r);
  return mask;
}

void Mark(HitCover* cover, int64_t column0, int64_t column1, int64_t row) {
  for (int64_t cx = column0 >> 3; cx <= column1 >> 3; ++cx) {
    const int64_t c0 = std::max(column0, cx * 8) - cx * 8, c1 = std::min(column1, cx * 8 + 7) - cx * 8;
    cover->masks[static_cast<size_t>((row >> 3) * cover->cellsAcross + cx)] |= MaskOf(c0, c1, row & 7, row & 7);
  }
}

// Marks the sub-cells wholly within the radius of h, sub-row by sub-row: the row's farthest
// line from h fixes the half-width of the disk over all of the row.
void MarkHit(const Hit& h, HitCover* cover) {
  const double r = kCoverRadius;
  const int64_t row0 = std::max<int64_t>(0, SubCell(h.y - r, cover->originY, cover->perPixel, cover->rows));
  const int64_t row1 = std::min(cover->rows - 1, SubCell(h.y + r, cover->originY, cover->perPixel, cover->rows));
  for (int64_t row = row0; row <= row1; ++row) {
    const double y0 = cover->originY + static_cast<double>(row) * cover->side;
    const double y1 = cover->originY + static_cast<double>(row + 1) * cover->side;
    const double dy = std::max(std::fabs(y0 - h.y), std::fabs(y1 - h.y));
    if (!(dy < r)) continue;
    const double half = std::sqrt(r * r - dy * dy);
    const int64_t column0 = std::max<int64_t>(
        0, static_cast<int64_t>(std::ceil((h.x - half - cover->originX) * cover->perPixel)));
    const int64_t column1 = std::min<int64_t>(
        cover->columns - 1, static_cast<int64_t>(std::floor((h.x + half - cover->originX) * cover->perPixel)) - 1);
    if (column0 <= column1) Mark(cover, column0, column1, row);
    cover->marked = cover->marked || column0 <= column1;
  }
}

}  // namespace

HitCover MakeHitCover(const CellGrid& grid) {
  HitCover cover;
  if (grid.nx == 0 || grid.cell > kLargestCell || grid.cell < kSmallestCell) return cover;
  cover.enabled = true;
  cover.originX = grid.originX;
  cover.originY = grid.originY;
  cover.side = grid.cell / 8;
  cover.perPixel = grid.scale * 8;
  cover.columns = grid.nx * 8;
  cover.rows = grid.ny * 8;
  cover.cellsAcross = grid.nx;
  cover.masks.assign(static_cast<size_t>(grid.nx * grid.ny), 0);
  return cover;
}

void CoverNewHits(const std::vector<Hit>& hits, HitCover* cover) {
  if (!cover->enabled) return;
  const double reach = kCoverRadius + cover->side;
  const double right = cover->originX + static_cast<double>(cover->columns) * cover->side;
  const double bottom = cover->originY + static_cast<double>(cover->rows) * cover->side;
  for (; cover->seen < hits.size(); ++cover->seen) {
    const Hit& h = hits[cover->seen];
    // Hits that are not finite are never near anything; far ones cover no sub-cell here.
    if (!(h.x > cover->originX - reach && h.x < right + reach && h.y > cover->originY - reach &&
          h.y < bottom + reach))
      continue;
    MarkHit(h, cover);
  }
}

bool IsPointCovered(const HitCover& cover, const Vec2& at) {
  if (!cover.marked) return false;
  const int64_t column = SubCell(at.x, cover.originX, cover.perPixel, cover.columns);
  const int64_t row = SubCell(at.y, cover.originY, cover.perPixel, cover.rows);
  if (column < 0 || column >= cover.columns || row < 0 || row >= cover.rows) return false;
  const uint64_t bit = uint64_t(1) << (8 * (row & 7) + (column & 7));
  return (cover.masks[static_cast<size_t>((row >> 3) * cover.cellsAcross + (column >> 3))] & bit) != 0;
}

bool IsBoxCovered(const HitCover& cover, const Vec2& lo, const Vec2& hi) {
  if (!cover.marked) return false;
  const int64_t column0 = SubCell(lo.x, cover.originX, cover.perPixel, cover.columns);
  const int64_t column1 = SubCell(hi.x, cover.originX, cover.perPixel, cover.columns);
  const int64_t row0 = SubCell(lo.y, cover.originY, cover.perPixel, cover.rows);
  const int64_t row1 = SubCell(hi.y, cover.originY, cover.perPixel, cover.rows);
  if (column0 < 0 || row0 < 0 || column1 >= cover.columns || row1 >= cover.rows) return false;
  for (int64_t cy = row0 >> 3; cy <= row1 >> 3; ++cy) {
    const int64_t r0 = std::max(row0, cy * 8) - cy * 8, r1 = std::min(row1, cy * 8 + 7) - cy * 8;
    for (int64_t cx = column0 >> 3; cx <= column1 >> 3; ++cx) {
      const int64_t c0 = std::max(column0, cx * 8) - cx * 8, c1 = std::min(column1, cx * 8 + 7) - cx * 8;
      const uint64_t mask = MaskOf(c0, c1, r0, r1);
      if ((cover.masks[static_cast<size_t>(cy * cover.cellsAcross + cx)] & mask) != mask) return false;
    }
  }
  return true;
}
