// The command driver: plays the host's part in the plug-in's life. It registers the module,
// builds PF_InData from one settings record, offers the parameter and utility callbacks, and
// sends global set-up, parameter set-up, the sequence commands, About, parameter changes or
// any command a test names.
//
// Extension points (frame rendering lives in its own file, e.g. FrameRender.cpp):
// - settings: every PF_InData value of a command (time, downsample, size, origin, ...).
// - MakeInData(): a complete PF_InData for one command; callers may change fields before use.
//   It only reads the driver, so render threads may each make their own.
// - Command(): sends a command with out_data; a frame on another thread calls
//   plugin().effectMain with MakeInData() and a PF_OutData of its own instead.
// - utils.fill: the fill callback slot; null until frame rendering sets it.
// - Parameter check-outs copy host().effect().params[index] at the requested time, an animated
//   number taking its value there (layer parameters without a world).
// - FrameDriver::Current() lets further callbacks reach the driver.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PluginModule.h"
#include "SimHost.h"

namespace sim {

// The values the host puts into PF_InData.
struct InDataSettings {
  A_long appl_id = VANTREL_FOURCC('F', 'X', 'T', 'C');  // After Effects
  A_long current_time = 0;
  A_long time_step = 1;
  A_u_long time_scale = 24;
  A_long width = 0;
  A_long height = 0;
  PF_RationalScale downsample_x{1, 1};
  PF_RationalScale downsample_y{1, 1};
  A_long pre_effect_source_origin_x = 0;
  A_long pre_effect_source_origin_y = 0;
  PF_Handle sequence_data = nullptr;  // the sequence's data as the host keeps it
};

// Every argument of one call of the registration callback; a null text stays empty (nullopt).
struct RegistrationCall {
  PF_PluginData* pluginData = nullptr;
  std::optional<std::string> name, matchName, category, entryPoint, supportUrl;
  A_long kind = 0;
  A_long apiMajor = 0;
  A_long apiMinor = 0;
  A_long reservedInfo = 0;
};

class FrameDriver {
 public:
  // One driver at a time (its callbacks reach it through Current()).
  FrameDriver(SimHost& host, const PluginEntryPoints& plugin);
  ~FrameDriver();
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  static FrameDriver& Current();

  InDataSettings settings;
  PF_OutData out_data{};  // handed to every Command(); the host reads the plug-in's answers here
  PF_UtilCallbacks utils{};

  // Calls PluginDataEntryFunction2; the callback records its arguments in registrations()
  // and answers with SimHost fault injection under the name "PluginDataCallback".
  PF_Err Register();
  const std::vector<RegistrationCall>& registrations() const { return registrations_; }
  PF_PluginData* pluginData() const;  // the host's registration record passed to the plug-in

  // Register, global set-up, parameter set-up and sequence set-up; the first error ends it.
  PF_Err Start();

  PF_Err GlobalSetup();
  // Starts the effect's parameter list afresh with the input layer at index 0.
  PF_Err ParamsSetup();
  // The sequence's data (settings.sequence_data) becomes what the plug-in hands back.
  PF_Err SequenceSetup();
  PF_Err SequenceResetup();
  PF_Err SequenceFlatten();
  PF_Err GetFlattenedSequenceData();
  // Passes settings.sequence_data in; the sequence has no data afterwards.
  PF_Err SequenceSetdown();
  PF_Err About();  // the text is in out_data.return_msg
  PF_Err UserChangedParam(PF_ParamIndex index);

  PF_InData MakeInData();
  PF_Err Command(PF_Cmd cmd, void* extra = nullptr, PF_ParamDef* params[] = nullptr, PF_LayerDef* output = nullptr);

  // Host memory (HandleKind::Handle in the ledger). The bytes live until the driver ends,
  // even after host_dispose_handle, so the ledger alone judges the disposal.
  PF_Handle NewHandle(size_t size);

  SimHost& host() { return host_; }
  const PluginEntryPoints& plugin() const { return plugin_; }

 private:
  static PF_Err RegistrationCallback(PF_PluginData* inPtr, const A_u_char* name, const A_u_char* matchName,
                                     const A_u_char* category, const A_u_char* entryPoint, A_long kind,
                                     A_long apiMajor, A_long apiMinor, A_long reservedInfo,
                                     const A_u_char* supportUrl);
  struct HostHandle {
    void* data = nullptr;  // a PF_Handle is the address of this pointer
    std::vector<char> bytes;
  };
  PF_Err SequenceCommand(PF_Cmd cmd);

  SimHost& host_;
  PluginEntryPoints plugin_;
  std::vector<RegistrationCall> registrations_;
  std::vector<std::unique_ptr<HostHandle>> handles_;
  int pluginDataToken_ = 0;
};

}  // namespace sim
