// Start point and direction of a closed merge outline. Rule A starts at the lowest source
// vertex on the outline and runs the way that vertex's own ring runs; rule B (a subtract that
// does not keep its sources' orientation) starts where ring 0 is first crossed and leaves
// along the part of the outline that is not ring 0's.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shapes/merge/MergeChains.h"

// The vertices rule A chooses from: those of every finite source path with their keys. The
// first few chains to orient read them all in order; after that they are listed by key once,
// so that each later chain reads only the vertices on it.
struct MergeSourceVertices {
  struct Vertex {
    size_t path, index;
  };
  const std::vector<OpPath>* paths;
  std::vector<const std::vector<Vec2>*> ringOf;  // per path: its ring, or null
  std::vector<std::vector<MergeKey>> keys;       // per path; empty for a path that is not finite
  // Made on first need: each key's vertices in path order, then vertex order.
  mutable std::unordered_map<MergeKey, std::vector<Vertex>, MergeKeyHash> byKey;
  mutable size_t scans = 0;
};

// ringOf[p] is path p's ring, or null when it yields none.
MergeSourceVertices IndexMergeSourceVertices(const std::vector<OpPath>& paths,
                                             std::vector<const std::vector<Vec2>*> ringOf);

// What the start choice reads for one merge.
struct MergeStartSources {
  const MergeSourceVertices* vertices;
  // The merge's paths are the source paths with this one moved to the front (the exclude
  // resolution's own path); 0 keeps the given order.
  size_t frontPath;
  bool ruleBPossible;
  MergeKey firstCrossKey;
  std::unordered_set<MergeKey, MergeKeyHash> ring0Keys;  // filled only when rule B is possible
};

MergeStartSources GatherMergeStartSources(const MergeChainInput& in, const MergeSourceVertices& vertices);

// Rotates (and, where the rule says, reverses) a closed chain of 3 or more points.
void OrientMergeChain(const MergeStartSources& src, std::vector<Vec2>* chain);
