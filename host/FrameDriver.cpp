/*
 * Plays the host for the plug-in: the driver registers the module, builds PF_InData from its
 * settings and sends commands through the plug-in's EffectMain. The static callbacks handed to the
 * plug-in act on the current SimHost's effect model under its recursive model mutex. Each callback
 * first asks SimHost::Current().Call for an injected fault. Handles and parameter check-outs are
 * recorded in the host's ledger so tests can judge their return. Start runs registration, global
 * set-up, parameter set-up and sequence set-up in that order.
 */
#include "FrameDriver.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace sim {

namespace {

// Holds the one live driver; the constructor claims it and the destructor clears it, so the static
// registration callback can reach the driver.
std::atomic<FrameDriver*> S_current_driver{nullptr};

// A null text becomes nullopt, so a missing argument differs from an empty one.
std::optional<std::string> TextOf(const A_u_char* text) {
  if (!text) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text));
}

// --- Parameter callbacks (in_data->inter) ------------------------------------------------------

// Appends to the effect's parameter list. A layer parameter starts on the effect's own layer
// when it defaults to it, else on none.
PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def) {
  SimHost& host = SimHost::Current();
  // The injected fault is checked before anything else, so a failing add_param appends nothing.
  if (A_Err err = host.Call("add_param")) return err;
  if (!effect_ref || !def) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> lock(host.modelMutex());
  EffectInstance& effect = *EffectOf(effect_ref);
  const auto at = static_cast<PF_ParamIndex>(effect.params.size());
  // Only appends are accepted: with params at 0..2, index 3 or -1 is taken and any other index
  // fails.
  if (index != -1 && index != at) return kSimCallFailed;
  effect.params.push_back(*def);
  if (def->param_type == PF_Param_LAYER) {
    // A layer parameter that defaults to MYSELF on an effect with no layer starts on 0, no layer.
    const bool myself = def->u.ld.dephault == PF_LayerDefault_MYSELF && effect.layer;
    effect.layerParams[at] = myself ? effect.layer->id : 0;
  }
  return PF_Err_NONE;
}

// A copy of the parameter's value at the requested time, ledgered by the address of the
// plug-in's record. The log keeps the index and the time asked for.
PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_ParamDef* param) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("checkout_param", "param " + std::to_string(index) + " at " +
                                                  TimeText(what_time, time_step, time_scale)))
    return err;
  if (!effect_ref || !param) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> lock(host.modelMutex());
  const EffectInstance& effect = *EffectOf(effect_ref);
  // The index is checked under the lock, since ParamsSetup may rebuild the list on another thread.
  if (index < 0 || index >= static_cast<PF_ParamIndex>(effect.params.size())) return kSimCallFailed;
  *param = ParamAtTime(effect, index, SecondsOf(what_time, time_scale));
  // Keyed by the plug-in's record address, which CheckinParam must pass back to close the entry.
  host.ledger().Give(HandleKind::ParamCheckout, param, "param " + std::to_string(index));
  return PF_Err_NONE;
}

// The record is taken back even when the call reports an error, as the host does: the
// plug-in has no way to check it in again.
PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
  SimHost& host = SimHost::Current();
  const A_Err err = host.Call("checkin_param");
  if (!effect_ref || !param) return err ? err : kSimCallFailed;
  // The entry is taken before the injected error is returned, so a failed check-in still closes
  // it; an unknown record gives kSimCallFailed.
  const bool known = host.ledger().Take(HandleKind::ParamCheckout, param);
  if (err) return err;
  return known ? PF_Err_NONE : kSimCallFailed;
}

// --- Utility callbacks (in_data->utils) -------------------------------------------------------

void DisposeHandle(PF_Handle handle) {
  SimHost& host = SimHost::Current();
  // The injected result is dropped because the callback returns nothing; a null handle is logged
  // but not taken.
  host.Call("host_dispose_handle");
  if (handle) host.ledger().Take(HandleKind::Handle, handle);
}

}  // namespace

FrameDriver::FrameDriver(SimHost& host, const PluginEntryPoints& plugin) : host_(host), plugin_(plugin) {
  if (!plugin_.pluginDataEntry || !plugin_.effectMain) throw std::invalid_argument("plug-in entry points missing");
  FrameDriver* expected = nullptr;
  // If another driver holds the slot the constructor throws, and that driver stays current because
  // no destructor runs.
  if (!S_current_driver.compare_exchange_strong(expected, this))
    throw std::logic_error("one FrameDriver at a time");
  utils.host_dispose_handle = &DisposeHandle;
}

FrameDriver::~FrameDriver() { S_current_driver.store(nullptr); }

FrameDriver& FrameDriver::Current() {
  FrameDriver* driver = S_current_driver.load();
  if (!driver) throw std::logic_error("no current FrameDriver");
  return *driver;
}

// --- Registration ---------------------------------------------------------------------------

PF_PluginData* FrameDriver::pluginData() const {
  // The token's address is unique to this driver and stands for the host's record; tests compare
  // it with RegistrationCall::pluginData.
  return reinterpret_cast<PF_PluginData*>(const_cast<int*>(&pluginDataToken_));
}

