// A simulated host with one composition, the effect's layer and a "Paths Layer" layer whose
// two rectangle masks cross four times, plus the pre-render callbacks of a host that records
// what the effect asks: layer check-outs with their requests, parameter check-outs and
// check-ins, and every block of bytes mixed into the cache key.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "MaskBuilders.h"
#include "SimHost.h"
#include "effect/SmartPreRender.h"
#include "effect/Vantrel.h"

namespace prerender_test {

// One record per checkout_layer call, with the request copied by value, so tests can inspect it
// after the effect's own request is gone.
struct LayerCheckout {
  PF_ParamIndex index;
  A_long id;
  PF_RenderRequest request;
  A_long time, step;
  A_u_long scale;
};

class PreRenderRig {
 public:
  sim::SimHost host;
  sim::Comp* comp = nullptr;
  sim::Layer* effectLayer = nullptr;
  sim::Layer* pathsLayer = nullptr;

  // What checkout_param hands out, and which indices fail.
  std::map<int, PF_ParamDef> params;
  // An index listed here is still recorded in paramCheckouts, but CheckoutParam then returns
  // sim::kSimCallFailed and leaves *param unwritten.
  std::set<int> failingParams;
  std::vector<int> paramCheckouts;
  // Holds the uu.id of each record handed back, which CheckoutParam set to the index; comparing it
  // with paramCheckouts shows check-outs never checked in.
  std::vector<int> paramCheckins;

  std::vector<LayerCheckout> layerCheckouts;
  // Maps a layer id to the error CheckoutLayer returns for it; on that path result is not filled
  // in.
  std::map<A_long, PF_Err> failingCheckoutIds;
  // Result rect reported for id 0; any other id gets back exactly the rect it requested.
  PF_LRect inputResultRect{0, 0, 200, 200};

  // Copies of every GuidMixInPtr block, in call order, so a test can rebuild the cache-key input
  // byte for byte.
  std::vector<std::vector<uint8_t>> mixes;

  PF_InData in{};
  PF_PreRenderInput input{};
  PF_PreRenderOutput output{};
  PF_PreRenderCallbacks cb{};
  PF_PreRenderExtra extra{};

  // The callbacks are static and reach the rig through S_current, so only the most recently built
  // rig is served; the registration flag is saved here and restored in the destructor.
  PreRenderRig() : wasRegistered_(S_aegp_registered.load()) {
    S_current = this;
    S_aegp_registered = true;
    comp = host.project().AddComp("Main", 200, 200, 24.0);
    effectLayer = host.project().AddLayer(comp, "Effect");
    pathsLayer = host.project().AddLayer(comp, "Cross");
    AddRectMask(pathsLayer, 50, 90, 150, 110);
    AddRectMask(pathsLayer, 90, 50, 110, 150);
    host.effect().layer = effectLayer;
    // Every Paths Layer slot is cleared first so that slot 0 is the only one naming a layer.
    for (int slot = 0; slot < kPathsLayerCount; ++slot) host.effect().layerParams[PathsLayerParam(slot)] = 0;
    host.effect().layerParams[PathsLayerParam(0)] = pathsLayer->id;
    // Stored in params, so it reaches the effect only through CheckoutParam.
    SetCheckbox(kParamUseAllPaths, 1);

    in.inter.checkout_param = &CheckoutParam;
    in.inter.checkin_param = &CheckinParam;
    in.effect_ref = sim::EffectRefOf(&host.effect());
    in.appl_id = VANTREL_FOURCC('F', 'X', 'T', 'C');
    in.pica_basicP = host.BasicSuite();
    in.current_time = 1000;
    in.time_step = 100;
    in.time_scale = 2400;
    in.width = 200;
    in.height = 200;
    in.downsample_x = PF_RationalScale{1, 1};
    in.downsample_y = PF_RationalScale{1, 1};

    input.output_request.rect = PF_LRect{0, 0, 200, 200};
    input.output_request.field = 3;
    input.output_request.channel_mask = 15;
    cb.checkout_layer = &CheckoutLayer;
    cb.GuidMixInPtr = &MixIn;
    extra.input = &input;
    extra.output = &output;
    extra.cb = &cb;
  }

  ~PreRenderRig() {
    // Frees whatever block the effect stored, using the deleter it gave; nothing happens when Run
    // stored none.
    if (auto* block = output.pre_render_data) output.delete_pre_render_data_func(block);
    S_aegp_registered = wasRegistered_;
    S_current = nullptr;
  }

  PF_Err Run() { return SmartPreRender(&in, &extra); }

  // Null until a Run stores a block.
  const PreRenderHits* Block() const { return static_cast<const PreRenderHits*>(output.pre_render_data); }

  void SetPopup(int index, A_long value) {
    params[index].param_type = PF_Param_POPUP;
    params[index].u.pd.value = value;
  }
  void SetCheckbox(int index, A_long value) {
    params[index].param_type = PF_Param_CHECKBOX;
    params[index].u.bd.value = value;
  }
  void SetFloat(int index, double value) {
    params[index].param_type = PF_Param_FLOAT_SLIDER;
    params[index].u.fs_d.value = value;
  }

  void EnableMotionBlur() {
    effectLayer->flags |= AEGP_LayerFlag_MOTION_BLUR;
    comp->flags |= AEGP_CompFlag_ENABLE_MOTION_BLUR;
  }

  // The host calls that went to the AEGP layer.
  int AegpCalls() const {
    int n = 0;
    for (const std::string& call : host.CallLog()) n += call.rfind("AEGP_", 0) == 0;
    return n;
  }

 private:
  static inline PreRenderRig* S_current = nullptr;
  bool wasRegistered_;

  static PF_Err CheckoutParam(PF_ProgPtr, PF_ParamIndex index, A_long, A_long, A_u_long, PF_ParamDef* param) {
    S_current->paramCheckouts.push_back(index);
    if (S_current->failingParams.count(index)) return sim::kSimCallFailed;
    auto it = S_current->params.find(index);
    *param = it == S_current->params.end() ? PF_ParamDef{} : it->second;
    param->uu.id = index;  // lets check-in tell which record comes back
    return PF_Err_NONE;
  }
  static PF_Err CheckinParam(PF_ProgPtr, PF_ParamDef* param) {
    S_current->paramCheckins.push_back(param->uu.id);
    return PF_Err_NONE;
  }
  static PF_Err CheckoutLayer(PF_ProgPtr, PF_ParamIndex index, A_long id, const PF_RenderRequest* req, A_long time,
                              A_long step, A_u_long scale, PF_CheckoutResult* result) {
    S_current->layerCheckouts.push_back(LayerCheckout{index, id, *req, time, step, scale});
    auto it = S_current->failingCheckoutIds.find(id);
    if (it != S_current->failingCheckoutIds.end()) return it->second;
    // For example, a request for id 3 with rect {0, 0, 50, 50} gets {0, 0, 50, 50} back, while id
    // 0 gets inputResultRect whatever it asked for.
    result->result_rect = id == 0 ? S_current->inputResultRect : req->rect;
    result->max_result_rect = result->result_rect;
    return PF_Err_NONE;
  }
  static PF_Err MixIn(PF_ProgPtr, A_u_long size, const void* buf) {
    const auto* bytes = static_cast<const uint8_t*>(buf);
    // The bytes are copied at once because buf need not outlive the call.
    S_current->mixes.emplace_back(bytes, bytes + size);
    return PF_Err_NONE;
  }
};

}  // namespace prerender_test
