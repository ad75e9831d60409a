// A suite straight from the simulated host's basic suite, for the tests of the suites
// themselves. The suite stays acquired.
#pragma once

#include <gtest/gtest.h>

#include "SimHost.h"

template <class Suite>
const Suite* Acquire(sim::SimHost& host, const char* name, A_long version) {
  const void* p = nullptr;
  EXPECT_EQ(host.BasicSuite()->AcquireSuite(name, version, &p), 0) << name;
  return static_cast<const Suite*>(p);
}