PF_Err FrameDriver::RegistrationCallback(PF_PluginData* inPtr, const A_u_char* name, const A_u_char* matchName,
                                         const A_u_char* category, const A_u_char* entryPoint, A_long kind,
                                         A_long apiMajor, A_long apiMinor, A_long reservedInfo,
                                         const A_u_char* supportUrl) {
  // The injected result is what the callback returns, but the arguments are recorded either way,
  // so tests see every attempt.
  const A_Err err = SimHost::Current().Call("PluginDataCallback");
  RegistrationCall call;
  call.pluginData = inPtr;
  call.name = TextOf(name);
  call.matchName = TextOf(matchName);
  call.category = TextOf(category);
  call.entryPoint = TextOf(entryPoint);
  call.kind = kind;
  call.apiMajor = apiMajor;
  call.apiMinor = apiMinor;
  call.reservedInfo = reservedInfo;
  call.supportUrl = TextOf(supportUrl);
  // The callback is static and gets no driver, so it finds its record through Current().
  Current().registrations_.push_back(std::move(call));
  return err;
}

PF_Err FrameDriver::Register() {
  return plugin_.pluginDataEntry(pluginData(), &RegistrationCallback, host_.BasicSuite(), "Vantrel SimHost", "1.0");
}

// --- Commands -------------------------------------------------------------------------------

PF_InData FrameDriver::MakeInData() {
  // Value-initialised, so any field not set below reaches the plug-in as zero or null.
  PF_InData in{};
  in.inter.add_param = &AddParam;
  in.inter.checkout_param = &CheckoutParam;
  in.inter.checkin_param = &CheckinParam;
  in.utils = &utils;
  in.effect_ref = EffectRefOf(&host_.effect());
  in.appl_id = settings.appl_id;
  in.pica_basicP = host_.BasicSuite();
  in.current_time = settings.current_time;
  in.time_step = settings.time_step;
  in.time_scale = settings.time_scale;
  in.width = settings.width;
  in.height = settings.height;
  in.downsample_x = settings.downsample_x;
  in.downsample_y = settings.downsample_y;
  in.pre_effect_source_origin_x = settings.pre_effect_source_origin_x;
  in.pre_effect_source_origin_y = settings.pre_effect_source_origin_y;
  // SequenceCommand updates settings.sequence_data, so each command sees the handle the plug-in
  // last handed back.
  in.sequence_data = settings.sequence_data;
  return in;
}

PF_Err FrameDriver::Command(PF_Cmd cmd, void* extra, PF_ParamDef* params[], PF_LayerDef* output) {
  PF_InData in = MakeInData();
  // out_data is the driver's member, reused across commands, so an answer stays visible until a
  // later command overwrites it.
  return plugin_.effectMain(cmd, &in, &out_data, params, output, extra);
}

PF_Err FrameDriver::Start() {
  if (PF_Err err = Register()) return err;
  if (PF_Err err = GlobalSetup()) return err;
  if (PF_Err err = ParamsSetup()) return err;
  return SequenceSetup();
}

PF_Err FrameDriver::GlobalSetup() { return Command(PF_Cmd_GLOBAL_SETUP); }

PF_Err FrameDriver::ParamsSetup() {
  {
    // Under the model lock the list restarts with a blank layer parameter at index 0 for the
    // input, so the plug-in's AddParam calls land from index 1.
    std::lock_guard<std::recursive_mutex> lock(host_.modelMutex());
    EffectInstance& effect = host_.effect();
    effect.params.clear();
    effect.layerParams.clear();
    PF_ParamDef input{};
    input.param_type = PF_Param_LAYER;
    effect.params.push_back(input);
  }
  return Command(PF_Cmd_PARAMS_SETUP);
}

PF_Err FrameDriver::SequenceCommand(PF_Cmd cmd) {
  const PF_Err err = Command(cmd);
  // Taken even after an error, so whatever the plug-in left in out_data becomes the sequence's
  // data.
  settings.sequence_data = out_data.sequence_data;
  return err;
}

PF_Err FrameDriver::SequenceSetup() { return SequenceCommand(PF_Cmd_SEQUENCE_SETUP); }
PF_Err FrameDriver::SequenceResetup() { return SequenceCommand(PF_Cmd_SEQUENCE_RESETUP); }
PF_Err FrameDriver::SequenceFlatten() { return SequenceCommand(PF_Cmd_SEQUENCE_FLATTEN); }
PF_Err FrameDriver::GetFlattenedSequenceData() { return SequenceCommand(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA); }

PF_Err FrameDriver::SequenceSetdown() {
  const PF_Err err = Command(PF_Cmd_SEQUENCE_SETDOWN);
  // Cleared whatever the result, so no later command receives the set-down data.
  settings.sequence_data = nullptr;
  return err;
}

PF_Err FrameDriver::About() { return Command(PF_Cmd_ABOUT); }

PF_Err FrameDriver::UserChangedParam(PF_ParamIndex index) {
  // Only the index is set; the other fields of the extra are value-initialised to zero.
  PF_UserChangedParamExtra extra{index};
  return Command(PF_Cmd_USER_CHANGED_PARAM, &extra);
}

PF_Handle FrameDriver::NewHandle(size_t size) {
  auto handle = std::make_unique<HostHandle>();
  handle->bytes.assign(size, 0);
  // The PF_Handle is the address of data, which points at zero-filled bytes; the unique_ptr keeps
  // both addresses fixed while handles_ grows.
  handle->data = handle->bytes.data();
  PF_Handle h = &handle->data;
  handles_.push_back(std::move(handle));
  host_.ledger().Give(HandleKind::Handle, h, "handle of " + std::to_string(size) + " bytes");
  return h;
}

}  // namespace sim
