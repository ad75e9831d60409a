#include "effect/Vantrel.h"

std::atomic<bool> S_aegp_registered{false};
AEGP_PluginID S_aegp_plugin_id = 0;
std::mutex S_aegp_mutex;

PF_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginData*, PF_PluginDataCB2, SPBasicSuite*, const char*, const char*) {
  return PF_Err_NONE;
}

PF_EXPORT PF_Err EffectMain(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void*) {
  return PF_Err_NONE;
}
