// Drawing one pass of crossings into a world: anti-aliased dots or rotated, scaled instance
// copies, composited straight-alpha over what the world holds.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/FrameWindow.h"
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

// The same pass drawn into a window of the target frame: hits are in frame pixels.
void DrawHitsInWindow(const FrameWindow& dst, const Hit* hits, size_t count, const HitPassCtx& ctx);

// Appends a box for each mark of such a pass that can touch pixels inside clip: together they
// hold every pixel the pass can write there.
void AddMarkBoxes(const Hit* hits, size_t count, const HitPassCtx& ctx, const PixelBox& clip,
                  std::vector<PixelBox>* boxes);

// A value in [0, 1) from a hit index, a seed and a salt.
double HashUnit(uint32_t i, uint32_t seed, uint32_t salt);
