// The simulated host's side of the command protocol: parameter callbacks, host handles and
// the registration record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameDriver.h"
#include "SimHost.h"

namespace {

// A stand-in plug-in whose ParamsSetup declares a layer defaulting to its own layer, one
// defaulting to none, and a checkbox.
PF_Err TinyEffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*, void*) {
  // Only parameter setup does any work; every other command succeeds at once.
  if (cmd != PF_Cmd_PARAMS_SETUP) return PF_Err_NONE;
  PF_ParamDef def{};
  def.param_type = PF_Param_LAYER;
  def.u.ld.dephault = PF_LayerDefault_MYSELF;
  // Index -1 appends, so the three calls make params 1, 2 and 3 after the input the host keeps at
  // index 0.
  if (PF_Err err = PF_ADD_PARAM(in_data, -1, &def)) return err;
  def.u.ld.dephault = PF_LayerDefault_NONE;
  if (PF_Err err = PF_ADD_PARAM(in_data, -1, &def)) return err;
  // The record is reset so that the checkbox carries none of the layer fields set above.
  def = PF_ParamDef{};
  def.param_type = PF_Param_CHECKBOX;
  def.u.bd.value = 1;
  def.uu.id = 9;
  if (PF_Err err = PF_ADD_PARAM(in_data, -1, &def)) return err;
  // The count includes the input: 1 plus the 3 added.
  out_data->num_params = 4;
  return PF_Err_NONE;
}

PF_Err TinyEntry(PF_PluginData* data, PF_PluginDataCB2 cb, SPBasicSuite*, const char*, const char*) {
  const A_u_char name[] = "Tiny";
  // The trailing null is the text the registration test expects to be recorded as absent; 1 and 4
  // come back as kind and reservedInfo.
  return cb(data, name, name, name, name, 1, 2, 3, 4, nullptr);
}

class FrameDriverTest : public ::testing::Test {
 protected:
  FrameDriverTest() {
    sim::Comp* comp = host.project().AddComp("Main", 100, 100, 24.0);
    layer = host.project().AddLayer(comp, "Effect");
    // The effect sits on this layer, so a layer parameter defaulting to its own layer resolves to
    // this layer's id.
    host.effect().layer = layer;
  }
  sim::SimHost host;
  // Members are built in declaration order, so host exists before the driver is built from it.
  sim::FrameDriver driver{host, sim::PluginEntryPoints{&TinyEntry, &TinyEffectMain}};
  sim::Layer* layer = nullptr;
};

TEST_F(FrameDriverTest, AddParamRecordsParamsAndLayerDefaults) {
  ASSERT_EQ(driver.ParamsSetup(), PF_Err_NONE);
  ASSERT_EQ(host.effect().params.size(), 4u);
  EXPECT_EQ(host.effect().params[0].param_type, PF_Param_LAYER);  // the input
  // layerParams maps a parameter index to a layer id, with 0 for no layer.
  EXPECT_EQ(host.effect().layerParams.at(1), layer->id);
  EXPECT_EQ(host.effect().layerParams.at(2), 0);
  EXPECT_EQ(host.effect().params[3].uu.id, 9);

  PF_InData in = driver.MakeInData();
  PF_ParamDef def{};
  // add_param accepts only -1 or the next free index, here 4; index 7 is rejected and adds
  // nothing, as the size check after the next call shows.
  EXPECT_NE(in.inter.add_param(in.effect_ref, 7, &def), PF_Err_NONE);  // neither -1 nor the next index
  EXPECT_EQ(in.inter.add_param(in.effect_ref, 4, &def), PF_Err_NONE);
  EXPECT_EQ(host.effect().params.size(), 5u);
}

TEST_F(FrameDriverTest, CheckoutHandsOutCopiesThatMustComeBackOnce) {
  ASSERT_EQ(driver.ParamsSetup(), PF_Err_NONE);
  PF_InData in = driver.MakeInData();
  PF_ParamDef param{};
  // The arguments after the index are time, step and scale; the value comes back in the caller's
  // own record.
  ASSERT_EQ(in.inter.checkout_param(in.effect_ref, 3, 0, 1, 24, &param), PF_Err_NONE);
  EXPECT_EQ(param.u.bd.value, 1);
  param.u.bd.value = 0;  // the copy is the plug-in's own
  EXPECT_EQ(host.effect().params[3].u.bd.value, 1);
  // Each check-out opens one ledger entry that its check-in closes.
  EXPECT_EQ(host.ledger().Outstanding(sim::HandleKind::ParamCheckout), 1u);
  EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &param), PF_Err_NONE);
  EXPECT_TRUE(host.ledger().Problems().empty());
  // A second check-in of the same copy finds no open entry: the call fails and the ledger records
  // a problem.
  EXPECT_NE(in.inter.checkin_param(in.effect_ref, &param), PF_Err_NONE);
  EXPECT_FALSE(host.ledger().Problems().empty());
}

