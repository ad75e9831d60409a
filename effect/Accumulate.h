// Motion-blur samples: each time sample is drawn alone into a scratch world, summed into a
// float buffer, and the average is composited over the output.
#pragma once

#include <vector>

#include "effect/DrawHits.h"

// Adds one drawn scratch world into the premultiplied accumulation buffer (4 floats per pixel).
void AccumulatePass(const PF_LayerDef& scratch, std::vector<float>* accum, PF_PixelFormat format, double fullScale);

template <class Pixel>
void CompositeAccumOverT(PF_LayerDef* target, const std::vector<float>& accum, double w, double fullScale);

// Draws the block's samples (hits in output pixels, all samples in order) and composites their
// average over the output; falls back to the first sample drawn straight on allocation failure.
void DrawMotionSamples(PF_LayerDef* output, PF_PixelFormat format, const std::vector<Hit>& hits,
                       int32_t sampleCount, const int32_t* hitsPerSample, const HitPassCtx& ctx);
