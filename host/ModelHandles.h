// How the AEGP suites over the project model hand out and read back its records: a layer,
// composition, item or project handle is the record's address, and the plug-in owns none.
#pragma once

#include <mutex>

#include "SimHost.h"

namespace sim {

inline Layer* LayerOf(AEGP_LayerH h) { return reinterpret_cast<Layer*>(h); }
inline AEGP_LayerH HandleOf(Layer* l) { return reinterpret_cast<AEGP_LayerH>(l); }
inline Comp* CompOf(AEGP_CompH h) { return reinterpret_cast<Comp*>(h); }
inline AEGP_CompH HandleOf(Comp* c) { return reinterpret_cast<AEGP_CompH>(c); }
inline Item* ItemOf(AEGP_ItemH h) { return reinterpret_cast<Item*>(h); }
inline AEGP_ItemH HandleOf(Item* i) { return reinterpret_cast<AEGP_ItemH>(i); }
inline AEGP_ProjectH HandleOf(Project* p) { return reinterpret_cast<AEGP_ProjectH>(p); }

}  // namespace sim

// Opens a suite function over the model: records the call, returns the error a test injected
// for it, and holds the model lock for the rest of the function.
#define SIM_CALL(name)                                                       \
  if (A_Err simErr = ::sim::SimHost::Current().Call(name)) return simErr; \
  std::lock_guard<std::recursive_mutex> modelLock(::sim::SimHost::Current().modelMutex())
