// The pre-render block's allocation and its release, which the host calls through
// delete_pre_render_data_func.
#pragma once

#include "effect/Vantrel.h"

// One zero-filled block with room for max(1, hitCount) hits; nullptr when the size does not
// fit or the memory cannot be had.
PreRenderHits* AllocatePreRenderHits(int64_t hitCount);

// Frees a block from AllocatePreRenderHits; null is ignored.
void DeletePreRenderHits(void* block);
