// The arcs of one ring: the runs of ring points between consecutive kept crossings, each
// kept when its test point lies where the boolean keeps boundary.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/PathRecords.h"
#include "shapes/merge/MergeCrossings.h"
#include "shapes/merge/MergeRings.h"

using MergeArc = std::vector<Vec2>;

// The arcs of a ring cut at its kept crossings (sorted, deduplicated), in crossing order: from
// each crossing to the next, the last one wrapping to the first; with one crossing, once round.
std::vector<MergeArc> CutRingArcs(const std::vector<Vec2>& ring, const std::vector<MergeCross>& kept);

// The point an arc is tested at: the midpoint of a 2-point arc, else its middle point.
Vec2 MergeArcTestPoint(const MergeArc& arc);

// Appends the arcs of ring r that the keep test of `mode` keeps.
void KeepRingArcs(const MergeRingSet& rings, uint64_t r, const std::vector<MergeCross>& kept, int32_t mode,
                  std::vector<MergeArc>* keptArcs);
