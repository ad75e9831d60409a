// The effect's 49 controls. Their order gives each its index and their disk IDs key the saved
// values in projects, so neither ever changes.
#include "effect/ParamsSetup.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "effect/Vantrel.h"
#include "effect/Vantrel_Strings.h"

namespace {

// Indexed by slot 0..4. Every disk ID in this file, including the group IDs computed in
// DeclaredParams, is distinct from all the others.
const A_long S_paths_layer_disk[kPathsLayerCount] = {15, 21, 22, 23, 24};
const A_long S_mask_a_disk[kPathsLayerCount] = {16, 25, 27, 29, 31};
const A_long S_mask_b_disk[kPathsLayerCount] = {17, 26, 28, 30, 32};
const A_long S_instance_layer_disk[kInstanceLayerCount] = {5, 7, 8, 9, 10};

// The checkbox definitions store only this pointer, so the text needs static storage.
const char S_empty_label[] = "";

// Formatted names are printed here first, then cut to the host's field like any other name.
constexpr size_t kFormattedNameSize = 64;

// The host's name field holds 31 characters and a terminator; longer names are cut.
void SetName(PF_ParamDef& def, const char* text) {
  // Copies at most sizeof(def.name) - 1 characters and writes no terminator; it relies on NewParam
  // having cleared the struct first.
  for (size_t i = 0; i + 1 < sizeof(def.name) && text[i] != '\0'; ++i) def.name[i] = text[i];
}

// Everything not set by a caller stays zero, as the host expects of unused fields.
PF_ParamDef NewParam(PF_ParamType type, const char* name, A_long disk_id) {
  // AEFX_CLR_STRUCT zeroes the whole definition, which also gives every name its terminator.
  PF_ParamDef def;
  AEFX_CLR_STRUCT(def);
  def.param_type = type;
  if (name) SetName(def, name);
  def.uu.id = disk_id;
  return def;
}

PF_ParamDef GroupStart(const char* name, A_long disk_id) { return NewParam(PF_Param_GROUP_START, name, disk_id); }
PF_ParamDef GroupEnd(A_long disk_id) { return NewParam(PF_Param_GROUP_END, nullptr, disk_id); }

PF_ParamDef LayerParam(const char* name, A_long disk_id, A_long dephault) {
  PF_ParamDef def = NewParam(PF_Param_LAYER, name, disk_id);
  def.u.ld.dephault = dephault;
  return def;
}

PF_ParamDef Popup(const char* name, A_long disk_id, A_short num_choices, const char* choices) {
  PF_ParamDef def = NewParam(PF_Param_POPUP, name, disk_id);
  def.u.pd.num_choices = num_choices;
  // Popup values count from 1, so each popup starts on its first option.
  def.u.pd.value = 1;
  def.u.pd.dephault = 1;
  // Only the pointer is stored, so the option text must outlive the definition; the choice strings
  // in Params.h are constants at namespace scope.
  def.u.pd.u.namesptr = choices;
  return def;
}

PF_ParamDef Checkbox(const char* name, A_long disk_id, bool on) {
  PF_ParamDef def = NewParam(PF_Param_CHECKBOX, name, disk_id);
  def.u.bd.value = on ? 1 : 0;
  def.u.bd.dephault = on ? 1 : 0;
  def.u.bd.u.nameptr = S_empty_label;
  return def;
}

struct FloatRange {
  // Callers fill this in field order: {0, 1000, 0, 400, 100, 1} means valid 0..1000, slider
  // 0..400, default 100 and one decimal.
  float valid_min, valid_max, slider_min, slider_max, dephault;
  A_short precision;
};

PF_ParamDef FloatSlider(const char* name, A_long disk_id, const FloatRange& r) {
  PF_ParamDef def = NewParam(PF_Param_FLOAT_SLIDER, name, disk_id);
  def.u.fs_d.value = r.dephault;
  def.u.fs_d.valid_min = r.valid_min;
  def.u.fs_d.valid_max = r.valid_max;
  def.u.fs_d.slider_min = r.slider_min;
  def.u.fs_d.slider_max = r.slider_max;
  def.u.fs_d.dephault = r.dephault;
  def.u.fs_d.precision = r.precision;
  def.u.fs_d.curve_tolerance = 0.05f;
  return def;
}

PF_ParamDef Slider(const char* name, A_long disk_id) {
  PF_ParamDef def = NewParam(PF_Param_SLIDER, name, disk_id);
  // The value and default are left at zero by NewParam, so the seed starts at 0.
  def.u.sd.valid_min = 0;
  def.u.sd.valid_max = 10000;
  def.u.sd.slider_min = 0;
  def.u.sd.slider_max = 100;
  return def;
}

PF_ParamDef ColorParam(const char* name, A_long disk_id, PF_Pixel color) {
  PF_ParamDef def = NewParam(PF_Param_COLOR, name, disk_id);
  def.u.cd.value = color;
  def.u.cd.dephault = color;
  return def;
}

PF_ParamDef AboutButton(A_long disk_id) {
  // The "%s v%d.%d.%d" text is first cut to 63 characters by snprintf, and SetName then cuts it to
  // the host's field.
  char name[kFormattedNameSize];
  std::snprintf(name, sizeof(name), "%s v%d.%d.%d", GetStringPtr(kStrName), kVantrelMajor, kVantrelMinor,
                kVantrelBug);
  PF_ParamDef def = NewParam(PF_Param_BUTTON, name, disk_id);
  def.u.button_d.u.namesptr = GetStringPtr(kStrAboutLabel);
  // With this flag the host reports each press of the button to the effect as a parameter change.
  def.flags = PF_ParamFlag_SUPERVISE;
  return def;
}

// Entry 0 stays unused: the host provides the input layer.
std::array<PF_ParamDef, kParamCount> DeclaredParams() {
  // Value-initialised, so entry 0 stays all zero.
  std::array<PF_ParamDef, kParamCount> defs{};

  defs[kParamPathsStart] = GroupStart("Paths", 33);
  for (int slot = 0; slot < kPathsLayerCount; ++slot) {
    const int g = slot + 1;
    char group_name[kFormattedNameSize];
    std::snprintf(group_name, sizeof(group_name), "Paths Layer %d", g);
    // Slot g's group start gets disk ID 39 + 2g (41, 43 … 49) and its end gets 40 + 2g (42 … 50).
    defs[PathsLayerGroupStart(slot)] = GroupStart(group_name, 39 + 2 * g);
    defs[PathsLayerParam(slot)] = LayerParam(
        "Layer", S_paths_layer_disk[slot], slot == 0 ? PF_LayerDefault_MYSELF : PF_LayerDefault_NONE);
    defs[PathAParam(slot)] = Popup("Path A", S_mask_a_disk[slot], kPathChoiceCount, kPathChoices);
    defs[PathBParam(slot)] = Popup("Path B", S_mask_b_disk[slot], kPathChoiceCount, kPathChoices);
    defs[PathsLayerGroupEnd(slot)] = GroupEnd(40 + 2 * g);
  }
  defs[kParamUseAllPaths] = Checkbox(GetStringPtr(kStrUseAllPaths), 18, true);
  defs[kParamIncludeSelf] = Checkbox(GetStringPtr(kStrIncludeSelf), 19, false);
  defs[kParamPathsEnd] = GroupEnd(34);

  defs[kParamInstancesStart] = GroupStart("Instances", 35);
  for (int slot = 0; slot < kInstanceLayerCount; ++slot)
    defs[InstanceLayerParam(slot)] =
        LayerParam(GetStringPtr(kStrInstanceLayer1 + slot), S_instance_layer_disk[slot], PF_LayerDefault_NONE);
  defs[kParamInstanceScale] = FloatSlider(GetStringPtr(kStrInstanceScale), 6, {0, 1000, 0, 400, 100, 1});
  defs[kParamInstanceOrder] = Popup(GetStringPtr(kStrInstanceOrder), 11, kInstanceOrderCount, kInstanceOrderChoices);
  defs[kParamRandomSeed] = Slider(GetStringPtr(kStrRandomSeed), 12);
  defs[kParamRotationMode] = Popup(GetStringPtr(kStrRotationMode), 13, kRotationModeCount, kRotationModeChoices);
  // The angle and its default stay at zero because NewParam cleared them.
  defs[kParamRotation] = NewParam(PF_Param_ANGLE, GetStringPtr(kStrRotation), 14);
  defs[kParamInstancesEnd] = GroupEnd(36);

  defs[kParamStyleStart] = GroupStart("Style", 37);
  defs[kParamCompositeOnOriginal] = Checkbox(GetStringPtr(kStrCompositeOnOriginal), 20, true);
  defs[kParamGrowBounds] = FloatSlider(GetStringPtr(kStrGrowBounds), 39, {0, 4000, 0, 1000, 0, 0});
  defs[kParamDotSize] = FloatSlider(GetStringPtr(kStrDotSize), 3, {0, 500, 0, 50, 20, 1});
  // PF_Pixel fields are alpha, red, green and blue, so the default is opaque red.
  defs[kParamDotColor] = ColorParam(GetStringPtr(kStrDotColor), 4, PF_Pixel{255, 255, 0, 0});
  defs[kParamStyleEnd] = GroupEnd(38);

  defs[kParamAbout] = AboutButton(40);
  return defs;
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
  if (!in_data || !out_data || !in_data->inter.add_param) return PF_Err_BAD_CALLBACK_PARAM;
  std::array<PF_ParamDef, kParamCount> defs = DeclaredParams();
  // The first refusal ends the declaration; what the host accepted before it stays there.
  for (int index = kParamInput + 1; index < kParamCount; ++index)
    if (const PF_Err err = PF_ADD_PARAM(in_data, -1, &defs[index])) return err;
  // The count includes the input layer that the host supplies, 49 in all.
  out_data->num_params = kParamCount;
  return PF_Err_NONE;
}
