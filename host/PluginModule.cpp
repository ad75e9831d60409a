/*
 * Loads a plug-in file once per path and keeps it loaded for the whole process. Load looks the
 * path up in a cache and opens the module only on the first request. It looks up both entry points
 * or throws, and caches the module only when both are found. Separately, a mutex-guarded list
 * collects the addresses the plug-in passes to the exported VantrelSimHost_OpenPage, for tests to
 * read and clear.
 */
#include "PluginModule.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sim {

namespace {

// Keyed by the exact path string. Entries are never erased, so returned references stay valid.
std::mutex S_modules_mutex;
std::map<std::string, std::unique_ptr<PluginModule>> S_modules;

std::mutex S_pages_mutex;
std::vector<std::string> S_pages;

// The two entry points through the platform's symbol lookup.
template <class Lookup>
PluginEntryPoints EntryPointsOf(const std::string& path, Lookup lookup) {
  auto symbol = [&](const char* name) -> void* {
    void* p = lookup(name);
    // The message names the missing export, and nothing is cached.
    if (!p) throw std::runtime_error(path + " does not export " + name);
    return p;
  };
  PluginEntryPoints entry;
  entry.pluginDataEntry = reinterpret_cast<PF_PluginDataEntryFunc2>(symbol("PluginDataEntryFunction2"));
  entry.effectMain = reinterpret_cast<PF_EffectMainFunc>(symbol("EffectMain"));
  return entry;
}

#if defined(_WIN32)

// Never freed: the host keeps its plug-ins loaded.
PluginEntryPoints LoadEntryPoints(const std::string& path) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) throw std::runtime_error("cannot load " + path + ": error " + std::to_string(GetLastError()));
  return EntryPointsOf(path, [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); });
}

#else

// RTLD_NODELETE: the host keeps its plug-ins loaded; RTLD_LOCAL keeps the module's symbols
// apart from the host's own.
PluginEntryPoints LoadEntryPoints(const std::string& path) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) {
    const char* why = dlerror();
    throw std::runtime_error("cannot load " + path + ": " + (why ? why : "unknown error"));
  }
  return EntryPointsOf(path, [&](const char* name) { return dlsym(module, name); });
}

#endif

}  // namespace

const PluginModule& PluginModule::Load(const std::string& path) {
  // Held across the platform load, so two threads asking for the same path load it once.
  std::lock_guard<std::mutex> lock(S_modules_mutex);
  auto it = S_modules.find(path);
  if (it == S_modules.end()) {
    std::unique_ptr<PluginModule> module(new PluginModule(path, LoadEntryPoints(path)));
    it = S_modules.emplace(path, std::move(module)).first;
  }
  return *it->second;
}

const char* DefaultPluginPath() {
#if defined(VANTREL_PLUGIN_PATH)
  // Supplied as a build definition.
  return VANTREL_PLUGIN_PATH;
#else
  return "";
#endif
}

std::vector<std::string> OpenedPages() {
  std::lock_guard<std::mutex> lock(S_pages_mutex);
  // Returns a copy, so the caller reads it without holding the lock.
  return S_pages;
}

void ClearOpenedPages() {
  std::lock_guard<std::mutex> lock(S_pages_mutex);
  S_pages.clear();
}

}  // namespace sim

extern "C" void VantrelSimHost_OpenPage(const char* address) {
  std::lock_guard<std::mutex> lock(sim::S_pages_mutex);
  // A null address is recorded as an empty entry, so the call count is kept.
  sim::S_pages.emplace_back(address ? address : "");
}
