// The 49 controls as the host records them: order, types, names, disk IDs and settings.
#include <cstring>
#include <set>
#include <string>

#include "ShellFixture.h"

namespace {

// One row per declared control: index is its position in the host's parameter list, where position
// 0 is the input layer, and diskId is what the control's uu.id must hold.
struct ExpectedParam {
  int index;
  PF_ParamType type;
  const char* name;  // "" for group ends
  A_long diskId;
};

// All 48 controls in declaration order. The five "Paths Layer" groups sit inside the "Paths"
// group, and disk IDs do not follow index order: group 1 uses 15 to 17 while groups 2 to 5 use 21
// to 32.
const ExpectedParam kExpected[] = {
    {1, PF_Param_GROUP_START, "Paths", 33},
    {2, PF_Param_GROUP_START, "Paths Layer 1", 41},
    {3, PF_Param_LAYER, "Layer", 15},
    {4, PF_Param_POPUP, "Path A", 16},
    {5, PF_Param_POPUP, "Path B", 17},
    {6, PF_Param_GROUP_END, "", 42},
    {7, PF_Param_GROUP_START, "Paths Layer 2", 43},
    {8, PF_Param_LAYER, "Layer", 21},
    {9, PF_Param_POPUP, "Path A", 25},
    {10, PF_Param_POPUP, "Path B", 26},
    {11, PF_Param_GROUP_END, "", 44},
    {12, PF_Param_GROUP_START, "Paths Layer 3", 45},
    {13, PF_Param_LAYER, "Layer", 22},
    {14, PF_Param_POPUP, "Path A", 27},
    {15, PF_Param_POPUP, "Path B", 28},
    {16, PF_Param_GROUP_END, "", 46},
    {17, PF_Param_GROUP_START, "Paths Layer 4", 47},
    {18, PF_Param_LAYER, "Layer", 23},
    {19, PF_Param_POPUP, "Path A", 29},
    {20, PF_Param_POPUP, "Path B", 30},
    {21, PF_Param_GROUP_END, "", 48},
    {22, PF_Param_GROUP_START, "Paths Layer 5", 49},
    {23, PF_Param_LAYER, "Layer", 24},
    {24, PF_Param_POPUP, "Path A", 31},
    {25, PF_Param_POPUP, "Path B", 32},
    {26, PF_Param_GROUP_END, "", 50},
    {27, PF_Param_CHECKBOX, "Use All Paths", 18},
    {28, PF_Param_CHECKBOX, "Include Self-Intersections", 19},
    {29, PF_Param_GROUP_END, "", 34},
    {30, PF_Param_GROUP_START, "Instances", 35},
    {31, PF_Param_LAYER, "Layer 1", 5},
    {32, PF_Param_LAYER, "Layer 2", 7},
    {33, PF_Param_LAYER, "Layer 3", 8},
    {34, PF_Param_LAYER, "Layer 4", 9},
    {35, PF_Param_LAYER, "Layer 5", 10},
    {36, PF_Param_FLOAT_SLIDER, "Instance Scale", 6},
    {37, PF_Param_POPUP, "Instance Order", 11},
    {38, PF_Param_SLIDER, "Random Seed", 12},
    {39, PF_Param_POPUP, "Rotation Mode", 13},
    {40, PF_Param_ANGLE, "Rotation", 14},
    {41, PF_Param_GROUP_END, "", 36},
    {42, PF_Param_GROUP_START, "Style", 37},
    {43, PF_Param_CHECKBOX, "Composite On Original", 20},
    {44, PF_Param_FLOAT_SLIDER, "Grow Bounds", 39},
    {45, PF_Param_FLOAT_SLIDER, "Dot Size", 3},
    {46, PF_Param_COLOR, "Dot Color", 4},
    {47, PF_Param_GROUP_END, "", 38},
    {48, PF_Param_BUTTON, "Vantrel v1.0.0", 40},
};

// Byte-by-byte check used for the unions of group markers and the name buffers of group ends; with
// n of 0 it returns true.
bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// strnlen is bounded by the buffer size, so a name with no terminator is cut at the array's end
// rather than read past it.
std::string NameOf(const PF_ParamDef& def) { return std::string(def.name, strnlen(def.name, sizeof(def.name))); }

class ParamsSetupTest : public ShellTest {
 protected:
  // num_params starts at 1 for the input layer; the 48 declared controls bring the host's list to
  // 49, and a failing ASSERT here stops the test before its body runs.
  void SetUp() override {
    driver.out_data.num_params = 1;
    ASSERT_EQ(driver.ParamsSetup(), PF_Err_NONE);
    ASSERT_EQ(host.effect().params.size(), 49u);
  }
  const PF_ParamDef& P(int index) { return host.effect().params[static_cast<size_t>(index)]; }
};

TEST_F(ParamsSetupTest, DeclaresFortyEightControlsInOrder) {
  EXPECT_EQ(host.CallCount("add_param"), 48);
  EXPECT_EQ(driver.out_data.num_params, 49);
  ASSERT_EQ(std::size(kExpected), 48u);
  for (const ExpectedParam& e : kExpected) {
    const PF_ParamDef& def = P(e.index);
    EXPECT_EQ(def.param_type, e.type) << e.index;
    EXPECT_EQ(NameOf(def), e.name) << e.index;
    // The last byte of the 32-byte name buffer must stay zero, so even a full-length name ends in
    // a terminator.
    EXPECT_EQ(def.name[31], '\0') << e.index;
    EXPECT_EQ(def.uu.id, e.diskId) << e.index;
    // Only the About button at index 48 is supervised; every other control carries no flags.
    EXPECT_EQ(def.flags, e.index == 48 ? PF_ParamFlag_SUPERVISE : 0) << e.index;
    EXPECT_EQ(def.ui_flags, 0) << e.index;
    EXPECT_EQ(def.ui_width, 0) << e.index;
    EXPECT_EQ(def.ui_height, 0) << e.index;
    // Group markers carry no type data, so their whole union must be zero bytes.
    if (e.type == PF_Param_GROUP_START || e.type == PF_Param_GROUP_END) {
      EXPECT_TRUE(AllZero(&def.u, sizeof(def.u))) << e.index;
    }
    if (e.type == PF_Param_GROUP_END) {
      EXPECT_TRUE(AllZero(def.name, sizeof(def.name))) << e.index;
    }
  }
}

TEST_F(ParamsSetupTest, DiskIdsThreeToFiftyEachUsedOnce) {
  std::set<A_long> ids;
  // Positions 1 to 48 skip the input at 0; 48 distinct IDs whose least is 3 and greatest is 50
  // fill the 48 values from 3 to 50 with no gap or repeat.
  for (int i = 1; i < 49; ++i) ids.insert(P(i).uu.id);
  EXPECT_EQ(ids.size(), 48u);
  EXPECT_EQ(*ids.begin(), 3);
  EXPECT_EQ(*ids.rbegin(), 50);
}

TEST_F(ParamsSetupTest, LayerDefaults) {
  // Only the first path group's layer defaults to the effect's own layer; the other four path
  // layers and all five instance layers default to none.
  EXPECT_EQ(P(3).u.ld.dephault, PF_LayerDefault_MYSELF);
  for (int index : {8, 13, 18, 23, 31, 32, 33, 34, 35}) EXPECT_EQ(P(index).u.ld.dephault, PF_LayerDefault_NONE) << index;
}

TEST_F(ParamsSetupTest, Popups) {
  // "None" plus Path 1 to Path 10 makes 11 choices, and value and default 1 pick the first choice,
  // "None".
  const char* paths = "None|Path 1|Path 2|Path 3|Path 4|Path 5|Path 6|Path 7|Path 8|Path 9|Path 10";
  struct Popup {
    int index;
    A_short count;
    const char* choices;
  };
  const Popup popups[] = {
      {4, 11, paths},  {5, 11, paths},  {9, 11, paths},  {10, 11, paths}, {14, 11, paths},
      {15, 11, paths}, {19, 11, paths}, {20, 11, paths}, {24, 11, paths}, {25, 11, paths},
      {37, 2, "Cycle|Random"},          {39, 4, "Fixed|Random|Path A Direction|Crossing Bisector"},
  };
  for (const Popup& p : popups) {
    const PF_PopupDef& pd = P(p.index).u.pd;
    EXPECT_EQ(pd.num_choices, p.count) << p.index;
    EXPECT_EQ(pd.value, 1) << p.index;
    EXPECT_EQ(pd.dephault, 1) << p.index;
    ASSERT_NE(pd.u.namesptr, nullptr) << p.index;
    EXPECT_STREQ(pd.u.namesptr, p.choices) << p.index;
  }
}

TEST_F(ParamsSetupTest, Checkboxes) {
  // Use All Paths (27) and Composite On Original (43) start checked, Include Self-Intersections
  // (28) does not; each checkbox's own label text is empty.
  for (auto [index, on] : {std::pair{27, 1}, std::pair{28, 0}, std::pair{43, 1}}) {
    const PF_CheckBoxDef& bd = P(index).u.bd;
    EXPECT_EQ(bd.value, on) << index;
    EXPECT_EQ(bd.dephault, on) << index;
    ASSERT_NE(bd.u.nameptr, nullptr) << index;
    EXPECT_STREQ(bd.u.nameptr, "") << index;
  }
}

TEST_F(ParamsSetupTest, FloatSliders) {
  struct Slider {
    int index;
    float validMin, validMax, sliderMin, sliderMax, dflt;
    A_short precision;
  };
  // Columns: valid min, valid max, slider min, slider max, default, precision. For example, Dot
  // Size accepts 0 to 500, its slider spans 0 to 50, and it starts at 20 with one decimal.
  const Slider sliders[] = {{36, 0, 1000, 0, 400, 100, 1}, {44, 0, 4000, 0, 1000, 0, 0}, {45, 0, 500, 0, 50, 20, 1}};
  for (const Slider& s : sliders) {
    const PF_FloatSliderDef& fs = P(s.index).u.fs_d;
    EXPECT_EQ(fs.value, static_cast<double>(s.dflt)) << s.index;
    EXPECT_EQ(fs.dephault, s.dflt) << s.index;
    EXPECT_EQ(fs.valid_min, s.validMin) << s.index;
    EXPECT_EQ(fs.valid_max, s.validMax) << s.index;
    EXPECT_EQ(fs.slider_min, s.sliderMin) << s.index;
    EXPECT_EQ(fs.slider_max, s.sliderMax) << s.index;
    EXPECT_EQ(fs.precision, s.precision) << s.index;
    EXPECT_EQ(fs.phase, 0.0) << s.index;
    EXPECT_EQ(fs.display_flags, 0) << s.index;
    EXPECT_EQ(fs.fs_flags, 0) << s.index;
    // Compared exactly as the float 0.05f, so the control must store that float value and not a
    // value rounded some other way.
    EXPECT_EQ(fs.curve_tolerance, 0.05f) << s.index;
    EXPECT_EQ(fs.useExponent, 0) << s.index;
    EXPECT_EQ(fs.exponent, 0.0f) << s.index;
  }
}

TEST_F(ParamsSetupTest, SliderAngleColorAndButton) {
  const PF_SliderDef& sd = P(38).u.sd;
  EXPECT_EQ(sd.value, 0);
  EXPECT_EQ(sd.value_str[0], '\0');
  EXPECT_EQ(sd.value_desc[0], '\0');
  EXPECT_EQ(sd.valid_min, 0);
  // Random Seed accepts up to 10000 while its slider only reaches 100.
  EXPECT_EQ(sd.valid_max, 10000);
  EXPECT_EQ(sd.slider_min, 0);
  EXPECT_EQ(sd.slider_max, 100);
  EXPECT_EQ(sd.dephault, 0);

  const PF_AngleDef& ad = P(40).u.ad;
  EXPECT_EQ(ad.value, 0);
  EXPECT_EQ(ad.dephault, 0);
  EXPECT_EQ(ad.valid_min, 0);
  EXPECT_EQ(ad.valid_max, 0);

  // Both the colour's value and its default are opaque red.
  for (const PF_Pixel& px : {P(46).u.cd.value, P(46).u.cd.dephault}) {
    EXPECT_EQ(px.alpha, 255);
    EXPECT_EQ(px.red, 255);
    EXPECT_EQ(px.green, 0);
    EXPECT_EQ(px.blue, 0);
  }

  // The button's label is "About", separate from the control's name in the list.
  ASSERT_NE(P(48).u.button_d.u.namesptr, nullptr);
  EXPECT_STREQ(P(48).u.button_d.u.namesptr, "About");
}

// The host refuses "Path A" of group 2 (index 9): eight controls stay declared.
TEST_F(ShellTest, ParamsSetupStopsAtTheFirstRefusal) {
  // The ninth add_param call, "Path A" of group 2, returns 77, and setup must hand that error back
  // unchanged.
  host.FailCall("add_param", 9, 77);
  driver.out_data.num_params = 1;
  EXPECT_EQ(driver.ParamsSetup(), 77);
  EXPECT_EQ(host.CallCount("add_param"), 9);
  EXPECT_EQ(host.effect().params.size(), 9u);  // the input and the eight accepted controls
  // On failure num_params stays at its starting 1, so no partial control count is reported.
  EXPECT_EQ(driver.out_data.num_params, 1);
}

}  // namespace
