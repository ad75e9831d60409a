// Instance images drawn at half size or less are replaced by box-filtered reductions so that
// bilinear sampling sees every source pixel.
#pragma once

#include <memory>
#include <vector>

#include "effect/Vantrel.h"

// Reduced images that Render owns until it returns.
struct InstanceMipStore {
  std::vector<std::unique_ptr<PF_LayerDef>> worlds;
  std::vector<std::vector<unsigned char>> buffers;
};

// Works on Render's instance and scale lists in place; on an allocation failure the lists are
// rebuilt from the original worlds (slot order, same filter) with every scale eff.
template <class Pixel>
void BuildInstanceMipsT(std::vector<PF_LayerDef*>* instances, std::vector<double>* scales, double eff,
                        PF_LayerDef* const originals[kInstanceLayerCount], InstanceMipStore* store);
