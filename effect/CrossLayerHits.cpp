/*
 * Finds crossings between paths taken from the layers named by the effect's layer parameters, in
 * the effect input's downsampled pixels. ComputeCrossLayerHits reads the named layers into slots
 * and drops slots that repeat an earlier layer. It gives each remaining slot a map into the
 * effect's input and its layer time, then intersects either every path of those layers or only the
 * paths each slot's popups pick. anyLayer is set once any slot names a layer, so a later failure
 * leaves it true.
 */
#include "effect/CrossLayerHits.h"

#include <cstddef>

#include "effect/Vantrel.h"
#include "sdk/HostGuards.h"
#include "paths/Intersections.h"
#include "layers/LayerPaths.h"

namespace {

// One "Paths Layer" group.
struct LayerSlot {
  // Null marks an empty slot; later steps clear it to drop the slot.
  AEGP_LayerH layer = nullptr;
  // Set by DropRepeatedLayers; 0 when the ID could not be read.
  AEGP_LayerIDVal id = 0;
  // Maps layer space into the effect's input; set in ComputeCrossLayerHits.
  Affine2 toTarget = kAffine2Identity;
  // The layer's own time for the sample, converted from the composition time.
  A_Time layerTime{0, 1};
};

using LayerSlots = LayerSlot[kPathsLayerCount];

// Fills the slots from the five "Layer" parameters at the sample's effect time. Without the
// effect's own reference no parameter is read.
void ReadSlotLayers(AEGP_SuiteHandler& suites, const PF_InData* in_data, AEGP_CompH comp, int time,
                    LayerSlots& slots) {
  // The suite that disposes the effect reference is in hand before the reference is obtained.
  const AEGP_EffectSuite4* effects = suites.EffectSuite4();
  AEGP_EffectRefH effect = nullptr;
  if (suites.PFInterfaceSuite1()->AEGP_GetNewEffectForEffect(S_aegp_plugin_id, in_data->effect_ref, &effect) !=
          PF_Err_NONE ||
      !effect)
    return;
  // Disposes the effect reference on every return below, as the stream and value guards do for
  // theirs.
  const EffectRefGuard effectGuard(effects, effect);
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();

  const A_Time effectTime{time, in_data->time_scale};
  for (int i = 0; i < kPathsLayerCount; ++i) {
    AEGP_StreamRefH stream = nullptr;
    if (streams->AEGP_GetNewEffectStreamByIndex(S_aegp_plugin_id, effect, PathsLayerParam(i), &stream) !=
            PF_Err_NONE ||
        !stream)
      continue;
    const ShapeStreamGuard streamGuard(streams, stream);

    AEGP_StreamValue2 value{};
    // The parameter is read at the sample's time, given by time, not at in_data->current_time.
    if (streams->AEGP_GetNewStreamValue(S_aegp_plugin_id, stream, AEGP_LTimeMode_LayerTime, &effectTime, false,
                                        &value) != PF_Err_NONE)
      continue;
    const ShapeValueGuard valueGuard(streams, &value);
    // A zero ID leaves the slot at its defaults.
    if (value.val.layer_id != 0) {
      // A layer that this composition does not hold leaves the slot empty.
      AEGP_LayerH layer = nullptr;
      suites.LayerSuite15()->AEGP_GetLayerFromLayerID(comp, value.val.layer_id, &layer);
      slots[i].layer = layer;
    }
  }
}

// A layer named by an earlier group is used once, with the earlier group's picks.
void DropRepeatedLayers(AEGP_SuiteHandler& suites, LayerSlots& slots) {
  for (int i = 0; i < kPathsLayerCount; ++i) {
    if (!slots[i].layer) continue;
    AEGP_LayerIDVal id = 0;
    // An unreadable ID counts as 0. Each slot is compared only with earlier slots that still hold
    // a layer, so the first slot naming a layer keeps it.
    if (suites.LayerSuite15()->AEGP_GetLayerID(slots[i].layer, &id) != PF_Err_NONE) id = 0;
    slots[i].id = id;
    for (int k = 0; k < i; ++k) {
      if (slots[k].layer && slots[k].id == id) {
        slots[i].layer = nullptr;
        break;
      }
    }
  }
}

// The map from composition space into the effect's input.
Affine2 InverseOfEffectLayer(AEGP_SuiteHandler& suites, AEGP_LayerH effectLayer, const A_Matrix4& world) {
  // When the input is in composition space no inverse is needed; otherwise the effect layer's
  // world transform is inverted.
  return IsInputInCompSpace(suites, effectLayer) ? kAffine2Identity : Affine2Invert(Affine2FromMatrix4(world));
}

// The layer's path-list entry a popup value picks; -1 for "None" (and anything below it).
int PickedEntry(int popupValue) { return popupValue > kPathChoiceNone ? popupValue - kPathChoiceNone - 1 : -1; }

void AddPickedPath(AEGP_SuiteHandler& suites, const LayerSlot& slot, int maskCount, int entry, double sx, double sy,
                   std::vector<FetchedPath>* shapeCache, bool* shapeCacheFilled, std::vector<FetchedPath>* paths) {
  FetchedPath path;
  // The path is kept only when the fetch succeeds. The shared shape cache lets a second pick reuse
  // the first pick's evaluation.
  if (FetchPathByIndex(suites, S_aegp_plugin_id, slot.layer, maskCount, entry, slot.layerTime, slot.toTarget, sx, sy, shapeCache,
                       shapeCacheFilled, &path.segments, &path.open))
    paths->push_back(std::move(path));
}

void FindPickedHits(AEGP_SuiteHandler& suites, const LayerSlots& slots, const int* pathA, const int* pathB,
                    bool includeSelf, double sx, double sy, std::vector<Hit>* hits) {
  std::vector<FetchedPath> paths;
  for (int i = 0; i < kPathsLayerCount; ++i) {
    const LayerSlot& slot = slots[i];
    if (!slot.layer) continue;
    const int a = PickedEntry(pathA[i]);
    const int b = PickedEntry(pathB[i]);
    // A slot whose popups both pick None adds nothing.
    if (a < 0 && b < 0) continue;

    A_long maskCount = 0;
    if (suites.LayerMaskSuite7()->AEGP_GetLayerNumMasks(slot.layer, &maskCount) != PF_Err_NONE || maskCount < 0)
      maskCount = 0;
    // Both picks of a slot share one evaluation of the layer's Contents.
    std::vector<FetchedPath> shapeCache;
    bool shapeCacheFilled = false;
    if (a >= 0) AddPickedPath(suites, slot, maskCount, a, sx, sy, &shapeCache, &shapeCacheFilled, &paths);
    // The second pick is skipped when it names the same entry, so one path is never added twice.
    if (b >= 0 && b != a) AddPickedPath(suites, slot, maskCount, b, sx, sy, &shapeCache, &shapeCacheFilled, &paths);
  }

  // A single picked path is always searched for its own crossings.
  if (paths.size() == 1)
    FindSelfIntersections(paths[0].segments, paths[0].open, hits);
  else if (paths.size() >= 2)
    FindAllIntersections(paths, includeSelf, hits);
}

}  // namespace

