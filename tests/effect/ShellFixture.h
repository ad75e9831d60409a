// A simulated host driving the static library's own entry points, with the process-wide
// registration reset for each test and restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include "BasicSuites.h"
#include "FrameDriver.h"
#include "PluginModule.h"
#include "SimHost.h"
#include "effect/Vantrel.h"

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : wasRegistered_(S_aegp_registered.load()), oldPluginId_(S_aegp_plugin_id) {
    S_aegp_registered.store(false);
    S_aegp_plugin_id = 0;
    sim::ClearOpenedPages();
  }
  ~ShellTest() override {
    S_aegp_registered.store(wasRegistered_);
    S_aegp_plugin_id = oldPluginId_;
  }

  sim::SimHost host;
  sim::FrameDriver driver{host, sim::PluginEntryPoints{&PluginDataEntryFunction2, &EffectMain}};

 private:
  bool wasRegistered_;
  AEGP_PluginID oldPluginId_;
};
