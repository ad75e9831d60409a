// The settings of one drawing pass as the drawing tests build them: dots of a radius and
// colour, or unturned instance copies cycled in hit order.
#pragma once

#include <vector>

#include "effect/DrawHits.h"

inline HitPassCtx DotCtx(PF_PixelFormat format, double radius, PF_Pixel color) {
  HitPassCtx ctx{};
  ctx.pixelFormat = format;
  ctx.dotRadius = radius;
  ctx.dotColor = color;
  return ctx;
}

inline HitPassCtx InstanceCtx(PF_PixelFormat format, const std::vector<PF_LayerDef*>* layers,
                              const std::vector<double>* scales) {
  HitPassCtx ctx{};
  ctx.pixelFormat = format;
  ctx.instanceLayers = layers;
  ctx.instanceScales = scales;
  ctx.useInstances = true;
  ctx.instanceOrder = kInstanceOrderCycle;
  ctx.rotationMode = kRotationFixed;
  ctx.dotRadius = 3.0;  // ignored in instance mode
  ctx.dotColor = PF_Pixel{255, 255, 255, 255};
  return ctx;
}
