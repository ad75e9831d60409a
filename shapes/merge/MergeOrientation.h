// Start point and direction of a closed merge outline. Rule A starts at the lowest source
// vertex on the outline and runs the way that vertex's own ring runs; rule B (a subtract that
// does not keep its sources' orientation) starts where ring 0 is first crossed and leaves
// along the part of the outline that is not ring 0's.
#pragma once

#include <unordered_set>
#include <vector>

#include "shapes/merge/MergeChains.h"

// What the start choice reads, gathered once per merge.
struct MergeStartSources {
  const MergeChainInput* in;
  std::vector<std::vector<MergeKey>> vertexKeys;  // per input path; empty for a path that is not finite
  std::vector<int64_t> ringOfPath;                // per input path: its ring, or −1
  bool ruleBPossible;
  MergeKey firstCrossKey;
  std::unordered_set<MergeKey, MergeKeyHash> ring0Keys;  // filled only when rule B is possible
};

MergeStartSources GatherMergeStartSources(const MergeChainInput& in);

// Rotates (and, where the rule says, reverses) a closed chain of 3 or more points.
void OrientMergeChain(const MergeStartSources& src, std::vector<Vec2>* chain);
