// The command handlers that EffectMain dispatches to. Each takes the arguments of EffectMain
// that it needs and returns the command's result.
#pragma once

#include "effect/Vantrel.h"

// Inside a catch block: the command result for the exception being handled. An int is a host
// error code and stands as it is; anything else becomes an error, never PF_Err_NONE.
PF_Err ErrorOfCurrentException() noexcept;

PF_Err About(PF_InData* in_data, PF_OutData* out_data);
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err SmartPreRender(PF_InData* in_data, PF_PreRenderExtra* extra);
PF_Err SmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra);
PF_Err LegacyRender(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