TEST_F(FrameDriverTest, CheckoutFailures) {
  ASSERT_EQ(driver.ParamsSetup(), PF_Err_NONE);
  PF_InData in = driver.MakeInData();
  PF_ParamDef param{};
  // 4 is one past the last parameter, -1 one before the first, 1000 far outside.
  for (PF_ParamIndex bad : {-1, 4, 1000}) EXPECT_NE(in.inter.checkout_param(in.effect_ref, bad, 0, 1, 24, &param), PF_Err_NONE);
  host.FailCall("checkout_param", 1, 33);
  EXPECT_EQ(in.inter.checkout_param(in.effect_ref, 3, 0, 1, 24, &param), 33);
  // The failed check-out leaves nothing open, so nothing has to be checked back in.
  EXPECT_EQ(host.ledger().Outstanding(sim::HandleKind::ParamCheckout), 0u);
  // The injected error applies only to the call it was set for; the next one succeeds.
  EXPECT_EQ(in.inter.checkout_param(in.effect_ref, 3, 0, 1, 24, &param), PF_Err_NONE);
  EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &param), PF_Err_NONE);
}

// An animated control is handed out at the time asked for, linear between its keys and held
// beyond them; the log keeps the index and the time of every check-out.
TEST_F(FrameDriverTest, CheckoutGivesAnAnimatedControlAtTheRequestedTime) {
  ASSERT_EQ(driver.ParamsSetup(), PF_Err_NONE);
  PF_InData in = driver.MakeInData();
  PF_ParamDef slider{};
  slider.param_type = PF_Param_FLOAT_SLIDER;
  slider.u.fs_d.value = 7.0;
  // Param 4 is declared with 7.0; the keys below give 10 at 0.5 s and 30 at 2.5 s, so time/scale
  // 24/24 = 1 s gives 10 + 0.5/2 × 20 = 15, and 36/24 and 600/400 both give 1.5 s, hence 20;
  // -12/24 is -0.5 s, before the first key, hence 10.
  ASSERT_EQ(in.inter.add_param(in.effect_ref, 4, &slider), PF_Err_NONE);
  host.effect().animatedParams[4].Add(0.5, 10.0);
  host.effect().animatedParams[4].Add(2.5, 30.0);
  const struct {
    A_long time, step;
    A_u_long scale;
    double value;
  } cases[] = {
      {24, 1, 24, 15.0},      // 1 s
      {36, 2, 24, 20.0},      // 1.5 s
      {600, 100, 400, 20.0},  // 1.5 s in another scale
      {0, 1, 24, 10.0},       // before the first key
      {240, 1, 24, 30.0},     // after the last
      {-12, 1, 24, 10.0},
  };
  // Clearing the log leaves only this loop's check-outs in the details compared below.
  host.ClearLog();
  std::vector<std::string> times;
  for (const auto& c : cases) {
    PF_ParamDef param{};
    ASSERT_EQ(in.inter.checkout_param(in.effect_ref, 4, c.time, c.step, c.scale, &param), PF_Err_NONE);
    EXPECT_DOUBLE_EQ(param.u.fs_d.value, c.value) << c.time << "/" << c.scale;
    EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &param), PF_Err_NONE);
    // Each log line records index, time, step and scale; the step changes nothing in the value.
    times.push_back("param 4 at " + std::to_string(c.time) + "/" + std::to_string(c.step) + "/" +
                    std::to_string(c.scale));
  }
  EXPECT_EQ(host.CallDetails("checkout_param"), times);
  // Interpolated values go only into the copies; the stored record keeps its declared 7.
  EXPECT_EQ(host.effect().params[4].u.fs_d.value, 7.0);  // the declared record is not touched

  // A control that is not animated keeps its one value at every time.
  PF_ParamDef checkbox{};
  // 240/24 is 10 s, past every key of param 4, yet the unanimated checkbox still gives 1.
  ASSERT_EQ(in.inter.checkout_param(in.effect_ref, 3, 240, 1, 24, &checkbox), PF_Err_NONE);
  EXPECT_EQ(checkbox.u.bd.value, 1);
  EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &checkbox), PF_Err_NONE);
  EXPECT_TRUE(host.ledger().Problems().empty());
}

