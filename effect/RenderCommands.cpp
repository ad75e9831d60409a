/*
 * Runs the frame renderer under both render commands. Smart render checks out input, output and
 * instance pixels through the smart callbacks and every non-layer parameter at the current time,
 * calls Render with the pre-render block, then checks in what it got. Legacy render takes the
 * layers from the params array and passes no block.
 */
#include "effect/RenderCommands.h"

#include <cstring>

#include "effect/Render.h"
#include "effect/Vantrel.h"

namespace {
// Layer parameters stay unchecked: Render reaches the instance layers through their worlds
// and the paths through the pre-render block.
bool IsLayerParam(int index) {
  for (int slot = 0; slot < kPathsLayerCount; ++slot)
    if (index == PathsLayerParam(slot)) return true;
  return index >= kParamInstanceLayer1 && index < kParamInstanceLayer1 + kInstanceLayerCount;
}
}  // namespace

PF_Err SmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra) {
  if (!in_data || !extra || !extra->cb) return PF_Err_BAD_CALLBACK_PARAM;
  PF_SmartRenderCallbacks* cb = extra->cb;
  PF_LayerDef* input = nullptr;
  PF_LayerDef* output = nullptr;
  PF_LayerDef* instances[kInstanceLayerCount] = {};

  if (PF_Err err = cb->checkout_layer_pixels(in_data->effect_ref, kParamInput, &input)) return err;
  if (PF_Err err = cb->checkout_output(in_data->effect_ref, &output)) return err;
  for (int k = 0; k < kInstanceLayerCount; ++k) {
    // A failed instance checkout is no error: the slot stays null and Render leaves it out.
    if (cb->checkout_layer_pixels(in_data->effect_ref, InstanceLayerParam(k), &instances[k]) != PF_Err_NONE)
      instances[k] = nullptr;
  }
  if (!output) return PF_Err_NONE;

  PF_ParamDef records[kParamCount];
  std::memset(records, 0, sizeof records);
  PF_ParamDef* params[kParamCount] = {};
  bool checkedOut[kParamCount] = {};
  // Slot 0 stays null, so ParamAt falls back to its zero-filled default there; layer slots that
  // are never checked out read as zeroed records.
  for (int i = 1; i < kParamCount; ++i) params[i] = &records[i];

  PF_Err result = PF_Err_NONE;
  // The loop stops at the first failing checkout; checkedOut marks the records that went through,
  // so only those are checked in.
  for (int i = 1; i < kParamCount && !result; ++i) {
    if (IsLayerParam(i)) continue;
    result = PF_CHECKOUT_PARAM(in_data, i, in_data->current_time, in_data->time_step, in_data->time_scale,
                               &records[i]);
    checkedOut[i] = result == PF_Err_NONE;
  }
  if (!result) {
    const void* block = extra->input ? extra->input->pre_render_data : nullptr;
    // An exception from Render becomes the result here, with the same code the command entry
    // would give it, so that everything checked out above is still checked in.
    try {
      result = Render(in_data, out_data, params, output, input, instances, static_cast<const PreRenderHits*>(block));
    } catch (...) {
      result = ErrorOfCurrentException();
    }
  }

  for (int i = 1; i < kParamCount; ++i) {
    if (!checkedOut[i]) continue;
    const PF_Err err = PF_CHECKIN_PARAM(in_data, &records[i]);
    // A check-in error becomes the result only when checkout and Render both succeeded.
    if (!result) result = err;
  }
  for (int k = 0; k < kInstanceLayerCount; ++k) {
    if (instances[k]) cb->checkin_layer_pixels(in_data->effect_ref, InstanceLayerParam(k));
  }
  return result;
}

PF_Err LegacyRender(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output) {
  PF_LayerDef* instances[kInstanceLayerCount] = {};
  // With no params array, ParamAt reads every parameter as zero.
  if (!params) return Render(in_data, out_data, params, output, nullptr, instances, nullptr);
  for (int k = 0; k < kInstanceLayerCount; ++k) {
    PF_ParamDef* layer = params[InstanceLayerParam(k)];
    // Only layers with pixel data become instances; Render still drops worlds it finds unusable.
    if (layer && layer->u.ld.data) instances[k] = &layer->u.ld;
  }
  PF_LayerDef* input = params[kParamInput] ? &params[kParamInput]->u.ld : nullptr;
  return Render(in_data, out_data, params, output, input, instances, nullptr);
}
