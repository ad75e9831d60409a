// Motion blur for smart pre-render: whether the composition's blur applies, the shutter
// sample times, and which crossings are stored for them.
#include <algorithm>
#include <climits>
#include <cmath>

#include "effect/MotionSamples.h"
#include "paths/Intersections.h"
#include "sdk/Saturate.h"

MotionBlurInfo ProbeMotionBlur(PF_InData* in_data) {
  MotionBlurInfo info;
  AEGP_SuiteHandler suites(in_data->pica_basicP);

  AEGP_LayerH layer = nullptr;
  if (suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer) != 0 || !layer) return info;

  AEGP_LayerFlags layerFlags = 0;
  if (suites.LayerSuite15()->AEGP_GetLayerFlags(layer, &layerFlags) != 0) return info;
  if (!(layerFlags & AEGP_LayerFlag_MOTION_BLUR)) return info;

  AEGP_CompH comp = nullptr;
  if (suites.LayerSuite15()->AEGP_GetLayerParentComp(layer, &comp) != 0 || !comp) return info;

  const AEGP_CompSuite15* compSuite = suites.CompSuite15();
  AEGP_CompFlags compFlags = 0;
  if (compSuite->AEGP_GetCompFlags(comp, &compFlags) != 0) return info;
  if (!(compFlags & AEGP_CompFlag_ENABLE_MOTION_BLUR)) return info;

  A_Ratio angle{0, 1}, phase{0, 1};
  if (compSuite->AEGP_GetCompShutterAnglePhase(comp, &angle, &phase) != 0) return info;
  if (angle.den == 0 || phase.den == 0) return info;

  // A failed query keeps the usual 16 samples.
  A_long samples = 16;
  if (compSuite->AEGP_GetCompSuggestedMotionBlurSamples(comp, &samples) != 0) samples = 16;
  info.samples = samples <= 1 ? 2 : (samples >= 33 ? kMaxTimeSamples : samples);

  double fps = 0.0;
  if (compSuite->AEGP_GetCompFramerate(comp, &fps) == 0 && fps > 0.001) {
    const double ticks = std::floor(static_cast<double>(in_data->time_scale) / fps + 0.5);
    info.frameTicks = static_cast<int32_t>(SaturatingTrunc(ticks, 0, INT32_MAX, 0));
  }

  info.shutterAngle = angle.num * 360.0 / angle.den;
  info.shutterPhase = phase.num * 360.0 / phase.den;
  info.enabled = info.frameTicks > 0 && info.shutterAngle > 0.01;
  return info;
}

A_long ShutterSampleTime(A_long currentTime, A_long timeStep, const MotionBlurInfo& blur, int i, int n) {
  const double span = timeStep > 0 ? timeStep : blur.frameTicks;
  const double turn = static_cast<double>(i) / n;
  const double offset = std::floor((turn * blur.shutterAngle + blur.shutterPhase) / 360.0 * span + 0.5);
  return static_cast<A_long>(SaturatingTrunc(currentTime + offset, INT32_MIN, INT32_MAX, currentTime));
}

namespace {

void AppendSample(int i, const std::vector<Hit>& sample, SampledHits* out) {
  out->hitsPerSample[i] = sample.size();
  out->hits.insert(out->hits.end(), sample.begin(), sample.end());
}

}  // namespace

void SampleHitsOverShutter(const MotionBlurInfo& blur, A_long currentTime, A_long timeStep,
                           const HitsAtTime& hitsAt, SampledHits* out) {
  const int count = std::clamp<int>(blur.samples, 2, kMaxTimeSamples);
  const int last = count - 1;
  const int middle = last / 2;
  auto timeOf = [&](int i) { return ShutterSampleTime(currentTime, timeStep, blur, i, last); };

  // One pass: at the current time without blur, else at the opening time, which stands for
  // the whole shutter until the crossings are seen to move.
  std::vector<Hit> first;
  bool any = false;
  hitsAt(blur.enabled ? timeOf(0) : currentTime, &first, &any);
  out->anyLayer = any;
  AppendSample(0, first, out);
  out->sampleCount = 1;
  if (!blur.enabled || !any) return;

  // The opening, closing and middle times decide whether the crossings move; when they do,
  // these three computations are reused as their own samples.
  std::vector<Hit> closing, mid;
  bool unused = false;
  hitsAt(timeOf(last), &closing, &unused);
  hitsAt(timeOf(middle), &mid, &unused);
  if (HitsIdentical(first, closing) && HitsIdentical(first, mid)) return;

  for (int i = 1; i <= last; ++i) {
    if (i == middle) {
      AppendSample(i, mid, out);
    } else if (i == last) {
      AppendSample(i, closing, out);
    } else {
      std::vector<Hit> fresh;
      hitsAt(timeOf(i), &fresh, &unused);
      AppendSample(i, fresh, out);
    }
  }
  out->sampleCount = count;
}
