// A simulated host with the effect applied to one layer, and the arguments Render takes:
// in_data, a 49-entry parameter array at its defaults and pre-render blocks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effect/PreRenderBlock.h"
#include "effect/Render.h"
#include "host/PFSuites.h"
#include "host/SimHost.h"
#include "host/World.h"

struct BlockDeleter {
  void operator()(PreRenderHits* b) const { DeletePreRenderHits(b); }
};
using BlockPtr = std::unique_ptr<PreRenderHits, BlockDeleter>;

class RenderRig {
 public:
  RenderRig() {
    comp_ = host.project().AddComp("Comp", 64, 64, 24.0);
    layer = host.project().AddLayer(comp_, "Effect layer");
    host.effect().layer = layer;
    utils.fill = &sim::HostFill;
    in.utils = &utils;
    in.effect_ref = sim::EffectRefOf(&host.effect());
    in.pica_basicP = host.BasicSuite();
    in.time_step = 1;
    in.time_scale = 24;
    in.downsample_x = PF_RationalScale{1, 1};
    in.downsample_y = PF_RationalScale{1, 1};
    records.resize(kParamCount);
    for (int i = 1; i < kParamCount; ++i) params[i] = &records[i];
    records[kParamUseAllPaths].u.bd.value = 1;
    records[kParamInstanceScale].u.fs_d.value = 100.0;
    records[kParamInstanceOrder].u.pd.value = kInstanceOrderCycle;
    records[kParamRotationMode].u.pd.value = kRotationFixed;
    records[kParamCompositeOnOriginal].u.bd.value = 0;
    records[kParamDotSize].u.fs_d.value = 2.0;
    records[kParamDotColor].u.cd.value = PF_Pixel{255, 255, 0, 0};
    sim::SetPathSuiteDownsample(in.downsample_x, in.downsample_y);
  }

  // A block whose hits all belong to one sample, as pre-render stores them for a frame in
  // which a "Paths Layer" names a layer.
  static BlockPtr Block(const std::vector<Hit>& hits) {
    BlockPtr block(AllocatePreRenderHits(static_cast<int64_t>(hits.size())));
    block->hitCount = static_cast<int32_t>(hits.size());
    block->sampleCount = 1;
    block->hitsPerSample[0] = block->hitCount;
    block->anyLayer = 1;
    for (size_t i = 0; i < hits.size(); ++i) PreRenderHitArray(block.get())[i] = hits[i];
    return block;
  }

  PF_Err Run(PF_LayerDef* output, PF_LayerDef* input, const PreRenderHits* block,
             PF_LayerDef* const instances[kInstanceLayerCount] = nullptr) {
    return Render(&in, nullptr, params, output, input, instances, block);
  }

  sim::SimHost host;
  sim::Layer* layer = nullptr;
  PF_UtilCallbacks utils{};
  PF_InData in{};
  std::vector<PF_ParamDef> records;
  PF_ParamDef* params[kParamCount] = {};

 private:
  sim::Comp* comp_ = nullptr;
};

template <class Pixel>
const Pixel& PixelOf(const sim::OwnedWorld& w, int x, int y) {
  return *static_cast<const Pixel*>(w.PixelAddress(x, y));
}
