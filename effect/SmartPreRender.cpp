#include "effect/Handlers.h"

PF_Err SmartPreRender(PF_InData*, PF_PreRenderExtra*) { return PF_Err_NONE; }
