// Loading the plug-in module the way the host does, and the two entry points it exports.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "HostInterface.h"

namespace sim {

// The two exported functions. A test may also fill this with the static library's own
// functions to drive the effect without loading the module.
struct PluginEntryPoints {
  PF_PluginDataEntryFunc2 pluginDataEntry = nullptr;  // "PluginDataEntryFunction2"
  PF_EffectMainFunc effectMain = nullptr;             // "EffectMain"
};

// A loaded plug-in file. Like the host, the simulated host keeps a module loaded until the
// process ends: loading the same path again returns the same module, so the module's globals
// (its AEGP registration) persist across loads.
class PluginModule {
 public:
  // Throws std::runtime_error with the loader's message when the file cannot be loaded or
  // lacks one of the entry points.
  static const PluginModule& Load(const std::string& path);

  const std::string& path() const { return path_; }
  const PluginEntryPoints& entryPoints() const { return entryPoints_; }

 private:
  PluginModule(std::string path, PluginEntryPoints entryPoints)
      : path_(std::move(path)), entryPoints_(entryPoints) {}

  std::string path_;
  PluginEntryPoints entryPoints_;
};

// The module built with this host (the VANTREL_PLUGIN_PATH definition), or "" when unknown.
const char* DefaultPluginPath();

// The simulated browser: the addresses the plug-in asked to open, in order (see
// VantrelSimHost_OpenPage below).
std::vector<std::string> OpenedPages();
void ClearOpenedPages();

}  // namespace sim

// The plug-in opens web pages through this function when its host exports it (the Linux
// build has no browser of its own to call). Programs that load the plug-in export it by
// linking with ENABLE_EXPORTS.
#if defined(_WIN32)
extern "C" void VantrelSimHost_OpenPage(const char* address);
#else
extern "C" __attribute__((visibility("default"))) void VantrelSimHost_OpenPage(const char* address);
#endif
