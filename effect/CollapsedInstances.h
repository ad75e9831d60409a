// Placement candidates for an effect whose composition reaches the viewer through collapsed
// precomposition layers: probe points from the effect layer's own paths and one transform
// per collapsed instance. Everything here runs with S_aegp_mutex held by the caller, and a
// missing suite throws the int 516 to it.
#pragma once

#include <vector>

#include "effect/Vantrel.h"

// Project items examined by one walk, and the levels one chain follows.
inline constexpr int kMaxProjectItemsWalked = 4096;
inline constexpr int kMaxCollapseLevels = 8;
// Fewer probe points than this cannot tell candidates apart.
inline constexpr int kMinProbes = 8;

// Fills the probe and candidate fields of block; leaves probeValid 0 when there is nothing
// to place.
void GatherProbesAndCandidates(PF_InData* in_data, PreRenderHits* block);

// Writes probe points into block: every step-th point of the paths (step = P / 96 + 1 for P
// points in all), at most 96. False when the paths hold fewer than 8 points, which takes none.
bool TakeProbePoints(const std::vector<FetchedPath>& paths, PreRenderHits* block);

// Lists, in project order and within a composition in layer order, up to maxN layers whose
// source is target and whose collapse-transformations switch is on, each with the
// composition holding it. layers and comps have room for maxN entries.
void FindCollapsedInstances(AEGP_SuiteHandler& suites, AEGP_CompH target, int maxN, AEGP_LayerH* layers,
                            AEGP_CompH* comps, int* count);

// The transforms from layer (in comp, at its own layer time) up through at most 8 collapsed
// levels, the first instance found at each level, composed into one map.
Affine2 CollapseChainFromInstance(AEGP_SuiteHandler& suites, AEGP_LayerH layer, AEGP_CompH comp,
                                  const A_Time& time);
