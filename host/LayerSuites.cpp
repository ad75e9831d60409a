// The layer side of the AEGP interface: "AEGP PF Interface Suite" 1, "AEGP Layer Suite" 15,
// "AEGP Effect Suite" 4 and "AEGP Layer Mask Suite" 7, over the project model.
//
// Handles: AEGP_LayerH, AEGP_CompH and AEGP_ItemH are the addresses of the model's records
// and are not owned by the plug-in. Effect and mask references are fresh records per call
// (Streams.h), so the ledger can tell every reference apart and catch a double dispose.
//
// Time: a layer's time is composition time minus its start offset; the effect's own time is
// its layer's time. Offsets are seconds and become ticks of the caller's time scale, rounded.
#include <cmath>
#include <cstdint>
#include <limits>

#include "ModelHandles.h"
#include "Streams.h"

namespace sim {

namespace {

// value + offsetSeconds in ticks of scale; false when the result leaves the 32-bit range.
bool ShiftTime(A_long value, A_u_long scale, double offsetSeconds, A_Time* out) {
  // A zero scale or a non-finite offset cannot be converted and fails.
  if (scale == 0 || !std::isfinite(offsetSeconds)) return false;
  // The offset is rounded to whole ticks before adding. For example, value 48 at scale 24 with an
  // offset of 1.5 s gives 48 + 36 = 84.
  const double shifted = static_cast<double>(value) + std::round(offsetSeconds * static_cast<double>(scale));
  // Written as a negated range test, so any value outside the signed 32-bit range fails.
  if (!(shifted >= std::numeric_limits<A_long>::min() && shifted <= std::numeric_limits<A_long>::max()))
    return false;
  *out = A_Time{static_cast<A_long>(shifted), scale};
  return true;
}

// --- "AEGP PF Interface Suite" 1 --------------------------------------------------------------

A_Err GetEffectLayer(PF_ProgPtr effect_ref, AEGP_LayerH* layer) {
  SIM_CALL("AEGP_GetEffectLayer");
  if (!effect_ref || !layer) return kSimCallFailed;
  *layer = HandleOf(EffectOf(effect_ref)->layer);
  return 0;
}

A_Err GetNewEffectForEffect(AEGP_PluginID, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect) {
  SIM_CALL("AEGP_GetNewEffectForEffect");
  if (!effect_ref || !effect) return kSimCallFailed;
  // Each call makes a new reference, so two calls on the same effect yield two references to
  // dispose.
  auto* ref = new EffectRef{EffectOf(effect_ref)};
  *effect = ToHandle(ref);
  // Recorded so that DisposeEffect can prove the reference was given out and not yet disposed.
  SimHost::Current().ledger().Give(HandleKind::Effect, ref, "effect reference");
  return 0;
}

A_Err ConvertEffectToCompTime(PF_ProgPtr effect_ref, A_long what_time, A_u_long time_scale, A_Time* comp_time) {
  SIM_CALL("AEGP_ConvertEffectToCompTime");
  if (!effect_ref || !comp_time) return kSimCallFailed;
  const Layer* layer = EffectOf(effect_ref)->layer;
  // An effect without a layer has no offset, so its time passes through unchanged. Otherwise,
  // layer time plus the start offset gives composition time. For example, 24 ticks at scale 24
  // with a 2 s offset gives 72.
  const double offset = layer ? layer->startOffset : 0.0;
  return ShiftTime(what_time, time_scale, offset, comp_time) ? 0 : kSimCallFailed;
}

// --- "AEGP Layer Suite" 15 --------------------------------------------------------------------

A_Err GetCompNumLayers(AEGP_CompH comp, A_long* num_layers) {
  SIM_CALL("AEGP_GetCompNumLayers");
  if (!comp || !num_layers) return kSimCallFailed;
  *num_layers = static_cast<A_long>(CompOf(comp)->layers.size());
  return 0;
}

A_Err GetCompLayerByIndex(AEGP_CompH comp, A_long layer_index, AEGP_LayerH* layer) {
  SIM_CALL("AEGP_GetCompLayerByIndex");
  if (!comp || !layer) return kSimCallFailed;
  *layer = nullptr;
  const auto& layers = CompOf(comp)->layers;
  // Indexes are zero-based, in the composition's layer order.
  if (layer_index < 0 || static_cast<size_t>(layer_index) >= layers.size()) return kSimCallFailed;
  *layer = HandleOf(layers[static_cast<size_t>(layer_index)].get());
  return 0;
}

A_Err GetLayerSourceItem(AEGP_LayerH layer, AEGP_ItemH* source_item) {
  SIM_CALL("AEGP_GetLayerSourceItem");
  if (!layer || !source_item) return kSimCallFailed;
  const AEGP_ItemID id = LayerOf(layer)->sourceItemId;
  *source_item = HandleOf(id ? SimHost::Current().project().FindItem(id) : nullptr);
  return 0;
}

A_Err GetLayerParentComp(AEGP_LayerH layer, AEGP_CompH* comp) {
  SIM_CALL("AEGP_GetLayerParentComp");
  if (!layer || !comp) return kSimCallFailed;
  *comp = HandleOf(LayerOf(layer)->comp);
  return 0;
}

A_Err GetLayerFromLayerID(AEGP_CompH comp, AEGP_LayerIDVal id, AEGP_LayerH* layer) {
  SIM_CALL("AEGP_GetLayerFromLayerID");
  if (!comp || !layer) return kSimCallFailed;
  *layer = nullptr;
  for (const auto& l : CompOf(comp)->layers) {
    if (l->id == id) {
      *layer = HandleOf(l.get());
      return 0;
    }
  }
  return kSimCallFailed;  // only layers of this composition can be found
}

A_Err GetLayerID(AEGP_LayerH layer, AEGP_LayerIDVal* id) {
  SIM_CALL("AEGP_GetLayerID");
  if (!layer || !id) return kSimCallFailed;
  *id = LayerOf(layer)->id;
  return 0;
}

A_Err GetLayerFlags(AEGP_LayerH layer, AEGP_LayerFlags* flags) {
  SIM_CALL("AEGP_GetLayerFlags");
  if (!layer || !flags) return kSimCallFailed;
  *flags = LayerOf(layer)->flags;
  return 0;
}

A_Err GetLayerObjectType(AEGP_LayerH layer, AEGP_ObjectType* type) {
  SIM_CALL("AEGP_GetLayerObjectType");
  if (!layer || !type) return kSimCallFailed;
  *type = LayerOf(layer)->objectType;
  return 0;
}

A_Err GetLayerToWorldXform(AEGP_LayerH layer, const A_Time* comp_time, A_Matrix4* xform) {
  SIM_CALL("AEGP_GetLayerToWorldXform");
  // A zero scale is refused before the division below.
  if (!layer || !comp_time || !xform || comp_time->scale == 0) return kSimCallFailed;
  // For example, 30 ticks at scale 24 is 1.25 composition seconds.
  const double seconds = static_cast<double>(comp_time->value) / static_cast<double>(comp_time->scale);
  *xform = LayerToWorld(SimHost::Current().project(), *LayerOf(layer), seconds);
  return 0;
}

A_Err ConvertCompToLayerTime(AEGP_LayerH layer, const A_Time* comp_time, A_Time* layer_time) {
  SIM_CALL("AEGP_ConvertCompToLayerTime");
  if (!layer || !comp_time || !layer_time) return kSimCallFailed;
  // Subtracting the start offset gives layer time. For example, 48 at scale 24 with a 0.5 s offset
  // gives 36.
  return ShiftTime(comp_time->value, comp_time->scale, -LayerOf(layer)->startOffset, layer_time) ? 0
                                                                                                 : kSimCallFailed;
}

A_Err ConvertLayerToCompTime(AEGP_LayerH layer, const A_Time* layer_time, A_Time* comp_time) {
  SIM_CALL("AEGP_ConvertLayerToCompTime");
  if (!layer || !layer_time || !comp_time) return kSimCallFailed;
  return ShiftTime(layer_time->value, layer_time->scale, LayerOf(layer)->startOffset, comp_time) ? 0
                                                                                                 : kSimCallFailed;
}

// --- "AEGP Effect Suite" 4 --------------------------------------------------------------------

A_Err DisposeEffect(AEGP_EffectRefH effect) {
  SIM_CALL("AEGP_DisposeEffect");
  EffectRef* ref = FromHandle(effect);
  // A reference the ledger did not give out, or one already disposed, fails without being deleted.
  // This catches a double dispose.
  if (!ref || !SimHost::Current().ledger().Take(HandleKind::Effect, ref)) return kSimCallFailed;
  delete ref;
  return 0;
}

// --- "AEGP Layer Mask Suite" 7 ----------------------------------------------------------------

A_Err GetLayerNumMasks(AEGP_LayerH layer, A_long* num_masks) {
  SIM_CALL("AEGP_GetLayerNumMasks");
  if (!layer || !num_masks) return kSimCallFailed;
  *num_masks = static_cast<A_long>(LayerOf(layer)->masks.size());
  return 0;
}

A_Err GetLayerMaskByIndex(AEGP_LayerH layer, A_long mask_index, AEGP_MaskRefH* mask) {
  SIM_CALL("AEGP_GetLayerMaskByIndex");
  if (!layer || !mask) return kSimCallFailed;
  *mask = nullptr;
  Layer* l = LayerOf(layer);
  if (mask_index < 0 || static_cast<size_t>(mask_index) >= l->masks.size()) return kSimCallFailed;
  // The reference holds the layer and the mask, and it is fresh per call like effect references.
  auto* ref = new MaskRef{l, l->masks[static_cast<size_t>(mask_index)].get()};
  *mask = ToHandle(ref);
  // The label names the mask's index and layer, so leak reports can identify the reference.
  SimHost::Current().ledger().Give(HandleKind::Mask, ref, "mask " + std::to_string(mask_index) + " of " + l->name);
  return 0;
}

A_Err DisposeMask(AEGP_MaskRefH mask) {
  SIM_CALL("AEGP_DisposeMask");
  MaskRef* ref = FromHandle(mask);
  if (!ref || !SimHost::Current().ledger().Take(HandleKind::Mask, ref)) return kSimCallFailed;
  delete ref;
  return 0;
}

// Entries follow the order of the suite struct's function pointers. A mismatch would make the
// plug-in call the wrong function.
const AEGP_PFInterfaceSuite1 S_pf_interface_suite = {GetEffectLayer, GetNewEffectForEffect,
                                                     ConvertEffectToCompTime};
const AEGP_LayerSuite15 S_layer_suite = {GetCompNumLayers,       GetCompLayerByIndex,    GetLayerSourceItem,
                                         GetLayerParentComp,     GetLayerFromLayerID,    GetLayerID,
                                         GetLayerFlags,          GetLayerObjectType,     GetLayerToWorldXform,
                                         ConvertCompToLayerTime, ConvertLayerToCompTime};
const AEGP_EffectSuite4 S_effect_suite = {DisposeEffect};
const AEGP_LayerMaskSuite7 S_layer_mask_suite = {GetLayerNumMasks, GetLayerMaskByIndex, DisposeMask};

}  // namespace

void RegisterLayerSuites(SimHost& host) {
  // Registers static tables, so the suite pointers stay valid for the whole process.
  host.RegisterSuite(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, &S_pf_interface_suite);
  host.RegisterSuite(kAEGPLayerSuite, kAEGPLayerSuiteVersion15, &S_layer_suite);
  host.RegisterSuite(kAEGPEffectSuite, kAEGPEffectSuiteVersion4, &S_effect_suite);
  host.RegisterSuite(kAEGPLayerMaskSuite, kAEGPLayerMaskSuiteVersion7, &S_layer_mask_suite);
}

}  // namespace sim
