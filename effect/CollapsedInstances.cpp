/*
 * Turns each placement of the effect's composition through a collapsed precomposition layer into a
 * candidate map for the effect's own path points. A project walk lists the layers whose source is
 * a given composition and whose collapse flag is on. The chain builder repeats that walk once per
 * level, composing each level's layer-to-world transform, so a chain of depth L costs L walks.
 * GatherProbesAndCandidates samples probe points from the effect layer's paths, stores one
 * downsample-adjusted chain per instance, and sets probeValid only after both steps succeed.
 */
#include "effect/CollapsedInstances.h"

#include <cstddef>
#include <vector>

#include "layers/LayerPaths.h"

// A failed query skips only that composition or layer, while a failed step to the next item ends
// the walk. Matches are found by comparing the item ID of each layer's source with the target's.
void FindCollapsedInstances(AEGP_SuiteHandler& suites, AEGP_CompH target, int maxN, AEGP_LayerH* layers,
                            AEGP_CompH* comps, int* count) {
  *count = 0;
  const AEGP_CompSuite15* compSuite = suites.CompSuite15();
  const AEGP_ItemSuite14* itemSuite = suites.ItemSuite14();
  const AEGP_LayerSuite15* layerSuite = suites.LayerSuite15();

  AEGP_ItemH targetItem = nullptr;
  if (compSuite->AEGP_GetItemFromComp(target, &targetItem) != 0 || !targetItem) return;
  AEGP_ItemID targetId = 0;
  if (itemSuite->AEGP_GetItemID(targetItem, &targetId) != 0) return;
  AEGP_ProjectH project = nullptr;
  if (suites.ProjSuite9()->AEGP_GetProjectByIndex(0, &project) != 0 || !project) return;
  AEGP_ItemH item = nullptr;
  if (itemSuite->AEGP_GetFirstProjItem(project, &item) != 0) item = nullptr;
  if (!item) return;

  int examined = 0;
  // examined grows once per step, so at most kMaxProjectItemsWalked items are looked at and a
  // larger project is searched only in part.
  while (*count < maxN && examined < kMaxProjectItemsWalked) {
    AEGP_ItemType type = 0;
    AEGP_CompH comp = nullptr;
    if (itemSuite->AEGP_GetItemType(item, &type) == 0 && type == AEGP_ItemType_COMP &&
        compSuite->AEGP_GetCompFromItem(item, &comp) == 0 && comp) {
      A_long numLayers = 0;
      if (layerSuite->AEGP_GetCompNumLayers(comp, &numLayers) != 0) numLayers = 0;
      for (A_long j = 0; j < numLayers && *count < maxN; ++j) {
        AEGP_LayerH layer = nullptr;
        if (layerSuite->AEGP_GetCompLayerByIndex(comp, j, &layer) != 0 || !layer) continue;
        AEGP_ItemH source = nullptr;
        if (layerSuite->AEGP_GetLayerSourceItem(layer, &source) != 0 || !source) continue;
        AEGP_ItemID sourceId = 0;
        if (itemSuite->AEGP_GetItemID(source, &sourceId) != 0 || sourceId != targetId) continue;
        AEGP_LayerFlags flags = 0;
        if (layerSuite->AEGP_GetLayerFlags(layer, &flags) != 0) flags = 0;
        if (flags & AEGP_LayerFlag_COLLAPSE) {
          layers[*count] = layer;
          comps[*count] = comp;
          ++*count;
        }
      }
    }
    AEGP_ItemH next = nullptr;
    if (itemSuite->AEGP_GetNextProjItem(project, item, &next) != 0) return;
    ++examined;
    if (!next) return;
    item = next;
  }
}

// out starts as the identity. A null layer or a failure on the first transform therefore yields
// the identity, and a later failure yields the levels composed so far.
Affine2 CollapseChainFromInstance(AEGP_SuiteHandler& suites, AEGP_LayerH layer, AEGP_CompH comp,
                                  const A_Time& time) {
  Affine2 out = kAffine2Identity;
  if (!layer) return out;
  const AEGP_LayerSuite15* layerSuite = suites.LayerSuite15();
  A_Time t = time;
  for (int level = 0; level < kMaxCollapseLevels; ++level) {
    // The containing composition's time is the next level's layer time.
    A_Time tc = t;
    // Where the conversion fails, the layer's own time is used unchanged.
    if (layerSuite->AEGP_ConvertLayerToCompTime(layer, &t, &tc) != 0) tc = t;
    A_Matrix4 m{};
    if (layerSuite->AEGP_GetLayerToWorldXform(layer, &tc, &m) != 0) return out;
    out = Affine2Compose(out, Affine2FromMatrix4(m));
    t = tc;

    AEGP_LayerH nextLayer = nullptr;
    AEGP_CompH nextComp = nullptr;
    int found = 0;
    // Only the first instance of the holding composition is followed. When there is none, the
    // chain ends with this level already composed.
    FindCollapsedInstances(suites, comp, 1, &nextLayer, &nextComp, &found);
    if (found <= 0) return out;
    layer = nextLayer;
    comp = nextComp;
  }
  return out;
}

