#include "SimHost.h"

namespace sim {
void RegisterBasicSuites(SimHost&) {}
}  // namespace sim
