// The frame renderer that both render commands end in: clears or lays the input into the
// output, finds where the crossings lie in output pixels and draws them.
#pragma once

#include "effect/Vantrel.h"

// instances holds "Layer 1".."Layer 5" of the "Instances" group (the array or any entry may
// be null); block is the pre-render block, or null for the legacy render.
PF_Err Render(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
              PF_LayerDef* input, PF_LayerDef* const instances[kInstanceLayerCount], const PreRenderHits* block);
