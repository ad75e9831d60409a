// A frame at a time other than 0: every control and every own mask is checked out at the
// frame's current time, time step and time scale, so controls and masks animated in the
// simulated host take their values at that time; own masks go back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "MaskBuilders.h"

namespace {

// 1.5 s at 24 ticks a second, one frame of 2 ticks.
constexpr A_long kTime = 36;
constexpr A_long kStep = 2;
constexpr A_u_long kScale = 24;
const std::string kAt = " at 36/2/24";

class FrameTimeTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    if (HasFatalFailure()) return;
    driver.settings.current_time = kTime;
    driver.settings.time_step = kStep;
    driver.settings.time_scale = kScale;
    driver.settings.width = 32;
    driver.settings.height = 32;
    // No "Paths Layer" names a layer, so the frame marks the effect layer's own masks.
    for (int slot = 0; slot < kPathsLayerCount; ++slot) host.effect().layerParams[PathsLayerParam(slot)] = 0;
    // Two squares crossing at (12, 7) and (7, 12).
    sim::AddMask(layer, SquareOutline(2, 2, 10));
    sim::AddMask(layer, SquareOutline(7, 7, 10));
    host.ClearLog();
  }

  // "Dot Size" from 0 at 0 s to 12 at 3 s: 6 at the frame's time, radius 6.
  void AnimateDotSize() {
    host.effect().animatedParams[kParamDotSize].Add(0.0, 0.0);
    host.effect().animatedParams[kParamDotSize].Add(3.0, 12.0);
  }

  // Along the row of the crossing (12, 7): pixel 16 lies 4.53 away, 17 lies 5.52 away and 18
  // lies 6.52 away, so a radius of 6 covers them fully, in part, and not at all.
  void ExpectRadiusSix() {
    double p[4];
    output.GetRaw(16, 7, p);
    EXPECT_EQ(p[0], 255);
    output.GetRaw(17, 7, p);
    EXPECT_GT(p[0], 0);
    EXPECT_LT(p[0], 255);
    output.GetRaw(18, 7, p);
    EXPECT_EQ(p[0], 0);
  }

  // Every check-out of that name was at the frame's time.
  void ExpectAllAtTheFrameTime(const char* call) {
    const std::vector<std::string> details = host.CallDetails(call);
    EXPECT_FALSE(details.empty()) << call;
    for (const std::string& d : details)
      EXPECT_TRUE(d.size() > kAt.size() && d.compare(d.size() - kAt.size(), kAt.size(), kAt) == 0) << call << ": " << d;
  }
};

TEST_F(FrameTimeTest, SmartFrameChecksEverythingOutAtTheFrameTime) {
  AnimateDotSize();
  ASSERT_EQ(sim::RunSmartFrame(driver, &frame), PF_Err_NONE);
  ExpectRadiusSix();
  ExpectAllAtTheFrameTime("checkout_param");
  ExpectAllAtTheFrameTime("PF_CheckoutPath");
  // Pre-render reads "Dot Size" not at all; smart render reads it once.
  const std::vector<std::string> details = host.CallDetails("checkout_param");
  EXPECT_EQ(std::count(details.begin(), details.end(), "param " + std::to_string(kParamDotSize) + kAt), 1);
}

TEST_F(FrameTimeTest, LegacyRenderGetsTheControlsAtTheFrameTime) {
  AnimateDotSize();
  ASSERT_EQ(sim::RunLegacyRender(driver, &frame), PF_Err_NONE);
  ExpectRadiusSix();
  ExpectAllAtTheFrameTime("PF_CheckoutPath");
}

// "Grow Bounds" from 0 at 0 s to 20 at 3 s is 10 at the frame's time.
TEST_F(FrameTimeTest, PreRenderReadsGrowBoundsAtTheFrameTime) {
  host.effect().animatedParams[kParamGrowBounds].Add(0.0, 0.0);
  host.effect().animatedParams[kParamGrowBounds].Add(3.0, 20.0);
  PF_PreRenderOutput pre{};
  ASSERT_EQ(sim::RunSmartPreRender(driver, &frame, &pre), PF_Err_NONE);
  EXPECT_EQ(pre.max_result_rect.left, -10);
  EXPECT_EQ(pre.max_result_rect.bottom, 32 + 10);
  sim::DeletePreRenderData(driver, pre);
  ExpectAllAtTheFrameTime("checkout_param");
}

// The second square moves from (7, 7) at 0 s to (13, 7) at 3 s: at 1.5 s it lies at (10, 7),
// so the masks cross at (12, 7) and (10, 12), not at (7, 12).
void MoveSecondSquare(sim::Layer* layer) {
  layer->masks[1]->outline = sim::Keyed<sim::Outline>{};
  layer->masks[1]->outline.Add(0.0, SquareOutline(7, 7, 10));
  layer->masks[1]->outline.Add(3.0, SquareOutline(13, 7, 10));
}

TEST_F(FrameTimeTest, PreRenderFindsTheCrossingsOfANamedLayerAtTheFrameTime) {
  MoveSecondSquare(layer);
  host.effect().layerParams[PathsLayerParam(0)] = layer->id;
  host.effect().params[kParamDotSize].u.fs_d.value = 1.0;  // radius 1
  ASSERT_EQ(sim::RunSmartFrame(driver, &frame), PF_Err_NONE);
  EXPECT_EQ(host.CallCount("PF_CheckoutPath"), 0);  // the block holds the crossings
  double p[4];
  output.GetRaw(10, 12, p);
  EXPECT_GT(p[0], 0);
  output.GetRaw(7, 12, p);
  EXPECT_EQ(p[0], 0);
}

TEST_F(FrameTimeTest, OwnMasksAreReadAtTheFrameTimeAndGoBackUnchanged) {
  MoveSecondSquare(layer);
  host.effect().params[kParamDotSize].u.fs_d.value = 1.0;  // radius 1
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "smart");
    host.ClearLog();
    ASSERT_EQ(legacy ? sim::RunLegacyRender(driver, &frame) : sim::RunSmartFrame(driver, &frame), PF_Err_NONE);
    double p[4];
    output.GetRaw(10, 12, p);
    EXPECT_GT(p[0], 0);
    output.GetRaw(7, 12, p);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(host.CallDetails("PF_CheckoutPath"), (std::vector<std::string>{"path 1" + kAt, "path 2" + kAt}));
    EXPECT_EQ(host.CallDetails("PF_CheckinPath"), (std::vector<std::string>{"path 1 changed 0", "path 2 changed 0"}));
  }
}

}  // namespace
