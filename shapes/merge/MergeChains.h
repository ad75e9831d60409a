// Chaining of the kept arcs into output paths: arcs whose ends match on a 1/64 px grid are
// joined end to end; chains that come back to their start are closed and get their start
// point and direction, the others come out open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "paths/PathRecords.h"
#include "shapes/OpPath.h"
#include "shapes/merge/MergeArcs.h"
#include "shapes/merge/MergeRings.h"

struct MergeKey {
  int64_t x, y;
};

inline bool operator==(const MergeKey& a, const MergeKey& b) { return a.x == b.x && a.y == b.y; }

struct MergeKeyHash {
  size_t operator()(const MergeKey& k) const {
    return static_cast<size_t>(static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.y));
  }
};

// The grid cell of a point: (floor(64·x + 0.5), floor(64·y + 0.5)). Values beyond the 64-bit
// range saturate and a coordinate that is not a number takes the lowest key.
MergeKey MergeGridKey(double x, double y);
inline MergeKey MergeGridKey(const Vec2& p) { return MergeGridKey(p.x, p.y); }

// What the chains are built from besides the kept arcs.
struct MergeChainInput {
  const std::vector<OpPath>* inputs;  // the merged paths as they were given
  const MergeRingSet* rings;
  int32_t mode;
  bool keepSourceOrientation;
  bool hasFirstCross;  // ring 0 has a crossing
  Vec2 firstCross;     // ring 0's crossing of smallest param
};

// Appends the chains' output paths to out, in the order in which the chains were started.
// Throws std::length_error before an output would exceed the shape vertex budget.
void ChainMergeArcs(const std::vector<MergeArc>& arcs, const MergeChainInput& in, std::vector<OpPath>* out);

struct MergeStartSources;

// The same with the start choice's sources gathered by the caller.
void ChainMergeArcs(const std::vector<MergeArc>& arcs, const MergeStartSources& starts, std::vector<OpPath>* out);
