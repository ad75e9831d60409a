// The effect API's suites that the simulated host offers ("PF World Suite" 2, "PF Path Query
// Suite" 1, "PF Path Data Suite" 1) and its utility fill callback.
#pragma once

#include "SimHost.h"

namespace sim {

// The downsample the path suites apply to mask vertices: the one of the frame being rendered.
void SetPathSuiteDownsample(const PF_RationalScale& x, const PF_RationalScale& y);

// Fills rect (the whole world when null) of a world with color (transparent when null).
PF_Err HostFill(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* rect, PF_LayerDef* world);

}  // namespace sim