void ComputeCrossLayerHits(const PF_InData* in_data, const int* pathA, const int* pathB, bool useAllPaths,
                           bool includeSelf, int time, std::vector<Hit>* hits, bool* anyLayer) {
  *anyLayer = false;
  if (!S_aegp_registered.load() || in_data->appl_id == kPremiereApplId) return;

  AEGP_SuiteHandler suites(in_data->pica_basicP);
  AEGP_LayerH effectLayer = nullptr;
  if (suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &effectLayer) != PF_Err_NONE ||
      !effectLayer)
    return;
  const AEGP_LayerSuite15* layers = suites.LayerSuite15();
  AEGP_CompH comp = nullptr;
  if (layers->AEGP_GetLayerParentComp(effectLayer, &comp) != PF_Err_NONE || !comp) return;
  A_Time compTime{0, 1};
  if (suites.PFInterfaceSuite1()->AEGP_ConvertEffectToCompTime(in_data->effect_ref, time, in_data->time_scale,
                                                                &compTime) != PF_Err_NONE)
    return;

  LayerSlots slots;
  ReadSlotLayers(suites, in_data, comp, time, slots);
  bool named = false;
  for (const LayerSlot& slot : slots) named = named || slot.layer;
  // With no layer named, anyLayer stays false and hits is untouched.
  if (!named) return;
  *anyLayer = true;

  DropRepeatedLayers(suites, slots);

  A_Matrix4 world{};
  // A failure here returns with anyLayer already true and no hits added.
  if (layers->AEGP_GetLayerToWorldXform(effectLayer, &compTime, &world) != PF_Err_NONE) return;
  const Affine2 inverse = InverseOfEffectLayer(suites, effectLayer, world);

  for (LayerSlot& slot : slots) {
    if (!slot.layer) continue;
    A_Matrix4 layerWorld{};
    if (layers->AEGP_GetLayerToWorldXform(slot.layer, &compTime, &layerWorld) != PF_Err_NONE ||
        layers->AEGP_ConvertCompToLayerTime(slot.layer, &compTime, &slot.layerTime) != PF_Err_NONE) {
      // A layer whose transform or time cannot be read is dropped from both the all-paths and the
      // picked searches.
      slot.layer = nullptr;
      continue;
    }
    // Combines the layer's world transform with the inverse, giving the map from layer space into
    // the effect's input.
    slot.toTarget = Affine2Compose(Affine2FromMatrix4(layerWorld), inverse);
  }

  const double sx = DownsampleFactor(in_data->downsample_x);
  const double sy = DownsampleFactor(in_data->downsample_y);

  if (useAllPaths) {
    std::vector<FetchedPath> paths;
    for (const LayerSlot& slot : slots)
      if (slot.layer) AddAllLayerPaths(suites, S_aegp_plugin_id, slot.layer, slot.layerTime, slot.toTarget, sx, sy, &paths);
    // Every path of every remaining slot is searched, whatever the popups pick; with no paths this
    // still runs on an empty list.
    FindAllIntersections(paths, includeSelf, hits);
  } else {
    FindPickedHits(suites, slots, pathA, pathB, includeSelf, sx, sy, hits);
  }
}
