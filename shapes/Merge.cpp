// Merge Paths. Compound and exclude only mark the paths; union, subtract and intersect
// replace them by the outline of the boolean, worked out on 2 px rings:
//   rings      each path's dense polyline, shifted a little per ring (merge/MergeRings)
//   crossings  every crossing of two rings, found bucket by bucket and snapped onto ring
//              points within 0.3 px (merge/MergeCrossings)
//   arcs       each ring cut at its sorted, thinned crossings; an arc stays when a winding
//              test at its middle says it bounds the result (merge/MergeArcs, merge/MergeKeep)
//   chains     the kept arcs joined end to end into outlines with their start point and
//              direction (merge/MergeChains, merge/MergeOrientation)
// A ring that nothing crosses is kept or dropped whole, and then comes back as its path.
#include <algorithm>
#include <vector>

#include "shapes/Merge.h"
#include "shapes/WorkBudget.h"
#include "shapes/merge/MergeArcs.h"
#include "shapes/merge/MergeChains.h"
#include "shapes/merge/MergeConstants.h"
#include "shapes/merge/MergeCrossings.h"
#include "shapes/merge/MergeKeep.h"
#include "shapes/merge/MergeRings.h"

void ApplyMergeOp(std::vector<OpPath>* paths, int32_t mode, bool keepSourceOrientation) {
  // Flags and dispatch.
  for (OpPath& p : *paths) p.compoundMember = 1;
  if (mode == kMergeExclude) {
    for (OpPath& p : *paths) p.excludePending = 1;
    return;
  }
  if (mode < kMergeUnion || paths->size() < 2) return;

  const MergeRingSet rings = BuildMergeRings(*paths);
  if (rings.points.size() < 2) return;

  std::vector<std::vector<MergeCross>> crossings = FindMergeCrossings(rings);

  std::vector<OpPath> output;
  std::vector<MergeArc> keptArcs;
  for (uint64_t r = 0; r < rings.points.size(); ++r) {
    std::vector<MergeCross>& list = crossings[r];
    if (list.empty()) {
      const Vec2& p0 = rings.points[r][0];
      if (!MergeKeepArcBoxed(rings, r, p0.x, p0.y, mode)) continue;
      const OpPath& given = (*paths)[rings.source[r]];
      CheckShapeVertexBudget(output, given.vertices.size());
      output.push_back(given);
      output.back().closed = 1;
      continue;
    }
    std::sort(list.begin(), list.end(), MergeCrossLess);
    KeepRingArcs(rings, r, DedupeMergeCrossings(list), mode, &keptArcs);
  }

  MergeChainInput chainInput{paths, &rings, mode, keepSourceOrientation, !crossings[0].empty(), Vec2{0.0, 0.0}};
  if (chainInput.hasFirstCross) chainInput.firstCross = Vec2{crossings[0][0].x, crossings[0][0].y};
  ChainMergeArcs(keptArcs, chainInput, &output);

  for (OpPath& p : output) p.compoundMember = 1;
  *paths = std::move(output);
}
