// The one way the effect's code reaches the host interface. A build against another
// declaration of the same interface swaps this header and its include directory.
#pragma once

#include "hostdecl/AEGP_SuiteHandler.h"
#include "hostdecl/AEGP_Suites.h"
#include "hostdecl/PF_Effect.h"
#include "hostdecl/PF_Suites.h"
