// Frames run through the effect's entry points by the simulated host: a 32 x 32 composition
// with the effect's layer, 8-bit input and output worlds and the frame that carries them.
// Every test ends with each host object given back and every suite released.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "effect/Vantrel.h"
#include "host/FrameRender.h"

class FrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Comp* comp = host.project().AddComp("Comp", 32, 32, 24.0);
    layer = host.project().AddLayer(comp, "Effect layer");
    host.effect().layer = layer;
    ASSERT_EQ(driver.Start(), PF_Err_NONE);
    sim::PrepareFrameHost(driver);
    frame.input = input.def();
    frame.output = output.def();
    frame.preRenderLayers[0] = sim::PreRenderLayer{true, PF_LRect{0, 0, 32, 32}};
    frame.request.rect = PF_LRect{0, 0, 32, 32};
    host.ClearLog();
  }
  void TearDown() override {
    for (const std::string& p : host.ledger().Problems()) ADD_FAILURE() << p;
    EXPECT_TRUE(host.OpenSuites().empty());
  }

  sim::SimHost host;
  sim::FrameDriver driver{host, sim::PluginEntryPoints{&PluginDataEntryFunction2, &EffectMain}};
  sim::Layer* layer = nullptr;
  sim::OwnedWorld input{PF_PixelFormat_ARGB32, 32, 32};
  sim::OwnedWorld output{PF_PixelFormat_ARGB32, 32, 32};
  sim::FrameContext frame;
};
