// A simulated host with one shape layer whose Contents the tests fill, and a walk over them
// the way the layer reader does it: layer root, "ADBE Root Vectors Group", CollectShapeGroup.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HostInterface.h"
#include "LedgerChecks.h"
#include "ShapeBuilder.h"
#include "SimHost.h"
#include "shapes/ContentsWalk.h"

// The simulated host takes any plug-in id; the walk must pass on the one it is given.
inline constexpr AEGP_PluginID kWalkPluginId = 77;

struct ShapeWalkResult {
  std::vector<OpPath> paths;
  bool lengthError = false;  // the walk threw std::length_error
  int thrownInt = 0;         // the walk threw this int
};

class ShapeWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Comp* comp = host.project().AddComp("Comp", 200, 200, 24.0);
    layer = host.project().AddLayer(comp, "Shapes");
    contents = sim::MakeShapeContents(layer);
  }

  // arm runs once the Contents stream was found, just before the walk (to set faults).
  ShapeWalkResult Walk(const std::function<void()>& arm = {}) {
    ShapeWalkResult r;
    AEGP_StreamRefH root = nullptr, list = nullptr;
    {
      AEGP_SuiteHandler suites(host.BasicSuite());
      EXPECT_EQ(suites.DynamicStreamSuite5()->AEGP_GetNewStreamRefForLayer(
                    0, reinterpret_cast<AEGP_LayerH>(layer), &root), PF_Err_NONE);
      list = FindChildStreamByMatchName(suites, kWalkPluginId, root, "ADBE Root Vectors Group");
      EXPECT_NE(list, nullptr);
    }
    if (arm) arm();
    try {
      AEGP_SuiteHandler suites(host.BasicSuite());
      CollectShapeGroup(suites, kWalkPluginId, list, A_Time{0, 24}, &r.paths);
    } catch (const std::length_error&) {
      r.lengthError = true;
    } catch (int e) {
      r.thrownInt = e;
    }
    host.ClearFaults();
    for (const char* s : {"AEGP Stream Suite", "AEGP Dynamic Stream Suite", "AEGP Mask Outline Suite"})
      host.Offer(s);
    AEGP_SuiteHandler suites(host.BasicSuite());
    if (list) suites.StreamSuite11()->AEGP_DisposeStream(list);
    suites.StreamSuite11()->AEGP_DisposeStream(root);
    return r;
  }

  // Every handle given was returned exactly once, always the most recent one still live.
  void ExpectInnermostFirst() { EXPECT_TRUE(DisposedInnermostFirst(host.ledger())); }

  sim::SimHost host;
  sim::Layer* layer = nullptr;
  sim::StreamNode* contents = nullptr;
};
