// Smart and legacy render as the host runs them: check-out and check-in order, error
// precedence, instance slots, and a frame from pre-render to the block's deleter.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "MaskBuilders.h"
#include "effect/Vantrel.h"
#include "host/FrameRender.h"

namespace {

// Lists parameter indices from 1 up to kParamCount - 1, leaving out each instance layer slot and
// each paths layer parameter. Index 0 is never listed. The tests expect parameters to be checked
// out, and back in, in exactly this order.
std::vector<int> CheckedOutParams() {
  std::vector<int> out;
  for (int i = 1; i < kParamCount; ++i) {
    bool layer = i >= kParamInstanceLayer1 && i < kParamInstanceLayer1 + kInstanceLayerCount;
    for (int g = 0; g < kPathsLayerCount; ++g) layer = layer || i == PathsLayerParam(g);
    if (!layer) out.push_back(i);
  }
  return out;
}

// Keeps the entries of CheckedOutParams that are at most last, in the same order. Upto(30) gives
// 25 indices, so the 26th parameter check-out is the next listed index, 36.
std::vector<int> Upto(int last) {
  std::vector<int> out;
  for (int i : CheckedOutParams())
    if (i <= last) out.push_back(i);
  return out;
}

class SmartRenderTest : public ::testing::Test {
 protected:
  // Builds a 32 x 32 comp with one layer carrying the effect, then starts the driver. The frame's
  // input, output, pre-render layer 0 and request rect are all given the whole 32 x 32 area. The
  // log is cleared last so the counts read by the tests come from the frame alone.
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
  // Any problem the ledger recorded fails the test, as does any suite still open.
  void TearDown() override {
    for (const std::string& p : host.ledger().Problems()) ADD_FAILURE() << p;
    EXPECT_TRUE(host.OpenSuites().empty());
  }

  // Instance slots 1 and 3 ("Layer 2" and "Layer 4") hold worlds.
  void SetSlotsTwoAndFour() {
    frame.instances[1] = instance2.def();
    frame.instances[3] = instance4.def();
  }

  // Collects parameter events in ledger order: given true for check-outs, false for check-ins. The
  // index is parsed from the event text starting at its seventh character.
  std::vector<int> ParamEvents(bool given) {
    std::vector<int> out;
    for (const sim::LedgerEvent& e : host.ledger().Events())
      if (e.kind == sim::HandleKind::ParamCheckout && e.given == given) out.push_back(std::stoi(e.what.substr(6)));
    return out;
  }

  // Returns the ids of every frame call with this name, in call order.
  std::vector<A_long> Ids(const char* name) const {
    std::vector<A_long> out;
    for (const sim::FrameCall& c : frame.calls)
      if (c.name == name) out.push_back(c.id);
    return out;
  }

