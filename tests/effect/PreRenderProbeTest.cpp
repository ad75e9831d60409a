// The motion-blur probe over the simulated host's composition settings.
#include <gtest/gtest.h>

#include "PreRenderRig.h"
#include "effect/MotionSamples.h"

namespace {

using prerender_test::PreRenderRig;

TEST(ProbeMotionBlur, BothSwitchesOnGiveTheCompositionsShutter) {
  PreRenderRig rig;
  rig.EnableMotionBlur();
  const MotionBlurInfo blur = ProbeMotionBlur(&rig.in);
  EXPECT_TRUE(blur.enabled);
  EXPECT_EQ(blur.shutterAngle, 180.0);
  EXPECT_EQ(blur.shutterPhase, -90.0);
  EXPECT_EQ(blur.samples, 16);
  EXPECT_EQ(blur.frameTicks, 100);  // 2400 ticks a second at 24 fps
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

TEST(ProbeMotionBlur, ShutterAngleAndPhaseAreTheCompositions) {
  const struct {
    A_Ratio angle, phase;
    double angleDegrees, phaseDegrees;
  } cases[] = {
      {{1, 4}, {-1, 8}, 90.0, -45.0},
      {{3, 4}, {1, 8}, 270.0, 45.0},
      {{720, 720}, {0, 360}, 360.0, 0.0},
  };
  for (const auto& c : cases) {
    PreRenderRig rig;
    rig.EnableMotionBlur();
    rig.comp->shutterAngle = c.angle;
    rig.comp->shutterPhase = c.phase;
    const MotionBlurInfo blur = ProbeMotionBlur(&rig.in);
    EXPECT_TRUE(blur.enabled);
    EXPECT_EQ(blur.shutterAngle, c.angleDegrees);
    EXPECT_EQ(blur.shutterPhase, c.phaseDegrees);
  }
}

// One frame is floor(time_scale / fps + 0.5) ticks: rounded to the nearest tick, not cut.
TEST(ProbeMotionBlur, FrameLengthIsRoundedToTheNearestTick) {
  const struct {
    A_u_long timeScale;
    double fps;
    int32_t ticks;
  } cases[] = {
      {2400, 24.0, 100},
      {24000, 29.97, 801},  // 800.8
      {100, 29.97, 3},      // 3.34
      {30000, 29.97, 1001}, // 1001.001
      {2400, 29.97, 80},    // 80.08
      {1000, 60.0, 17},     // 16.67
  };
  for (const auto& c : cases) {
    PreRenderRig rig;
    rig.EnableMotionBlur();
    rig.comp->fps = c.fps;
    rig.in.time_scale = c.timeScale;
    EXPECT_EQ(ProbeMotionBlur(&rig.in).frameTicks, c.ticks) << c.timeScale << " at " << c.fps << " fps";
  }
}

TEST(ProbeMotionBlur, EverySwitchAndQueryMustHold) {
  const struct {
    const char* name;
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
