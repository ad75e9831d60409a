// The two functions the plug-in module exports. The host reaches them through the module;
// tests of the static library call them directly.
#pragma once

#include "HostInterface.h"

PF_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginData* inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                          SPBasicSuite* inSPBasicSuitePtr, const char* inHostName,
                                          const char* inHostVersion);

PF_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                            PF_LayerDef* output, void* extra);
