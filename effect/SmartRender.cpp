/*
 * Both render handlers return PF_Err_NONE without touching any output.
 */
#include "effect/Handlers.h"

PF_Err SmartRender(PF_InData*, PF_OutData*, PF_SmartRenderExtra*) { return PF_Err_NONE; }
PF_Err LegacyRender(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*) { return PF_Err_NONE; }
