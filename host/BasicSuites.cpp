// "PF ANSI Suite" 1 (formatted text) and "AEGP Utility Suite" 13 (registration at the AEGP
// layer). Both answer through the current host's call log and fault injection.
#include "BasicSuites.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace sim {

namespace {

// Registrations belong to the host that took them; a new host starts with none.
std::mutex S_registrations_mutex;
std::vector<AegpRegistration> S_registrations;

// Like the C library's sprintf: the caller vouches for the buffer's size. An injected failure
// writes nothing and returns a negative count, as a failed sprintf does.
int AnsiSprintf(A_char* buffer, const A_char* format, ...) {
  if (SimHost::Current().Call("sprintf") != 0 || !buffer || !format) return -1;
  va_list args;
  va_start(args, format);
  const int n = std::vsprintf(buffer, format, args);
  va_end(args);
  return n;
}

A_Err RegisterWithAEGP(AEGP_GlobalRefcon global_refcon, const A_char* plugin_name, AEGP_PluginID* plugin_id) {
  if (A_Err err = SimHost::Current().Call("AEGP_RegisterWithAEGP")) return err;
  if (!plugin_name || !plugin_id) return kSimCallFailed;
  std::lock_guard<std::mutex> lock(S_registrations_mutex);
  const AEGP_PluginID id = kFirstAegpPluginId + static_cast<AEGP_PluginID>(S_registrations.size());
  S_registrations.push_back({global_refcon, plugin_name, id});
  *plugin_id = id;
  return 0;
}

const PF_ANSICallbacksSuite1 S_ansi_suite = {&AnsiSprintf};
const AEGP_UtilitySuite13 S_utility_suite = {&RegisterWithAEGP};

}  // namespace

void RegisterBasicSuites(SimHost& host) {
  {
    std::lock_guard<std::mutex> lock(S_registrations_mutex);
    S_registrations.clear();
  }
  host.RegisterSuite(kPFANSISuite, kPFANSISuiteVersion1, &S_ansi_suite);
  host.RegisterSuite(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion13, &S_utility_suite);
}

std::vector<AegpRegistration> AegpRegistrations() {
  std::lock_guard<std::mutex> lock(S_registrations_mutex);
  return S_registrations;
}

}  // namespace sim
