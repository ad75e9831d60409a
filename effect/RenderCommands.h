// The two render commands: smart render with the pre-render block, and the legacy render
// without one. Both check out what Render needs, run it, and check everything in again.
#pragma once

#include "HostInterface.h"

PF_Err SmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra);
PF_Err LegacyRender(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
