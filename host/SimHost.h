// The simulated host application: the basic suite with every suite it offers, the call
// log, fault injection, the handle ledger, the project and the applied effect. One host is
// current per process; suite functions (plain C pointers) reach it through SimHost::Current().
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "HostInterface.h"
#include "Project.h"

namespace sim {

// The error a failed host call returns unless a test names another.
inline constexpr A_Err kSimCallFailed = 17;

enum class HandleKind {
  Effect,         // AEGP_GetNewEffectForEffect
  Mask,           // AEGP_GetLayerMaskByIndex
  Stream,         // every AEGP_StreamRefH
  StreamValue,    // AEGP_GetNewStreamValue
  PathCheckout,   // PF_CheckoutPath
  LayerCheckout,  // checkout_layer_pixels
  ParamCheckout,  // checkout_param
  Handle,         // host memory handles (sequence data)
  PreRenderData,  // blocks stored in pre_render_data
};
const char* HandleKindName(HandleKind kind);

struct LedgerEvent {
  bool given;  // false: returned
  HandleKind kind;
  const void* handle;
  std::string what;
};

// Every handle the host gives out and every one it gets back, in order.
class Ledger {
 public:
  void Give(HandleKind kind, const void* handle, const std::string& what);
  // False when the handle is unknown or already returned; the event is recorded anyway.
  bool Take(HandleKind kind, const void* handle);
  // Leaks, double returns and returns of handles never given; empty when balanced.
  std::vector<std::string> Problems() const;
  std::vector<LedgerEvent> Events() const;
  size_t Outstanding(HandleKind kind) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LedgerEvent> events_;
  std::map<std::pair<int, const void*>, std::string> live_;
  std::vector<std::string> faults_;
};

struct FaultRule {
  std::string call;
  int nth = 0;  // 0: every call; n: only the n-th call (1-based) from now on
  A_Err err = kSimCallFailed;
  int seen = 0;
};

// The effect as applied to a layer: its parameters as ParamsSetup declared them, with the
// values a scene or test sets. effect_ref handed to the plug-in is the address of this record.
struct EffectInstance {
  Layer* layer = nullptr;
  std::vector<PF_ParamDef> params;               // index 0 is the input layer
  std::map<int, AEGP_LayerIDVal> layerParams;    // layer parameter index -> layer ID (0: none)
  // Number controls that change over time, keyed in the effect's time (its layer's seconds);
  // they override the value in params wherever the host hands a parameter out.
  std::map<int, Keyed<double>> animatedParams;
};

// Sets a number control as its kind stores it: a checkbox is on for any value but 0, popups
// and sliders take the whole number, an angle takes degrees. False for a kind without a number.
bool SetParamNumber(PF_ParamDef* def, double value);

// A parameter as the host hands it out at an effect time in seconds: its record, with an
// animated number at that time.
PF_ParamDef ParamAtTime(const EffectInstance& effect, int index, double seconds);

// A host time (value over scale) in seconds; a zero scale counts as time 0.
inline double SecondsOf(A_long value, A_u_long scale) {
  return scale ? static_cast<double>(value) / static_cast<double>(scale) : 0.0;
}

// "time/step/scale", as the call log records the time of a check-out.
inline std::string TimeText(A_long time, A_long step, A_u_long scale) {
  return std::to_string(time) + "/" + std::to_string(step) + "/" + std::to_string(scale);
}

inline PF_ProgPtr EffectRefOf(EffectInstance* e) { return reinterpret_cast<PF_ProgPtr>(e); }
inline EffectInstance* EffectOf(PF_ProgPtr ref) { return reinterpret_cast<EffectInstance*>(ref); }

class SimHost {
 public:
  SimHost();
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  static SimHost& Current();

  // --- Suites ---------------------------------------------------------------------------
  void RegisterSuite(const std::string& name, A_long version, const void* table);
  void Withhold(const std::string& name);  // every version of it
  void Offer(const std::string& name);
  SPBasicSuite* BasicSuite();
  // Suites acquired and not yet released, by "name@version"; empty when balanced.
  std::map<std::string, int> OpenSuites() const;
  int AcquireCount(const std::string& name) const;

  // --- Calls and faults -----------------------------------------------------------------
  // Records a call by name, with what it was asked where that matters (times, flags);
  // returns the error it must fail with, or 0.
  A_Err Call(const char* name, std::string detail = {});
  void FailCall(const std::string& name, int nth = 0, A_Err err = kSimCallFailed);
  void ClearFaults();
  std::vector<std::string> CallLog() const;  // names, in order
  // The details of every call of that name, in order: "param 45 at 1000/100/2400" for
  // checkout_param, "path 1 at ..." for PF_CheckoutPath, "path 1 changed 0" for PF_CheckinPath.
  std::vector<std::string> CallDetails(const std::string& name) const;
  int CallCount(const std::string& name) const;
  void ClearLog();

  Ledger& ledger() { return ledger_; }
  Project& project() { return project_; }
  EffectInstance& effect() { return effect_; }
  std::recursive_mutex& modelMutex() { return modelMutex_; }

  // Implementation of the basic suite.
  A_Err AcquireSuite(const char* name, A_long version, const void** suite);
  A_Err ReleaseSuite(const char* name, A_long version);

 private:
  mutable std::mutex mutex_;
  std::recursive_mutex modelMutex_;
  std::map<std::pair<std::string, A_long>, const void*> suites_;
  std::set<std::string> withheld_;
  std::map<std::string, int> open_;
  std::map<std::string, int> acquireCounts_;
  struct CallRecord {
    std::string name;
    std::string detail;
  };
  std::vector<CallRecord> log_;
  std::vector<FaultRule> faults_;
  Ledger ledger_;
  Project project_;
  EffectInstance effect_;
  SPBasicSuite basic_{};
};

// Each family of suites registers its tables with the host it is given.
void RegisterBasicSuites(SimHost& host);  // "PF ANSI Suite" 1, "AEGP Utility Suite" 13
void RegisterStreamSuites(SimHost& host);  // "AEGP Stream Suite" 11, "AEGP Dynamic Stream Suite" 5, "AEGP Mask Outline Suite" 5
void RegisterPFSuites(SimHost& host);     // "PF World Suite" 2, "PF Path Query Suite" 1, "PF Path Data Suite" 1
void RegisterLayerSuites(SimHost& host);  // "AEGP PF Interface Suite" 1, "AEGP Layer Suite" 15, "AEGP Effect Suite" 4, "AEGP Layer Mask Suite" 7
void RegisterCompSuites(SimHost& host);   // "AEGP Comp Suite" 15, "AEGP Item Suite" 14, "AEGP Proj Suite" 9

}  // namespace sim
