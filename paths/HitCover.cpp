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

// Sub-cell of v on one axis, -1 or count when v lies outside (or is not a number).
int64_t SubCell(double v, double origin, double perPixel, int64_t count) {
  const double at = (v - origin) * perPixel;
  if (!(at >= 0)) return -1;
  return at < static_cast<double>(count) ? static_cast<int64_t>(at) : count;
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

BoxCover CoverOfBox(const HitCover& cover, const Vec2& lo, const Vec2& hi) {
  if (!cover.marked) return BoxCover::kNone;
  const int64_t column0 = SubCell(lo.x, cover.originX, cover.perPixel, cover.columns);
  const int64_t column1 = SubCell(hi.x, cover.originX, cover.perPixel, cover.columns);
  const int64_t row0 = SubCell(lo.y, cover.originY, cover.perPixel, cover.rows);
  const int64_t row1 = SubCell(hi.y, cover.originY, cover.perPixel, cover.rows);
  if (column0 < 0 || row0 < 0 || column1 >= cover.columns || row1 >= cover.rows) return BoxCover::kNone;
  // Most boxes lie in one cell whose sub-cells are all marked or none.
  if (column0 >> 3 == column1 >> 3 && row0 >> 3 == row1 >> 3) {
    const uint64_t cell = cover.masks[static_cast<size_t>((row0 >> 3) * cover.cellsAcross + (column0 >> 3))];
    if (cell == 0) return BoxCover::kNone;
    if (cell == ~uint64_t(0)) return BoxCover::kAll;
  }
  uint64_t any = 0;
  for (int64_t cy = row0 >> 3; cy <= row1 >> 3; ++cy) {
    for (int64_t cx = column0 >> 3; cx <= column1 >> 3; ++cx) any |= cover.masks[static_cast<size_t>(cy * cover.cellsAcross + cx)];
  }
  if (any == 0) return BoxCover::kNone;
  bool all = true, some = false;
  for (int64_t cy = row0 >> 3; cy <= row1 >> 3; ++cy) {
    const int64_t r0 = std::max(row0, cy * 8) - cy * 8, r1 = std::min(row1, cy * 8 + 7) - cy * 8;
    for (int64_t cx = column0 >> 3; cx <= column1 >> 3; ++cx) {
      const int64_t c0 = std::max(column0, cx * 8) - cx * 8, c1 = std::min(column1, cx * 8 + 7) - cx * 8;
      const uint64_t mask = MaskOf(c0, c1, r0, r1);
      const uint64_t marked = cover.masks[static_cast<size_t>(cy * cover.cellsAcross + cx)] & mask;
      all = all && marked == mask;
      some = some || marked != 0;
    }
  }
  return all ? BoxCover::kAll : some ? BoxCover::kSome : BoxCover::kNone;
}

bool FindUncoveredParts(const Vec2& a0, const Vec2& c, const std::vector<Hit>& hits, const std::vector<size_t>& near,
                        std::vector<Interval>* parts) {
  // Chords of a radius 2^-10 px short of kCoverRadius: their rounding (below 2^-19 px within
  // 2^32, where a hit near the edge and its start differ exactly or nearly so) moves their
  // ends by far less than the 0.0015 px by which the chords of kCoverRadius are longer.
  constexpr double r = kCoverRadius - 1.0 / 1024;
  const double lengthSq = c.x * c.x + c.y * c.y;
  std::vector<Interval>& covered = *parts;
  covered.clear();
  for (const size_t k : near) {
    const Hit& h = hits[k];
    const Vec2 d{a0.x - h.x, a0.y - h.y};
    if (!(std::isfinite(d.x) && std::isfinite(d.y))) continue;
    if (lengthSq == 0) {
      if (d.x * d.x + d.y * d.y < r * r) covered.push_back(Interval{0, 1});
      continue;
    }
    const double across = c.x * d.y - c.y * d.x;
    const double room = r * r - across * across / lengthSq;  // squared half chord
    if (!(room > 0)) continue;
    const double middle = -(c.x * d.x + c.y * d.y) / lengthSq, half = std::sqrt(room / lengthSq);
    if (middle + half >= 0 && middle - half <= 1) covered.push_back(Interval{middle - half, middle + half});
  }
  std::sort(covered.begin(), covered.end(), [](const Interval& l, const Interval& r) { return l.from < r.from; });
  // What the chords leave of [0, 1], closed at both ends so that nothing uncovered is left out.
  std::vector<Interval> gaps;
  double reached = 0;
  for (const Interval& chord : covered) {
    if (chord.from > reached) gaps.push_back(Interval{reached, std::min(chord.from, 1.0)});
    reached = std::max(reached, chord.to);
    if (reached >= 1) break;
  }
  if (reached < 1) gaps.push_back(Interval{reached, 1});
  *parts = std::move(gaps);
  return !parts->empty();
}
