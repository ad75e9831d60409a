// "PF ANSI Suite" 1 and "AEGP Utility Suite" 13 of the simulated host, and what tests can
// observe of them.
#pragma once

#include <string>
#include <vector>

#include "SimHost.h"

namespace sim {

// One successful AEGP_RegisterWithAEGP call.
struct AegpRegistration {
  AEGP_GlobalRefcon refcon = nullptr;
  std::string name;
  AEGP_PluginID id = 0;
};

// Plug-in ids start here, so an id that was never handed out (0) stands out.
inline constexpr AEGP_PluginID kFirstAegpPluginId = 101;

// Registrations made since the current host was created, in order.
std::vector<AegpRegistration> AegpRegistrations();

}  // namespace sim