// Each case writes a number into a bare record of one type and reads back the field that type
// uses: checkbox 0.5 gives 1, popup 3.7 is cut to 3, and the angle 90.5 becomes 90 × 65536 + 32768
// = 5931008.
TEST(SetParamNumber, StoresTheNumberAsEachKindOfControlHoldsIt) {
  const struct {
    PF_ParamType type;
    double value;
    bool stored;
    double (*read)(const PF_ParamDef&);
    double expected;
  } cases[] = {
      {PF_Param_CHECKBOX, 0.5, true, [](const PF_ParamDef& d) { return double(d.u.bd.value); }, 1},
      {PF_Param_CHECKBOX, 0.0, true, [](const PF_ParamDef& d) { return double(d.u.bd.value); }, 0},
      {PF_Param_POPUP, 3.7, true, [](const PF_ParamDef& d) { return double(d.u.pd.value); }, 3},
      {PF_Param_SLIDER, -41.0, true, [](const PF_ParamDef& d) { return double(d.u.sd.value); }, -41},
      {PF_Param_FLOAT_SLIDER, 2.25, true, [](const PF_ParamDef& d) { return d.u.fs_d.value; }, 2.25},
      // 16.16 fixed-point degrees.
      {PF_Param_ANGLE, 90.5, true, [](const PF_ParamDef& d) { return double(d.u.ad.value); }, 90 * 65536 + 32768},
      {PF_Param_COLOR, 1.0, false, [](const PF_ParamDef& d) { return double(d.u.cd.value.red); }, 0},
  };
  for (const auto& c : cases) {
    PF_ParamDef def{};
    def.param_type = c.type;
    // For a colour the call answers false and the red channel keeps its zero start.
    EXPECT_EQ(sim::SetParamNumber(&def, c.value), c.stored) << c.type << " " << c.value;
    EXPECT_EQ(c.read(def), c.expected) << c.type << " " << c.value;
  }
}

TEST_F(FrameDriverTest, HandlesAreLedgeredAndADoubleDisposeIsReported) {
  // The handle and the block it points to must both be non-null, and the ledger counts it as one
  // open handle.
  const PF_Handle h = driver.NewHandle(32);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(*h, nullptr);
  EXPECT_EQ(host.ledger().Outstanding(sim::HandleKind::Handle), 1u);
  driver.utils.host_dispose_handle(h);
  EXPECT_TRUE(host.ledger().Problems().empty());
  // Disposing the same handle twice is recorded as exactly one problem.
  driver.utils.host_dispose_handle(h);
  EXPECT_EQ(host.ledger().Problems().size(), 1u);
}

TEST_F(FrameDriverTest, RegistrationRecordsNullTextsAsAbsent) {
  EXPECT_EQ(driver.Register(), PF_Err_NONE);
  ASSERT_EQ(driver.registrations().size(), 1u);
  const sim::RegistrationCall& r = driver.registrations()[0];
  EXPECT_EQ(r.name, "Tiny");
  EXPECT_FALSE(r.supportUrl.has_value());
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.reservedInfo, 4);
}

TEST_F(FrameDriverTest, InDataCarriesTheSettings) {
  // Each field set here must reach the in-data that MakeInData builds, including the negative
  // origin.
  driver.settings.current_time = 48;
  driver.settings.time_scale = 600;
  driver.settings.downsample_x = {1, 2};
  driver.settings.pre_effect_source_origin_y = -7;
  const PF_InData in = driver.MakeInData();
  EXPECT_EQ(in.current_time, 48);
  EXPECT_EQ(in.time_scale, 600u);
  EXPECT_EQ(in.downsample_x.den, 2u);
  EXPECT_EQ(in.pre_effect_source_origin_y, -7);
  EXPECT_EQ(in.pica_basicP, host.BasicSuite());
  // effect_ref resolves back to the host's own effect, the one the callbacks above change.
  EXPECT_EQ(sim::EffectOf(in.effect_ref), &host.effect());
  EXPECT_EQ(in.utils, &driver.utils);
}

}  // namespace
