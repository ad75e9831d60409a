// Choosing where the marks go when the effect layer is shown through collapsed
// precompositions: probe points of the pre-render block are scored against the input's alpha.
#pragma once

#include "effect/Vantrel.h"

struct PlacementChoice {
  const Affine2* transform = nullptr;  // one of the block's candidates, or none
  double rot = 0.0;                    // radians
  double g = 1.0;                      // scale
};

// Share of valid probes that land on opaque input, or -1 with 7 valid probes or fewer.
template <class Pixel, class Channel>
double ScoreHypothesisT(const PF_LayerDef* world, Channel threshold, const PreRenderHits* block,
                        const Affine2* transform, double ox, double oy);

PlacementChoice ChooseCandidate(const PF_LayerDef* input, const PreRenderHits* block, PF_PixelFormat format,
                                Vec2 originShift);