bool TakeProbePoints(const std::vector<FetchedPath>& paths, PreRenderHits* block) {
  size_t pointCount = 0;
  for (const FetchedPath& path : paths)
    for (const FlatSegment& segment : path.segments) pointCount += segment.points.size();
  if (pointCount < kMinProbes) return false;
  // Spread the probes over all points: every step-th one, in path, segment and point order.
  const size_t step = pointCount / kMaxProbes + 1;
  size_t r = 0;
  for (const FetchedPath& path : paths) {
    for (const FlatSegment& segment : path.segments) {
      for (const Vec2& p : segment.points) {
        if (r % step == 0) {
          block->probeX[block->probeCount] = p.x;
          block->probeY[block->probeCount] = p.y;
          // The running count in block is checked against the cap after each write.
          if (++block->probeCount == kMaxProbes) return true;
        }
        ++r;
      }
    }
  }
  return block->probeCount >= kMinProbes;
}

void GatherProbesAndCandidates(PF_InData* in_data, PreRenderHits* block) {
  if (!S_aegp_registered.load() || in_data->appl_id == kPremiereApplId) return;
  AEGP_SuiteHandler suites(in_data->pica_basicP);
  const AEGP_PFInterfaceSuite1* pfInterface = suites.PFInterfaceSuite1();
  const AEGP_LayerSuite15* layerSuite = suites.LayerSuite15();

  AEGP_LayerH effectLayer = nullptr;
  if (pfInterface->AEGP_GetEffectLayer(in_data->effect_ref, &effectLayer) != 0 || !effectLayer) return;
  AEGP_CompH effectComp = nullptr;
  if (layerSuite->AEGP_GetLayerParentComp(effectLayer, &effectComp) != 0 || !effectComp) return;
  // Only an input in composition space can be shown transformed by a collapsed instance.
  if (!IsInputInCompSpace(suites, effectLayer)) return;

  AEGP_LayerH layers[kMaxCandidates] = {};
  AEGP_CompH comps[kMaxCandidates] = {};
  int n = 0;
  FindCollapsedInstances(suites, effectComp, kMaxCandidates, layers, comps, &n);
  if (n <= 0) return;

  A_Time compTime{0, 1};
  if (pfInterface->AEGP_ConvertEffectToCompTime(in_data->effect_ref, in_data->current_time, in_data->time_scale,
                                                &compTime) != 0)
    return;
  A_Time layerTime{0, 1};
  if (layerSuite->AEGP_ConvertCompToLayerTime(effectLayer, &compTime, &layerTime) != 0) return;
  A_Matrix4 m{};
  // The effect layer's layer-to-world transform at composition time is the map handed to
  // AddAllLayerPaths for the probe points.
  if (layerSuite->AEGP_GetLayerToWorldXform(effectLayer, &compTime, &m) != 0) return;

  const double dsx = DownsampleFactor(in_data->downsample_x);
  const double dsy = DownsampleFactor(in_data->downsample_y);
  std::vector<FetchedPath> paths;
  AddAllLayerPaths(suites, S_aegp_plugin_id, effectLayer, layerTime, Affine2FromMatrix4(m), dsx, dsy, &paths);
  if (paths.empty() || !TakeProbePoints(paths, block)) return;

  // Each chain is rescaled by the downsample factors. The translation scales by dsx and dsy, the
  // off-diagonal terms scale by their ratio, and the diagonal terms stay, so with equal factors
  // only the translation changes.
  for (int k = 0; k < n; ++k) {
    // The effect layer's composition time is the instance layer's own layer time.
    const Affine2 c = CollapseChainFromInstance(suites, layers[k], comps[k], compTime);
    // Carried into downsampled pixels on both sides of the map.
    block->candidates[block->candidateCount++] =
        Affine2{c.a, c.b * dsy / dsx, c.c * dsx / dsy, c.d, c.tx * dsx, c.ty * dsy};
  }
  block->probeValid = 1;
}
