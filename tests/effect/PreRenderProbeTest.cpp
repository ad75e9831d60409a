// The motion-blur probe over the simulated host's composition settings.
#include <gtest/gtest.h>

#include "PreRenderRig.h"
#include "effect/MotionSamples.h"

namespace {

using prerender_test::PreRenderRig;

TEST(ProbeMotionBlur, BothSwitchesOnGiveTheCompositionsShutter) {
  PreRenderRig rig;
  rig.EnableMotionBlur();
  // With both the layer and composition switches on, the probe reports the composition's shutter
  // angle and phase, 16 samples, and a frame of 2400 / 24 = 100 ticks.
  const MotionBlurInfo blur = ProbeMotionBlur(&rig.in);
  EXPECT_TRUE(blur.enabled);
  EXPECT_EQ(blur.shutterAngle, 180.0);
  EXPECT_EQ(blur.shutterPhase, -90.0);
  EXPECT_EQ(blur.samples, 16);
  EXPECT_EQ(blur.frameTicks, 100);  // 2400 ticks a second at 24 fps
  // Every suite the probe opened is released again.
  EXPECT_TRUE(rig.host.OpenSuites().empty());
}

TEST(ProbeMotionBlur, SuggestedSampleCountIsKeptBetweenTwoAndThirtyTwo) {
  const struct {
    A_long suggested;
    int32_t samples;
  } cases[] = {{0, 2}, {1, 2}, {-5, 2}, {2, 2}, {16, 16}, {32, 32}, {33, 32}, {40, 32}};
  for (const auto& c : cases) {
    PreRenderRig rig;
    rig.EnableMotionBlur();
    rig.comp->suggestedSamples = c.suggested;
    EXPECT_EQ(ProbeMotionBlur(&rig.in).samples, c.samples) << "suggested " << c.suggested;
  }
}

TEST(ProbeMotionBlur, FailingSampleQueryKeepsSixteen) {
  PreRenderRig rig;
  rig.EnableMotionBlur();
  rig.comp->suggestedSamples = 5;
  // When the sample query fails, the default of 16 is kept rather than the 5 stored in the
  // composition.
  rig.host.FailCall("AEGP_GetCompSuggestedMotionBlurSamples");
  const MotionBlurInfo blur = ProbeMotionBlur(&rig.in);
  EXPECT_TRUE(blur.enabled);
  EXPECT_EQ(blur.samples, 16);
}

TEST(ProbeMotionBlur, FrameRateAndShutterAngleThresholds) {
  const struct {
    double fps;
    A_Ratio angle;
    bool enabled;
  } cases[] = {
      {0.001, {180, 360}, false},     // at most 0.001 fps is no frame
      {0.0011, {180, 360}, true},     //
      {0.0, {180, 360}, false},       //
      {24.0, {1, 36000}, false},      // exactly 0.01 degrees
      {24.0, {11, 360000}, true},     // 0.011 degrees
      {24.0, {0, 360}, false},        //
      {24.0, {-180, 360}, false},     //
      {24.0, {180, 0}, false},        // no denominator
  };
  for (const auto& c : cases) {
    PreRenderRig rig;
    rig.EnableMotionBlur();
    rig.comp->fps = c.fps;
    rig.comp->shutterAngle = c.angle;
    EXPECT_EQ(ProbeMotionBlur(&rig.in).enabled, c.enabled) << "fps " << c.fps << " angle " << c.angle.num << "/"
                                                           << c.angle.den;
  }
}

TEST(ProbeMotionBlur, EverySwitchAndQueryMustHold) {
  const struct {
    const char* name;
    // Each case breaks exactly one switch or query. Each one alone turns blur off, and no suite
    // may stay open afterwards.
    void (*setUp)(PreRenderRig&);
  } cases[] = {
      {"layer switch off", [](PreRenderRig& r) { r.effectLayer->flags &= ~AEGP_LayerFlag_MOTION_BLUR; }},
      {"composition switch off", [](PreRenderRig& r) { r.comp->flags = 0; }},
      {"phase without denominator", [](PreRenderRig& r) { r.comp->shutterPhase = A_Ratio{-90, 0}; }},
      {"effect layer query fails", [](PreRenderRig& r) { r.host.FailCall("AEGP_GetEffectLayer"); }},
      {"layer flags query fails", [](PreRenderRig& r) { r.host.FailCall("AEGP_GetLayerFlags"); }},
      {"parent query fails", [](PreRenderRig& r) { r.host.FailCall("AEGP_GetLayerParentComp"); }},
      {"composition flags query fails", [](PreRenderRig& r) { r.host.FailCall("AEGP_GetCompFlags"); }},
      {"shutter query fails", [](PreRenderRig& r) { r.host.FailCall("AEGP_GetCompShutterAnglePhase"); }},
      {"frame rate query fails", [](PreRenderRig& r) { r.host.FailCall("AEGP_GetCompFramerate"); }},
  };
  for (const auto& c : cases) {
    PreRenderRig rig;
    rig.EnableMotionBlur();
    c.setUp(rig);
    EXPECT_FALSE(ProbeMotionBlur(&rig.in).enabled) << c.name;
    EXPECT_TRUE(rig.host.OpenSuites().empty()) << c.name;
  }
}

TEST(ProbeMotionBlur, MissingSuiteThrowsAndReleasesTheOthers) {
  PreRenderRig rig;
  rig.EnableMotionBlur();
  // A missing suite is thrown as an int error code rather than reported as blur off. Suites
  // already acquired are still released.
  rig.host.Withhold(kAEGPCompSuite);
  try {
    ProbeMotionBlur(&rig.in);
    FAIL() << "expected the missing-suite error";
  } catch (int err) {
    EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
  }
  EXPECT_TRUE(rig.host.OpenSuites().empty());
}

}  // namespace
