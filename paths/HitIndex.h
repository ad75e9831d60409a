// The 1.5 px duplicate rule of the crossing search, kept fast for long hit lists.
//
// A crossing is dropped when any hit already in the output list lies closer than 1.5 px,
// measured as (h.x - p.x)^2 + (h.y - p.y)^2 < 2.25. Short lists are scanned from first to
// last. Once the list is long, its hits are bucketed in square cells of 4 px: cell indices
// come from multiplying by 0.25, which is exact, and are clamped far out, where hits then
// share the outermost cells (which costs comparisons but never changes an answer). A hit
// whose squared distance computes below 2.25 differs from p by less than 1.5 (1 + 2^-52) on
// each axis, so it lies in a cell that [p - 1.625, p + 1.625] touches on both axes: at most
// two cells per axis, as the window is narrower than a cell, and the rounding of the window's
// ends (below 2^-19 px before the clamp) never moves them past such a hit. The answer is the
// one the full scan gives. Hits with a coordinate that is not finite are never within 1.5 px
// of anything under that expression, so they stay out of the cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "paths/PathRecords.h"

inline constexpr double kDuplicateDistSq = 2.25;  // 1.5 px, squared
inline constexpr double kHitWindow = 1.625;       // 1.5 px and room for rounding

inline bool IsNearPoint(double hx, double hy, double x, double y) {
  const double dx = hx - x;
  const double dy = hy - y;
  return dx * dx + dy * dy < kDuplicateDistSq;
}

// Records crossings into a caller's list. The list may hold hits from before; the index
// catches up with whatever the list holds whenever it is asked.
struct HitIndex {
  std::vector<Hit>* hits = nullptr;
  size_t indexed = 0;            // hits[0, indexed) are in the cells
  std::vector<uint64_t> keys;    // open addressing by cell key; slots whose head is 0 are free
  std::vector<size_t> heads;     // per slot, the newest hit of its cell + 1
  size_t used = 0;               // occupied slots
  int shift = 64;                // 64 - log2 of the slot count
  std::vector<size_t> older;     // hit -> previous hit of its cell + 1, 0 ends
};

HitIndex MakeHitIndex(std::vector<Hit>* hits);

// Replaces near with the indices of the hits of the list that may lie within 1.5 px of the box
// [lo, hi], and perhaps others: all of them while the list is short or the box not finite.
void CollectHitsNear(HitIndex* index, const Vec2& lo, const Vec2& hi, std::vector<size_t>* near);

// Whether a hit of the list lies within 1.5 px of (x, y).
bool IsDuplicateCrossing(HitIndex* index, double x, double y);

// Appends {x, y, angleA, angleB} unless a hit of the list lies within 1.5 px of (x, y).
void RecordCrossing(HitIndex* index, double x, double y, double angleA, double angleB);
