// Smart pre-render's pieces that tests reach by name: the motion-blur probe, the shutter
// sample times and the sampling of crossings over the shutter.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "HostInterface.h"
#include "effect/PreRenderBlock.h"

struct MotionBlurInfo {
  bool enabled = false;
  double shutterAngle = 180.0;  // degrees
  double shutterPhase = -90.0;  // degrees
  int32_t samples = 16;         // 2..32
  int32_t frameTicks = 0;       // one composition frame in the effect's time scale
};

// Whether the composition's motion blur applies to the effect layer, and how. Call only with
// S_aegp_mutex held; a missing suite throws the int 516.
MotionBlurInfo ProbeMotionBlur(PF_InData* in_data);

// Effect time of shutter sample i of 0..n (0 opens the shutter, n closes it). The span of a
// full turn is timeStep, or one composition frame when timeStep is not positive. Saturates
// at the ends of the time range instead of overflowing.
A_long ShutterSampleTime(A_long currentTime, A_long timeStep, const MotionBlurInfo& blur, int i, int n);

// The crossings of one effect time, appended to hits, with the any-layer flag.
using HitsAtTime = std::function<void(A_long time, std::vector<Hit>* hits, bool* anyLayer)>;

// The crossings stored for one frame: one pass, or one per shutter sample in order.
struct SampledHits {
  std::vector<Hit> hits;
  size_t hitsPerSample[kMaxTimeSamples] = {};
  int32_t sampleCount = 1;
  bool anyLayer = false;
};

// Computes the hits of the frame: once at currentTime without blur; with blur at the first,
// last and middle shutter times, and at every other time only when those three differ.
// Exceptions from hitsAt pass through; out is then incomplete.
void SampleHitsOverShutter(const MotionBlurInfo& blur, A_long currentTime, A_long timeStep,
                           const HitsAtTime& hitsAt, SampledHits* out);

