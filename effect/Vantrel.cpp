// The effect's face towards the host: the two exported entry points, command dispatch and
// the handlers of the commands that need no pixels.
#include <new>

#include "effect/ParamsSetup.h"
#include "effect/RenderCommands.h"
#include "effect/SmartPreRender.h"
#include "effect/Vantrel.h"
#include "effect/PageOpener.h"
#include "effect/Vantrel_Strings.h"

std::atomic<bool> S_aegp_registered{false};
AEGP_PluginID S_aegp_plugin_id = 0;
std::mutex S_aegp_mutex;

namespace {

// " v", three one-digit version numbers with two dots, the carriage return and the terminator.
constexpr size_t kAboutTextSize = (sizeof(VANTREL_NAME) - 1) + 2 + 5 + 1 + (sizeof(VANTREL_DESCRIPTION) - 1) + 1;
static_assert(kVantrelMajor >= 0 && kVantrelMajor <= 9 && kVantrelMinor >= 0 && kVantrelMinor <= 9 &&
                  kVantrelBug >= 0 && kVantrelBug <= 9,
              "the About text size below counts one digit per version number");
static_assert(kAboutTextSize <= sizeof(PF_OutData::return_msg), "the About text must fit the host's message field");

// The effect keeps no sequence data: every sequence command hands back none.
PF_Err ClearSequenceData(PF_OutData* out_data) {
  if (!out_data) return PF_Err_BAD_CALLBACK_PARAM;
  out_data->sequence_data = nullptr;
  return PF_Err_NONE;
}

PF_Err SequenceSetdown(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data || !out_data) return PF_Err_BAD_CALLBACK_PARAM;
  if (in_data->sequence_data && in_data->utils && in_data->utils->host_dispose_handle)
    in_data->utils->host_dispose_handle(in_data->sequence_data);
  out_data->sequence_data = nullptr;
  return PF_Err_NONE;
}

// Only the About button is supervised; a press opens the product page.
PF_Err UserChangedParam(const PF_UserChangedParamExtra* extra) {
  if (extra && extra->param_index == kParamAbout) OpenProductPage();
  return PF_Err_NONE;
}

PF_Err DispatchCommand(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                       PF_LayerDef* output, void* extra) {
  // Unsigned, so that negative commands fall above the last one like any unknown command.
  switch (static_cast<A_u_long>(cmd)) {
    case PF_Cmd_ABOUT:
      return About(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetup(in_data, out_data);
    case PF_Cmd_PARAMS_SETUP:
      return ParamsSetup(in_data, out_data, params, output);
    case PF_Cmd_SEQUENCE_SETUP:
    case PF_Cmd_SEQUENCE_RESETUP:
    case PF_Cmd_SEQUENCE_FLATTEN:
    case PF_Cmd_GET_FLATTENED_SEQUENCE_DATA:
      return ClearSequenceData(out_data);
    case PF_Cmd_SEQUENCE_SETDOWN:
      return SequenceSetdown(in_data, out_data);
    case PF_Cmd_RENDER:
      return LegacyRender(in_data, out_data, params, output);
    case PF_Cmd_USER_CHANGED_PARAM:
      return UserChangedParam(static_cast<const PF_UserChangedParamExtra*>(extra));
    case PF_Cmd_SMART_PRE_RENDER:
      return SmartPreRender(in_data, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER:
      return SmartRender(in_data, out_data, static_cast<PF_SmartRenderExtra*>(extra));
    default:
      return PF_Err_NONE;
  }
}

}  // namespace

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data || !out_data) return PF_Err_BAD_CALLBACK_PARAM;
  out_data->my_version = kVantrelVersion;
  out_data->out_flags = kVantrelOutFlags;
  out_data->out_flags2 |= kVantrelOutFlags2;

  // Registered once per process; Premiere Pro offers no AEGP layer to register with.
  if (S_aegp_registered.load() || in_data->appl_id == kPremiereApplId) return PF_Err_NONE;
  try {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const A_Err err = suites.UtilitySuite13()->AEGP_RegisterWithAEGP(nullptr, VANTREL_NAME, &S_aegp_plugin_id);
    S_aegp_registered.store(err == PF_Err_NONE);
  } catch (...) {
    // Left unregistered; the next global set-up tries again.
    S_aegp_registered.store(false);
  }
  return PF_Err_NONE;
}

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data || !out_data) return PF_Err_BAD_CALLBACK_PARAM;
  AEGP_SuiteHandler suites(in_data->pica_basicP);
  suites.ANSICallbacksSuite1()->sprintf(out_data->return_msg, "%s v%d.%d.%d\r%s", GetStringPtr(kStrName),
                                        kVantrelMajor, kVantrelMinor, kVantrelBug, GetStringPtr(kStrDescription));
  return PF_Err_NONE;
}

PF_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginData* inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                          SPBasicSuite*, const char*, const char*) {
  if (!inPluginDataCallBackPtr) return PF_Err_BAD_CALLBACK_PARAM;
  auto text = [](const char* s) { return reinterpret_cast<const A_u_char*>(s); };
  return inPluginDataCallBackPtr(inPtr, text(VANTREL_NAME), text(VANTREL_MATCH_NAME), text(VANTREL_CATEGORY),
                                 text(VANTREL_ENTRY_POINT), kVantrelKind, kVantrelApiMajor, kVantrelApiMinor,
                                 kVantrelReservedInfo, text(""));
}

// No exception may reach the host: an int thrown by a handler (a host error code, such as
// the missing-suite error) is the command's result, anything else becomes an error code.
PF_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                            PF_LayerDef* output, void* extra) {
  try {
    return DispatchCommand(cmd, in_data, out_data, params, output, extra);
  } catch (...) {
    return ErrorOfCurrentException();
  }
}

PF_Err ErrorOfCurrentException() noexcept {
  try {
    throw;
  } catch (int err) {
    return err;
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