  sim::SimHost host;
  // Drives the library's own entry points, as ShellTest does.
  sim::FrameDriver driver{host, sim::PluginEntryPoints{&PluginDataEntryFunction2, &EffectMain}};
  sim::Layer* layer = nullptr;
  sim::OwnedWorld input{PF_PixelFormat_ARGB32, 32, 32};
  sim::OwnedWorld output{PF_PixelFormat_ARGB32, 32, 32};
  // Worlds for instance slots 1 and 3; SetSlotsTwoAndFour wires them in.
  sim::OwnedWorld instance2{PF_PixelFormat_ARGB32, 2, 2};
  sim::OwnedWorld instance4{PF_PixelFormat_ARGB32, 2, 2};
  sim::FrameContext frame;
};

// The input (id 0) and output are checked out first. Then every instance slot, ids 31 to 35, is
// asked for, but only the two slots holding worlds are checked back in.
TEST_F(SmartRenderTest, ChecksOutAndInInOrder) {
  SetSlotsTwoAndFour();
  ASSERT_EQ(sim::RunSmartRender(driver, &frame, nullptr), PF_Err_NONE);
  ASSERT_GE(frame.calls.size(), 7u);
  const std::vector<std::pair<std::string, A_long>> head = {
      {"checkout_layer_pixels", 0},  {"checkout_output", 0},       {"checkout_layer_pixels", 31},
      {"checkout_layer_pixels", 32}, {"checkout_layer_pixels", 33}, {"checkout_layer_pixels", 34},
      {"checkout_layer_pixels", 35}};
  for (size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ(frame.calls[i].name, head[i].first) << i;
    EXPECT_EQ(frame.calls[i].id, head[i].second) << i;
  }
  EXPECT_EQ(Ids("checkin_layer_pixels"), (std::vector<A_long>{32, 34}));
  EXPECT_EQ(ParamEvents(true), CheckedOutParams());
  EXPECT_EQ(ParamEvents(false), CheckedOutParams());
  // One host fill shows that Render ran between check-out and check-in.
  EXPECT_EQ(host.CallCount("fill"), 1);  // Render ran
}

TEST_F(SmartRenderTest, FailedParameterCheckoutChecksInThoseBeforeIt) {
  SetSlotsTwoAndFour();
  host.FailCall("checkout_param", 26, 77);  // the 26th check-out is parameter 36
  EXPECT_EQ(sim::RunSmartRender(driver, &frame, nullptr), 77);
  const std::vector<int> before36 = {1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15, 16, 17, 19, 20, 21, 22, 24, 25, 26,
                                     27, 28, 29, 30};
  EXPECT_EQ(Upto(30), before36);
  // Exactly the 25 parameters already checked out are returned, in order, before the error is
  // reported. The instance worlds are still returned too.
  EXPECT_EQ(ParamEvents(false), before36);
  EXPECT_EQ(host.CallCount("fill"), 0);  // Render was not called
  EXPECT_EQ(Ids("checkin_layer_pixels"), (std::vector<A_long>{32, 34}));
}

TEST_F(SmartRenderTest, FailedCheckinIsTheResultAndTheRestAreStillCheckedIn) {
  SetSlotsTwoAndFour();
  host.FailCall("checkin_param", 35, 88);  // the 35th check-in is parameter 45
  // A failed check-in becomes the result, yet the ledger still shows a check-in event for every
  // parameter.
  EXPECT_EQ(sim::RunSmartRender(driver, &frame, nullptr), 88);
  EXPECT_EQ(ParamEvents(false), CheckedOutParams());
  EXPECT_EQ(Ids("checkin_layer_pixels"), (std::vector<A_long>{32, 34}));
}

TEST_F(SmartRenderTest, RenderErrorStandsBeforeALaterCheckinError) {
  // The render error, 55, wins over the later check-in error, 66.
  host.FailCall("fill", 0, 55);
  host.FailCall("checkin_param", 1, 66);
  EXPECT_EQ(sim::RunSmartRender(driver, &frame, nullptr), 55);
  EXPECT_EQ(ParamEvents(false), CheckedOutParams());
}

TEST_F(SmartRenderTest, InputOrOutputCheckoutErrorEndsAtOnce) {
  SetSlotsTwoAndFour();
  // The first layer-pixels check-out is the input; when it fails, the output is never asked for.
  host.FailCall("checkout_layer_pixels", 1, 44);
  EXPECT_EQ(sim::RunSmartRender(driver, &frame, nullptr), 44);
  EXPECT_TRUE(Ids("checkout_output").empty());
  // Faults and the call list are reset so the second half starts clean.
  host.ClearFaults();
  frame.calls.clear();
  host.FailCall("checkout_output", 1, 45);
  EXPECT_EQ(sim::RunSmartRender(driver, &frame, nullptr), 45);
  EXPECT_EQ(Ids("checkout_layer_pixels"), (std::vector<A_long>{0}));
  // When the output check-out fails, only the input was checked out and no parameter was touched.
  EXPECT_EQ(host.CallCount("checkout_param"), 0);
}

TEST_F(SmartRenderTest, NullOutputReturnsNoneAndChecksNothingIn) {
  SetSlotsTwoAndFour();
  frame.output = nullptr;
  EXPECT_EQ(sim::RunSmartRender(driver, &frame, nullptr), PF_Err_NONE);
  EXPECT_EQ(host.CallCount("checkout_param"), 0);
  EXPECT_TRUE(Ids("checkin_layer_pixels").empty());
  // The two instance checkouts are left to the host, which returns them at the frame's end.
  EXPECT_EQ(sim::ReleaseLeftoverCheckouts(&frame), 2);
}

TEST_F(SmartRenderTest, InstanceCheckoutErrorLeavesTheSlotEmpty) {
  SetSlotsTwoAndFour();
  // A failed instance check-out is not the frame's result; the slot is treated as empty and never
  // checked in.
  host.FailCall("checkout_layer_pixels", 3, 12);  // id 32, after the input and id 31
  EXPECT_EQ(sim::RunSmartRender(driver, &frame, nullptr), PF_Err_NONE);
  EXPECT_EQ(Ids("checkin_layer_pixels"), (std::vector<A_long>{34}));
}

// A path query suite whose first call throws, as a host or allocation failure inside Render would.
A_Err ThrowingNumPaths(PF_ProgPtr, A_long*) { throw std::bad_alloc(); }
A_Err ThrowingPathInfo(PF_ProgPtr, A_long, PF_PathID*) { throw std::bad_alloc(); }
A_Err ThrowingCheckout(PF_ProgPtr, PF_PathID, A_long, A_long, A_u_long, PF_PathOutlinePtr*) {
  throw std::bad_alloc();
}
A_Err ThrowingCheckin(PF_ProgPtr, PF_PathID, PF_Boolean, PF_PathOutlinePtr) { throw std::bad_alloc(); }

TEST_F(SmartRenderTest, ExceptionInRenderIsTheResultAndEverythingIsCheckedIn) {
  SetSlotsTwoAndFour();
  // Static so the suite table outlives the registration.
  static const PF_PathQuerySuite1 throwing{&ThrowingNumPaths, &ThrowingPathInfo, &ThrowingCheckout, &ThrowingCheckin};
  host.RegisterSuite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, &throwing);
  // The bad_alloc from the suite surfaces as PF_Err_OUT_OF_MEMORY. Every parameter and both
  // instance worlds are still returned.
  EXPECT_EQ(sim::RunSmartRender(driver, &frame, nullptr), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(ParamEvents(false), CheckedOutParams());
  EXPECT_EQ(Ids("checkin_layer_pixels"), (std::vector<A_long>{32, 34}));
}

TEST_F(SmartRenderTest, WithoutBlockTheOwnMasksAreMarked) {
  sim::AddMask(layer, SquareOutline(2, 2, 10));
  // Squares of side 10 at (2, 2) and (7, 7) cross at (12, 7) and (7, 12).
  sim::AddMask(layer, SquareOutline(7, 7, 10));  // crossings at (12, 7) and (7, 12)
  ASSERT_EQ(sim::RunSmartRender(driver, &frame, nullptr), PF_Err_NONE);
  // Default "Dot Size" 20 and "Dot Color" red: the crossing pixels are opaque red.
  double p[4];
  // GetRaw fills alpha, red, green, blue in that order.
  output.GetRaw(12, 7, p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[3], 0);
}

TEST_F(SmartRenderTest, LegacyRenderTakesInstanceWorldsFromTheLayerParameters) {
  sim::AddMask(layer, SquareOutline(2, 2, 10));
  sim::AddMask(layer, SquareOutline(7, 7, 10));
  sim::OwnedWorld instance3(PF_PixelFormat_ARGB32, 1, 1);
  instance3.SetRaw(0, 0, 255, 10, 200, 30);
  // Only the legacy path's instance slot 2 holds a world here.
  frame.instances[2] = instance3.def();  // "Layer 3"
  ASSERT_EQ(sim::RunLegacyRender(driver, &frame), PF_Err_NONE);
  // A 1x1 copy on the crossing (12, 7) covers a quarter of each of the four pixels around it.
  double p[4];
  output.GetRaw(11, 6, p);
  // A quarter of 255 rounds to 64. Green stays 200 because the colour is stored straight, not
  // premultiplied.
  EXPECT_EQ(p[0], 64);
  EXPECT_EQ(p[2], 200);
  output.GetRaw(20, 20, p);
  // Far from both crossings, the output stays transparent.
  EXPECT_EQ(p[0], 0);
}

TEST_F(SmartRenderTest, WholeFrameFreesTheBlockThroughItsDeleter) {
  sim::AddMask(layer, SquareOutline(2, 2, 10));
  sim::AddMask(layer, SquareOutline(7, 7, 10));
  // Runs the whole frame from pre-render through render.
  ASSERT_EQ(sim::RunSmartFrame(driver, &frame), PF_Err_NONE);
  double p[4];
  output.GetRaw(12, 7, p);
  EXPECT_EQ(p[0], 255);  // no "Paths Layer" named: the own masks are marked
  // No pre-render data remains outstanding, so the block was freed through its deleter.
  EXPECT_EQ(host.ledger().Outstanding(sim::HandleKind::PreRenderData), 0u);
}

}  // namespace
