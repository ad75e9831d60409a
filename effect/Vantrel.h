// Vantrel's chief header: the two exported entry points, the registration values, the
// parameter indices, the pre-render block, the process-wide AEGP registration shared by the
// effect's handlers, and the handlers that the effect source itself defines.
#pragma once

#include <atomic>
#include <mutex>

#include "HostInterface.h"
#include "effect/Params.h"
#include "effect/PreRenderBlock.h"
#include "effect/Registration.h"

// --- Process-wide state ---------------------------------------------------------------------
// Written by global set-up before any render, read by render threads.
extern std::atomic<bool> S_aegp_registered;
extern AEGP_PluginID S_aegp_plugin_id;
// Held around every AEGP call that pre-render makes.
extern std::mutex S_aegp_mutex;

// The two functions the plug-in module exports. The host reaches them through the module;
// tests of the static library call them directly.
PF_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginData* inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                          SPBasicSuite* inSPBasicSuitePtr, const char* inHostName,
                                          const char* inHostVersion);

PF_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                            PF_LayerDef* output, void* extra);

// Inside a catch block: the command result for the exception being handled. An int is a host
// error code and stands as it is; anything else becomes an error, never PF_Err_NONE.
PF_Err ErrorOfCurrentException() noexcept;

PF_Err About(PF_InData* in_data, PF_OutData* out_data);
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data);
