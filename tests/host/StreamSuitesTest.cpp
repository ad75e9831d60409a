/*
 * Drives the simulated host's stream, dynamic stream and mask outline suites the way a plug-in
 * would. Each test starts from a fixture that builds one comp with one shape layer and acquires
 * the three suites, then releases them afterwards. Every stream reference or value a test obtains
 * must be disposed before the host ledger is checked. Problems() listing nothing means no handle
 * leaked and none was disposed twice. Fault injection through FailCall and the call counter are
 * covered last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ShapeBuilder.h"
#include "SimHost.h"

namespace {

class StreamSuitesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // AddLayer's layer and MakeShapeContents' contents node stay owned by the project. The fixture
    // keeps raw pointers only so tests can add items before taking any stream refs.
    sim::Comp* comp = host.project().AddComp("Comp", 100, 100, 24.0);
    layer = host.project().AddLayer(comp, "Shapes");
    contents = sim::MakeShapeContents(layer);
    ASSERT_EQ(host.BasicSuite()->AcquireSuite(kAEGPStreamSuite, kAEGPStreamSuiteVersion11,
                                              reinterpret_cast<const void**>(&streams)), 0);
    ASSERT_EQ(host.BasicSuite()->AcquireSuite(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5,
                                              reinterpret_cast<const void**>(&dyn)), 0);
    ASSERT_EQ(host.BasicSuite()->AcquireSuite(kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion5,
                                              reinterpret_cast<const void**>(&outlines)), 0);
  }
  void TearDown() override {
    host.BasicSuite()->ReleaseSuite(kAEGPStreamSuite, kAEGPStreamSuiteVersion11);
    host.BasicSuite()->ReleaseSuite(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5);
    host.BasicSuite()->ReleaseSuite(kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion5);
  }

  // Returns a fresh child ref that the caller must dispose. EXPECT_EQ stands in for ASSERT because
  // the helper returns a value, so on failure the test continues with whatever the call left in s.
  AEGP_StreamRefH Child(AEGP_StreamRefH parent, A_long index) {
    AEGP_StreamRefH s = nullptr;
    EXPECT_EQ(dyn->AEGP_GetNewStreamRefByIndex(0, parent, index, &s), 0);
    return s;
  }

  AEGP_StreamRefH Root() {
    AEGP_StreamRefH s = nullptr;
    // The simulated host takes a sim::Layer address as the layer handle, so the pointer is cast
    // straight through.
    EXPECT_EQ(dyn->AEGP_GetNewStreamRefForLayer(0, reinterpret_cast<AEGP_LayerH>(layer), &s), 0);
    return s;
  }

  sim::SimHost host;
  sim::Layer* layer = nullptr;
  sim::StreamNode* contents = nullptr;
  const AEGP_StreamSuite11* streams = nullptr;
  const AEGP_DynamicStreamSuite5* dyn = nullptr;
  const AEGP_MaskOutlineSuite5* outlines = nullptr;
};

}  // namespace

TEST_F(StreamSuitesTest, WalksTheContentsTreeWithNamesTypesAndEyeballs) {
  // Add returns the node it added, which lets the ellipse's eyeball be cleared in the same step.
  contents->Add(sim::MakeEllipse({10, 20}, {1, 2}))->eyeball = false;
  AEGP_StreamRefH root = Root();
  A_long n = -1;
  // The layer root holds one stream, the root vectors group.
  ASSERT_EQ(dyn->AEGP_GetNumStreamsInGroup(root, &n), 0);
  EXPECT_EQ(n, 1);
  AEGP_StreamRefH list = Child(root, 0);
  AEGP_StreamRefH ellipse = Child(list, 0);
  // Index 1 under the ellipse is its size property, a leaf.
  AEGP_StreamRefH size = Child(ellipse, 1);

  char name[AEGP_MAX_STREAM_MATCH_NAME_SIZE] = {};
  ASSERT_EQ(dyn->AEGP_GetMatchName(list, name), 0);
  EXPECT_STREQ(name, "ADBE Root Vectors Group");
  AEGP_StreamGroupingType type = -1;
  ASSERT_EQ(dyn->AEGP_GetStreamGroupingType(list, &type), 0);
  EXPECT_EQ(type, AEGP_StreamGroupingType_INDEXED_GROUP);
  ASSERT_EQ(dyn->AEGP_GetStreamGroupingType(size, &type), 0);
  EXPECT_EQ(type, AEGP_StreamGroupingType_LEAF);
  AEGP_DynStreamFlags flags = -1;
  ASSERT_EQ(dyn->AEGP_GetDynamicStreamFlags(ellipse, &flags), 0);
  // The cleared eyeball shows only on the ellipse; the parent group still reports it active.
  EXPECT_EQ(flags & AEGP_DynStreamFlag_ACTIVE_EYEBALL, 0);
  ASSERT_EQ(dyn->AEGP_GetDynamicStreamFlags(list, &flags), 0);
  EXPECT_NE(flags & AEGP_DynStreamFlag_ACTIVE_EYEBALL, 0);

  // A property has no children and a group has no value; an index past the end fails.
  EXPECT_NE(dyn->AEGP_GetNumStreamsInGroup(size, &n), 0);
  AEGP_StreamValue2 value{};
  const A_Time t{0, 1};
  EXPECT_NE(streams->AEGP_GetNewStreamValue(0, list, AEGP_LTimeMode_LayerTime, &t, 0, &value), 0);
  // none starts non-null so the check below proves a failed lookup writes nullptr into the output.
  AEGP_StreamRefH none = reinterpret_cast<AEGP_StreamRefH>(1);
  EXPECT_NE(dyn->AEGP_GetNewStreamRefByIndex(0, ellipse, 3, &none), 0);
  EXPECT_EQ(none, nullptr);

  // Refs are disposed from the deepest first, and each exactly once, so the ledger must report
  // nothing.
  for (AEGP_StreamRefH s : {size, ellipse, list, root}) EXPECT_EQ(streams->AEGP_DisposeStream(s), 0);
  EXPECT_TRUE(host.ledger().Problems().empty());
}

TEST_F(StreamSuitesTest, MatchNamesStopAtFortyBytesWithTheTerminator) {
  // A 60-character match name is longer than the 40-byte buffer the suite fills.
  contents->Add(sim::MakeNamedGroup(std::string(60, 'N')));
  AEGP_StreamRefH root = Root();
  AEGP_StreamRefH list = Child(root, 0);
  AEGP_StreamRefH item = Child(list, 0);
  char buffer[64];
  // Filling with 'x' lets the test see where writing stopped. 39 characters plus the terminator
  // make 40 bytes, and byte 40 stays untouched.
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(dyn->AEGP_GetMatchName(item, buffer), 0);
  EXPECT_EQ(std::strlen(buffer), 39u);
  EXPECT_EQ(buffer[40], 'x');  // nothing written past the 40 bytes
  for (AEGP_StreamRefH s : {item, list, root}) streams->AEGP_DisposeStream(s);
  EXPECT_TRUE(host.ledger().Problems().empty());
}

TEST_F(StreamSuitesTest, ValuesAreTakenAtLayerTime) {
  auto prop = sim::MakeProperty1D("Ramp", 0.0);
  prop->oneD.Add(1.0, 10.0);
  contents->Add(std::move(prop));
  // Layer time is comp time minus the 0.5 offset. The ramp runs from 0 at time 0 to 10 at time 1.
  layer->startOffset = 0.5;
  AEGP_StreamRefH root = Root();
  AEGP_StreamRefH list = Child(root, 0);
  AEGP_StreamRefH ramp = Child(list, 0);

  struct Case {
    AEGP_LTimeMode mode;
    A_Time time;
    double value;
  };
  // Layer time 12/24 = 0.5 gives 5. Comp time 0.5 is layer time 0, giving 0. Comp time 3/4 is
  // layer time 0.25, giving 2.5. Layer time 5 lies past the last key and holds 10.
  for (const Case& c : {Case{AEGP_LTimeMode_LayerTime, {12, 24}, 5.0}, Case{AEGP_LTimeMode_CompTime, {12, 24}, 0.0},
                        Case{AEGP_LTimeMode_CompTime, {3, 4}, 2.5}, Case{AEGP_LTimeMode_LayerTime, {5, 1}, 10.0}}) {
    AEGP_StreamValue2 value{};
    ASSERT_EQ(streams->AEGP_GetNewStreamValue(0, ramp, c.mode, &c.time, 0, &value), 0);
    EXPECT_EQ(value.streamH, ramp);
    EXPECT_DOUBLE_EQ(value.val.one_d, c.value);
    EXPECT_EQ(streams->AEGP_DisposeStreamValue(&value), 0);
  }
  AEGP_StreamValue2 value{};
  // A time with scale 0 cannot be turned into seconds, so the value request fails.
  const A_Time noScale{1, 0};
  EXPECT_NE(streams->AEGP_GetNewStreamValue(0, ramp, AEGP_LTimeMode_LayerTime, &noScale, 0, &value), 0);
  for (AEGP_StreamRefH s : {ramp, list, root}) streams->AEGP_DisposeStream(s);
  EXPECT_TRUE(host.ledger().Problems().empty());
}

TEST_F(StreamSuitesTest, MaskStreamsGiveOutlinesThatLiveUntilDisposed) {
  auto mask = std::make_unique<sim::Mask>();
  // Three open vertices make two segments. For an open outline, vertex indices 0 to 2 are readable
  // and index 3 is not.
  mask->outline.Set(sim::MakeOutline({{0, 0}, {10, 0}, {10, 10}}, false));
  layer->masks.push_back(std::move(mask));

  const AEGP_LayerMaskSuite7* masks = nullptr;
  ASSERT_EQ(host.BasicSuite()->AcquireSuite(kAEGPLayerMaskSuite, kAEGPLayerMaskSuiteVersion7,
                                            reinterpret_cast<const void**>(&masks)), 0);
  AEGP_MaskRefH maskH = nullptr;
  ASSERT_EQ(masks->AEGP_GetLayerMaskByIndex(reinterpret_cast<AEGP_LayerH>(layer), 0, &maskH), 0);
  AEGP_StreamRefH stream = nullptr;
  ASSERT_EQ(streams->AEGP_GetNewMaskStream(0, maskH, AEGP_MaskStream_OUTLINE, &stream), 0);
  AEGP_StreamValue2 value{};
  const A_Time t{0, 24};
  ASSERT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &t, 0, &value), 0);

  A_Boolean open = 0;
  A_long segments = 0;
  AEGP_MaskVertex v{};
  EXPECT_EQ(outlines->AEGP_IsMaskOutlineOpen(value.val.mask, &open), 0);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(outlines->AEGP_GetMaskOutlineNumSegments(value.val.mask, &segments), 0);
  EXPECT_EQ(segments, 2);
  EXPECT_EQ(outlines->AEGP_GetMaskOutlineVertexInfo(value.val.mask, 2, &v), 0);
  EXPECT_EQ(v.y, 10.0);
  EXPECT_NE(outlines->AEGP_GetMaskOutlineVertexInfo(value.val.mask, 3, &v), 0);

  // The outline handle is copied first so it can be queried after its value is disposed.
  const AEGP_MaskOutlineValH outline = value.val.mask;
  EXPECT_EQ(streams->AEGP_DisposeStreamValue(&value), 0);
  // The outline belongs to the stream value: disposing the value invalidates the handle.
  EXPECT_NE(outlines->AEGP_IsMaskOutlineOpen(outline, &open), 0);  // freed with its value
  EXPECT_EQ(streams->AEGP_DisposeStream(stream), 0);
  EXPECT_EQ(masks->AEGP_DisposeMask(maskH), 0);
  host.BasicSuite()->ReleaseSuite(kAEGPLayerMaskSuite, kAEGPLayerMaskSuiteVersion7);
  EXPECT_TRUE(host.ledger().Problems().empty());
}

TEST_F(StreamSuitesTest, EffectLayerParameterStreamsHoldLayerIds) {
  host.effect().layer = layer;
  // Layer parameters are stored by parameter index as layer IDs. Any ID, here 42, comes back
  // unchanged through the stream value's layer_id.
  host.effect().layerParams[3] = 42;
  host.effect().layerParams[8] = 0;
  const AEGP_PFInterfaceSuite1* pf = nullptr;
  const AEGP_EffectSuite4* effects = nullptr;
  ASSERT_EQ(host.BasicSuite()->AcquireSuite(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1,
                                            reinterpret_cast<const void**>(&pf)), 0);
  ASSERT_EQ(host.BasicSuite()->AcquireSuite(kAEGPEffectSuite, kAEGPEffectSuiteVersion4,
                                            reinterpret_cast<const void**>(&effects)), 0);
  AEGP_EffectRefH effect = nullptr;
  // EffectRefOf turns the host's effect into the reference the plug-in would be handed, and the PF
  // interface suite turns that into an AEGP effect.
  ASSERT_EQ(pf->AEGP_GetNewEffectForEffect(0, sim::EffectRefOf(&host.effect()), &effect), 0);

  const A_Time t{0, 24};
  for (const auto& [index, id] : {std::pair<int, A_long>{3, 42}, std::pair<int, A_long>{8, 0}}) {
    AEGP_StreamRefH stream = nullptr;
    ASSERT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream), 0);
    AEGP_StreamValue2 value{};
    ASSERT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &t, 0, &value), 0);
    EXPECT_EQ(value.val.layer_id, id);
    streams->AEGP_DisposeStreamValue(&value);
    streams->AEGP_DisposeStream(stream);
  }
  AEGP_StreamRefH stream = nullptr;
  // Index 99 has no layer parameter entry, so no stream is made.
  EXPECT_NE(streams->AEGP_GetNewEffectStreamByIndex(0, effect, 99, &stream), 0);

  effects->AEGP_DisposeEffect(effect);
  host.BasicSuite()->ReleaseSuite(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  host.BasicSuite()->ReleaseSuite(kAEGPEffectSuite, kAEGPEffectSuiteVersion4);
  EXPECT_TRUE(host.ledger().Problems().empty());
}

TEST_F(StreamSuitesTest, FaultsLeaksAndDoubleDisposesAreReported) {
  contents->Add(sim::MakeProperty1D("Value", 3.0));
  AEGP_StreamRefH root = Root();
  AEGP_StreamRefH list = Child(root, 0);
  AEGP_StreamRefH prop = Child(list, 0);
  const A_Time t{0, 24};
  AEGP_StreamValue2 value{};

  // FailCall makes the first call of that name return 99. No stream value is allocated, as the
  // zero outstanding count shows.
  host.FailCall("AEGP_GetNewStreamValue", 1, 99);
  EXPECT_EQ(streams->AEGP_GetNewStreamValue(0, prop, AEGP_LTimeMode_LayerTime, &t, 0, &value), 99);
  EXPECT_EQ(host.ledger().Outstanding(sim::HandleKind::StreamValue), 0u);
  ASSERT_EQ(streams->AEGP_GetNewStreamValue(0, prop, AEGP_LTimeMode_LayerTime, &t, 0, &value), 0);
  EXPECT_EQ(host.ledger().Outstanding(sim::HandleKind::StreamValue), 1u);
  // The failed call still counts, so the count is 2.
  EXPECT_EQ(host.CallCount("AEGP_GetNewStreamValue"), 2);

  EXPECT_EQ(streams->AEGP_DisposeStream(prop), 0);
  // The second dispose of the same ref fails and is recorded in the ledger.
  EXPECT_NE(streams->AEGP_DisposeStream(prop), 0);
  for (AEGP_StreamRefH s : {list, root}) streams->AEGP_DisposeStream(s);
  // The value was never disposed and one stream was disposed twice.
  EXPECT_EQ(host.ledger().Problems().size(), 2u);
}
