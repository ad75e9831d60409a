// Smart pre-render: the frame's crossings over the shutter, the output bounds, the placement
// probes and the cache key, handed to smart render in the pre-render block.
#pragma once

#include "HostInterface.h"

PF_Err SmartPreRender(PF_InData* in_data, PF_PreRenderExtra* extra);
