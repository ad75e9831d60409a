// Drawing one pass of crossings into a world: anti-aliased dots or rotated, scaled instance
// copies, composited straight-alpha over what the world holds.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/Vantrel.h"

struct HitPassCtx {
  PF_PixelFormat pixelFormat;
  const std::vector<PF_LayerDef*>* instanceLayers;
  const std::vector<double>* instanceScales;
  bool useInstances;
  int32_t instanceOrder;
  int32_t randomSeed;
  int32_t rotationMode;
  double rotation;
  double dotRadius;
  PF_Pixel dotColor;
};

void DrawHitsPass(PF_LayerDef* dst, const Hit* hits, size_t count, const HitPassCtx& ctx);

// A value in [0, 1) from a hit index, a seed and a salt.
double HashUnit(uint32_t i, uint32_t seed, uint32_t salt);
