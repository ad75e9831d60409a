// Smart pre-render: checks the layers out, computes the frame's crossings under the AEGP
// mutex (at the shutter times when motion blur applies), sizes the output, hands the block
// to the smart render of the same frame and keys the host's cache on the crossings.
#include "effect/SmartPreRender.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "effect/CollapsedInstances.h"
#include "effect/CrossLayerHits.h"
#include "effect/MotionSamples.h"
#include "effect/Vantrel.h"
#include "sdk/Saturate.h"

namespace {

// "Grow Bounds" takes values in this range; anything beyond is clamped into it.
constexpr double kGrowBoundsMax = 4000.0;
// Instance layers are requested whole: the marks may be placed anywhere.
constexpr A_long kInstanceRequestExtent = 30000;

// Checks a parameter out at the current time and, on success, reads it and checks it in at
// once. False when it cannot be checked out: the caller keeps its default.
template <class Read>
bool ReadParam(PF_InData* in_data, int index, Read read) {
  if (!in_data->inter.checkout_param) return false;
  PF_ParamDef param{};
  if (PF_CHECKOUT_PARAM(in_data, index, in_data->current_time, in_data->time_step, in_data->time_scale, &param) !=
      PF_Err_NONE)
    return false;
  read(param);
  if (in_data->inter.checkin_param) PF_CHECKIN_PARAM(in_data, &param);
  return true;
}

struct PathControls {
  int pathA[kPathsLayerCount];
  int pathB[kPathsLayerCount];
  bool useAllPaths = false;
  bool includeSelf = false;
};

PathControls ReadPathControls(PF_InData* in_data) {
  PathControls c;
  for (int i = 0; i < kPathsLayerCount; ++i) {
    c.pathA[i] = 1;
    c.pathB[i] = 1;
    ReadParam(in_data, PathAParam(i), [&](const PF_ParamDef& p) { c.pathA[i] = p.u.pd.value; });
    ReadParam(in_data, PathBParam(i), [&](const PF_ParamDef& p) { c.pathB[i] = p.u.pd.value; });
  }
  ReadParam(in_data, kParamUseAllPaths, [&](const PF_ParamDef& p) { c.useAllPaths = p.u.bd.value != 0; });
  ReadParam(in_data, kParamIncludeSelf, [&](const PF_ParamDef& p) { c.includeSelf = p.u.bd.value != 0; });
  return c;
}

PF_Err CheckOutLayers(PF_InData* in_data, PF_PreRenderExtra* extra, PF_CheckoutResult* inputResult) {
  PF_RenderRequest request = extra->input->output_request;
  PF_Err err = extra->cb->checkout_layer(in_data->effect_ref, kParamInput, kParamInput, &request,
                                         in_data->current_time, in_data->time_step, in_data->time_scale,
                                         inputResult);
  if (err != PF_Err_NONE) return err;
  for (int i = 0; i < kInstanceLayerCount; ++i) {
    PF_RenderRequest whole = extra->input->output_request;
    whole.rect = PF_LRect{-kInstanceRequestExtent, -kInstanceRequestExtent, kInstanceRequestExtent,
                          kInstanceRequestExtent};
    whole.preserve_rgb_of_zero_alpha = true;
    PF_CheckoutResult unused{};
    const int index = InstanceLayerParam(i);
    err = extra->cb->checkout_layer(in_data->effect_ref, index, index, &whole, in_data->current_time,
                                    in_data->time_step, in_data->time_scale, &unused);
    if (err != PF_Err_NONE) return err;
  }
  return PF_Err_NONE;
}

// First locked section: motion blur and the crossings of every time it asks for. Any
// failure leaves a frame in which no "Paths Layer" names a layer.
SampledHits ComputeFrameHits(PF_InData* in_data) {
  const PathControls controls = ReadPathControls(in_data);
  SampledHits sampled;
  std::lock_guard<std::mutex> lock(S_aegp_mutex);
  MotionBlurInfo blur;
  try {
    blur = ProbeMotionBlur(in_data);
  } catch (...) {
    blur = MotionBlurInfo{};
  }
  try {
    SampleHitsOverShutter(blur, in_data->current_time, in_data->time_step,
                          [&](A_long time, std::vector<Hit>* hits, bool* anyLayer) {
                            ComputeCrossLayerHits(in_data, controls.pathA, controls.pathB, controls.useAllPaths,
                                                  controls.includeSelf, time, hits, anyLayer);
                          },
                          &sampled);
  } catch (...) {
    sampled = SampledHits{};
  }
  return sampled;
}

A_long SaturateToLong(int64_t v) { return static_cast<A_long>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// "Grow Bounds" in output pixels at the current downsample; 0 when it cannot be read.
A_long GrowMargin(PF_InData* in_data) {
  double v = 0.0;
  if (!ReadParam(in_data, kParamGrowBounds, [&](const PF_ParamDef& p) { v = p.u.fs_d.value; })) return 0;
  v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, kGrowBoundsMax);
  const double ds = (DownsampleFactor(in_data->downsample_x) + DownsampleFactor(in_data->downsample_y)) * 0.5;
  return static_cast<A_long>(SaturatingTrunc(v * ds + 0.5, 0, INT32_MAX, 0));
}

void SetOutputBounds(PF_InData* in_data, PF_PreRenderExtra* extra) {
  const A_long g = GrowMargin(in_data);
  PF_PreRenderOutput* out = extra->output;
  out->max_result_rect = PF_LRect{-g, -g, SaturateToLong(int64_t{in_data->width} + g),
                                  SaturateToLong(int64_t{in_data->height} + g)};
  if (g != 0) out->flags = PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS;
  const PF_LRect& rect = extra->input->output_request.rect;
  const PF_LRect& max = out->max_result_rect;
  // An empty result (left > right) is the host's to handle.
  out->result_rect = PF_LRect{std::max(rect.left, max.left), std::max(rect.top, max.top),
                              std::min(rect.right, max.right), std::min(rect.bottom, max.bottom)};
}

// The block with its crossings; null when it cannot be had, which costs the frame its
// crossings but is no error.
PreRenderHits* BuildBlock(const SampledHits& sampled, const PF_CheckoutResult& input, const PF_LRect& output) {
  if (sampled.hits.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  PreRenderHits* block = AllocatePreRenderHits(static_cast<int64_t>(sampled.hits.size()));
  if (!block) return nullptr;
  block->hitCount = static_cast<int32_t>(sampled.hits.size());
  block->sampleCount = sampled.sampleCount;
  for (int i = 0; i < kMaxTimeSamples; ++i) block->hitsPerSample[i] = static_cast<int32_t>(sampled.hitsPerSample[i]);
  if (block->sampleCount == 1) block->hitsPerSample[0] = block->hitCount;
  block->anyLayer = sampled.anyLayer ? 1 : 0;
  block->originOffset.x = SaturateToLong(int64_t{input.result_rect.left} - output.left);
  block->originOffset.y = SaturateToLong(int64_t{input.result_rect.top} - output.top);
  if (!sampled.hits.empty())
    std::memcpy(PreRenderHitArray(block), sampled.hits.data(), sampled.hits.size() * sizeof(Hit));
  return block;
}

// Second locked section: placement candidates from collapsed instances. A failure leaves
// the block without candidates.
void AddPlacementCandidates(PF_InData* in_data, PreRenderHits* block) {
  std::lock_guard<std::mutex> lock(S_aegp_mutex);
  try {
    GatherProbesAndCandidates(in_data, block);
  } catch (...) {
    block->probeValid = 0;
    block->candidateCount = 0;
  }
}

// The any-layer flag, hit count and sample count, then the raw hits, decide whether the
// host renders the frame again. Errors of the mix-in are not the frame's.
void MixCacheKey(PF_InData* in_data, PF_PreRenderExtra* extra, const SampledHits& sampled) {
  if (!extra->cb->GuidMixInPtr) return;
  const int32_t head[3] = {sampled.anyLayer ? 1 : 0,
                           static_cast<int32_t>(std::min<size_t>(sampled.hits.size(), INT32_MAX)),
                           sampled.sampleCount};
  extra->cb->GuidMixInPtr(in_data->effect_ref, sizeof(head), head);
  // The size argument is 32 bits wide: larger hit arrays go in whole-hit pieces.
  constexpr size_t kMaxHitsPerMix = UINT32_MAX / sizeof(Hit);
  for (size_t done = 0; done < sampled.hits.size();) {
    const size_t n = std::min(sampled.hits.size() - done, kMaxHitsPerMix);
    extra->cb->GuidMixInPtr(in_data->effect_ref, static_cast<A_u_long>(n * sizeof(Hit)), sampled.hits.data() + done);
    done += n;
  }
}

}  // namespace

PF_Err SmartPreRender(PF_InData* in_data, PF_PreRenderExtra* extra) {
  if (!in_data || !extra || !extra->input || !extra->output || !extra->cb || !extra->cb->checkout_layer)
    return PF_Err_BAD_CALLBACK_PARAM;
  extra->output->pre_render_data = nullptr;

  PF_CheckoutResult input{};
  const PF_Err err = CheckOutLayers(in_data, extra, &input);

  SampledHits sampled;
  const bool gated = !S_aegp_registered.load() || in_data->appl_id == kPremiereApplId;
  if (err == PF_Err_NONE && !gated) sampled = ComputeFrameHits(in_data);

  SetOutputBounds(in_data, extra);

  if (err == PF_Err_NONE) {
    if (PreRenderHits* block = BuildBlock(sampled, input, extra->output->result_rect)) {
      // Handed over first, so the host frees it whatever happens next.
      extra->output->pre_render_data = block;
      extra->output->delete_pre_render_data_func = &DeletePreRenderHits;
      if (block->anyLayer == 1) AddPlacementCandidates(in_data, block);
    }
  }

  MixCacheKey(in_data, extra, sampled);
  return err;
}
