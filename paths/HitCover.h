// Where the hits already in the list make every crossing a duplicate. A crossing within 1.5 px
// of a hit that was in the list before a chunk of the search is dropped whatever the order in
// which the chunk records, so the search drops it when it finds it, and skips an edge A whose
// box is covered altogether (its crossings lie in that box).
//
// Each cell of the search's grid is split into 8 x 8 sub-cells, and a sub-cell is marked once
// it lies wholly within kCoverRadius of one hit. A point's sub-cell comes from the same
// monotone expression whether it is looked up or a box's corners are, so a point inside a box
// of marked sub-cells finds a marked sub-cell. The radius keeps 2^-10 px from 1.5 px, far more
// than the rounding of sub-cell bounds and of the duplicate rule's squared distance at the
// coordinates the grid takes (within 2^32), so every point of a marked sub-cell is a duplicate.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/EdgeCells.h"

struct HitCover {
  bool enabled = false;
  double originX = 0, originY = 0;
  double side = 0, perPixel = 0;  // sub-cell side and its inverse
  int64_t columns = 0, rows = 0;  // sub-cells across and down
  int64_t cellsAcross = 0;
  std::vector<uint64_t> masks;  // per grid cell, bit 8·row + column of each marked sub-cell
  size_t seen = 0;              // hits of the list already marked
  bool marked = false;          // some sub-cell is marked
};

// Cover over the grid's cells; left disabled where cells are too large for a sub-cell to fit in
// a hit's reach or so small that marking one hit would touch too many.
HitCover MakeHitCover(const CellGrid& grid);

// Marks the hits that joined the list since the last call.
void CoverNewHits(const std::vector<Hit>& hits, HitCover* cover);

bool IsPointCovered(const HitCover& cover, const Vec2& at);

enum class BoxCover { kNone, kSome, kAll };
// Whether the sub-cells of the box [lo, hi] are all marked (every point of it is covered), some
// of them, or none.
BoxCover CoverOfBox(const HitCover& cover, const Vec2& lo, const Vec2& hi);

// A range of an edge's parameter t.
struct Interval {
  double from, to;
};

// The parts of the edge a0 + t·c, 0 <= t <= 1, that the hits of `near` (indices into hits) may
// leave uncovered, measured point by point rather than by sub-cells; a crossing found on the
// edge outside them is a duplicate. Returns whether any part is left.
bool FindUncoveredParts(const Vec2& a0, const Vec2& c, const std::vector<Hit>& hits, const std::vector<size_t>& near,
                        std::vector<Interval>* parts);
