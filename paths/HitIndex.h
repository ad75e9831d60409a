// The 1.5 px duplicate rule of the crossing search, kept fast for long hit lists.
//
// A crossing is dropped when any hit already in the output list lies closer than 1.5 px,
// measured as (h.x - p.x)^2 + (h.y - p.y)^2 < 2.25. Short lists are scanned from first to
// last. Once the list is long, its hits are bucketed in square cells of 2 px: cell indices
// come from multiplying by 0.5, which is exact, so two points whose cells differ by two or
// more differ by more than 2 px on that axis, and the same squared distance, computed the
// same way, cannot fall under 2.25. Only the 3 x 3 cells around a crossing need looking at,
// and the answer is the one the full scan gives. Hits with a coordinate that is not finite
// are never within 1.5 px of anything under that expression, so they stay out of the cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "paths/PathRecords.h"

struct HitCellHash {
  size_t operator()(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17); }
};

// Records crossings into a caller's list. The list may hold hits from before; the index
// catches up with whatever the list holds whenever it is asked.
struct HitIndex {
  std::vector<Hit>* hits = nullptr;
  size_t indexed = 0;                                        // hits[0, indexed) are in the cells
  std::unordered_map<uint64_t, size_t, HitCellHash> newest;  // cell -> its newest hit + 1
  std::vector<size_t> older;                                 // hit -> previous hit of its cell + 1, 0 ends
};

HitIndex MakeHitIndex(std::vector<Hit>* hits);

// Appends {x, y, angleA, angleB} unless a hit of the list lies within 1.5 px of (x, y).
void RecordCrossing(HitIndex* index, double x, double y, double angleA, double angleB);
