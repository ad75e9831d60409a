/*
 * Tests the simulated host's AEGP layer suites through the same suite tables a plug-in acquires.
 * The fixture builds composition "Main" with layer "A", and each test calls suite functions on
 * handles made by casting the simulator's own objects. The tests cover lookup of layers by index
 * and id, source items, conversion between composition, layer and effect time, the layer-to-world
 * matrix with a parent, and the ledger's count of effect and mask references. Failing calls are
 * checked by a nonzero result and, where an output is written, by a nulled handle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SimHost.h"
#include "SuiteAccess.h"

namespace {

// Handles are the simulator's objects reinterpreted, so a handle a suite returns can be compared
// directly with H() of the expected object.
AEGP_LayerH H(sim::Layer* l) { return reinterpret_cast<AEGP_LayerH>(l); }
AEGP_CompH H(sim::Comp* c) { return reinterpret_cast<AEGP_CompH>(c); }

// x' = m00·x + m10·y + m30, y' = m01·x + m11·y + m31.
void ExpectMaps(const A_Matrix4& m, double x, double y, double ex, double ey) {
  // The point is treated as a row vector times the matrix: column 0 yields x', column 1 yields y',
  // and row 3 carries the translation.
  EXPECT_NEAR(m.mat[0][0] * x + m.mat[1][0] * y + m.mat[3][0], ex, 1e-9);
  EXPECT_NEAR(m.mat[0][1] * x + m.mat[1][1] * y + m.mat[3][1], ey, 1e-9);
}

class LayerSuites : public testing::Test {
 protected:
  // Every test starts from a 100 x 100 composition at 25 fps that holds one layer, "A". The layer
  // suite table is acquired once here and shared by the tests.
  LayerSuites() {
    comp_ = host_.project().AddComp("Main", 100, 100, 25.0);
    layer_ = host_.project().AddLayer(comp_, "A");
    layers_ = Acquire<AEGP_LayerSuite15>(host_, kAEGPLayerSuite, kAEGPLayerSuiteVersion15);
  }
  sim::SimHost host_;
  sim::Comp* comp_;
  sim::Layer* layer_;
  const AEGP_LayerSuite15* layers_;
};

TEST_F(LayerSuites, CompositionLayersIdsAndSourceItems) {
  sim::Layer* second = host_.project().AddLayer(comp_, "B");
  const sim::Item* footage = host_.project().AddFootage("img", std::make_shared<sim::Image>());
  second->sourceItemId = footage->id;

  A_long n = 0;
  ASSERT_EQ(layers_->AEGP_GetCompNumLayers(H(comp_), &n), 0);
  EXPECT_EQ(n, 2);
  AEGP_LayerH got = nullptr;
  // Index 1 returns "B", the second layer added, so indexes run from 0 in the order layers were
  // added. Index 2 is past the two layers, so the call must fail and null the output.
  ASSERT_EQ(layers_->AEGP_GetCompLayerByIndex(H(comp_), 1, &got), 0);
  EXPECT_EQ(got, H(second));
  EXPECT_NE(layers_->AEGP_GetCompLayerByIndex(H(comp_), 2, &got), 0);
  EXPECT_EQ(got, nullptr);

  AEGP_ItemH item = nullptr;
  ASSERT_EQ(layers_->AEGP_GetLayerSourceItem(H(second), &item), 0);
  EXPECT_EQ(item, reinterpret_cast<AEGP_ItemH>(const_cast<sim::Item*>(footage)));
  // "A" has no source item, so the call still succeeds but reports null.
  ASSERT_EQ(layers_->AEGP_GetLayerSourceItem(H(layer_), &item), 0);
  EXPECT_EQ(item, nullptr);

  AEGP_LayerIDVal id = 0;
  ASSERT_EQ(layers_->AEGP_GetLayerID(H(second), &id), 0);
  ASSERT_EQ(layers_->AEGP_GetLayerFromLayerID(H(comp_), id, &got), 0);
  EXPECT_EQ(got, H(second));
  // A layer of another composition is not found through this one.
  sim::Comp* other = host_.project().AddComp("Other", 10, 10, 25.0);
  sim::Layer* foreign = host_.project().AddLayer(other, "F");
  // The id lookup is limited to the composition passed in. The layer itself still reports its own
  // composition at the next call.
  EXPECT_NE(layers_->AEGP_GetLayerFromLayerID(H(comp_), foreign->id, &got), 0);
  EXPECT_EQ(got, nullptr);
  AEGP_CompH parent = nullptr;
  ASSERT_EQ(layers_->AEGP_GetLayerParentComp(H(foreign), &parent), 0);
  EXPECT_EQ(parent, H(other));
}

// Layer time is composition time minus the layer's start offset; the effect's time is its
// layer's time.
TEST_F(LayerSuites, TimeConversions) {
  // Worked example: composition time 100/100 is 1 s; subtracting the 0.5 s offset gives 0.5 s,
  // returned as 50 on the same scale of 100. The reverse call adds the offset back.
  layer_->startOffset = 0.5;
  A_Time t{};
  const A_Time comp{100, 100};
  ASSERT_EQ(layers_->AEGP_ConvertCompToLayerTime(H(layer_), &comp, &t), 0);
  EXPECT_EQ(t.value, 50);
  EXPECT_EQ(t.scale, 100u);
  const A_Time local{50, 100};
  ASSERT_EQ(layers_->AEGP_ConvertLayerToCompTime(H(layer_), &local, &t), 0);
  EXPECT_EQ(t.value, 100);
  const A_Time noScale{1, 0};
  // A time with scale 0 is refused.
  EXPECT_NE(layers_->AEGP_ConvertCompToLayerTime(H(layer_), &noScale, &t), 0);

  host_.effect().layer = layer_;
  const auto* pfi = Acquire<AEGP_PFInterfaceSuite1>(host_, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  // Effect time 10 at scale 24 plus the 0.5 s start offset, which is 12 ticks, gives 22.
  ASSERT_EQ(pfi->AEGP_ConvertEffectToCompTime(sim::EffectRefOf(&host_.effect()), 10, 24, &t), 0);
  EXPECT_EQ(t.value, 22);  // 10 + 0.5 s at 24 ticks a second
  EXPECT_EQ(t.scale, 24u);
}

TEST_F(LayerSuites, LayerToWorldWithParent) {
  layer_->transform.anchor.Set(sim::Vec2d{10, 0});
  layer_->transform.position.Set(sim::Vec2d{110, 50});
  layer_->transform.scale.Set(sim::Vec2d{200, 200});
  // The anchor (10, 0) lands on the position (110, 50). The 200% scale and 90 degree turn then
  // send one unit along x to two units along y, so (11, 0) maps to (110, 52).
  layer_->transform.rotation.Set(90.0);
  const A_Time at{0, 25};
  A_Matrix4 m{};
  ASSERT_EQ(layers_->AEGP_GetLayerToWorldXform(H(layer_), &at, &m), 0);
  ExpectMaps(m, 10, 0, 110, 50);
  ExpectMaps(m, 11, 0, 110, 52);

  sim::Layer* child = host_.project().AddLayer(comp_, "Child");
  child->transform.position.Set(sim::Vec2d{1, 0});
  // The child's own transform only moves points by its position, so the result is the parent's
  // matrix applied after that offset.
  child->parentId = layer_->id;
  ASSERT_EQ(layers_->AEGP_GetLayerToWorldXform(H(child), &at, &m), 0);
  ExpectMaps(m, 10, 0, 110, 52);  // (10, 0) -> (11, 0) in the parent

  // With this fault set, the named call returns kSimCallFailed instead of a matrix.
  host_.FailCall("AEGP_GetLayerToWorldXform");
  EXPECT_EQ(layers_->AEGP_GetLayerToWorldXform(H(layer_), &at, &m), sim::kSimCallFailed);
}

// Every effect and mask reference is a new ledgered handle; a second dispose is refused.
TEST_F(LayerSuites, EffectAndMaskReferencesAreLedgered) {
  // Putting the effect on layer_ makes the PF interface calls and mask lookups resolve to this
  // layer.
  host_.effect().layer = layer_;
  layer_->masks.push_back(std::make_unique<sim::Mask>());
  const auto* pfi = Acquire<AEGP_PFInterfaceSuite1>(host_, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  const auto* effects = Acquire<AEGP_EffectSuite4>(host_, kAEGPEffectSuite, kAEGPEffectSuiteVersion4);
  const auto* masks = Acquire<AEGP_LayerMaskSuite7>(host_, kAEGPLayerMaskSuite, kAEGPLayerMaskSuiteVersion7);

  AEGP_EffectRefH e1 = nullptr, e2 = nullptr;
  // The same effect asked for twice yields two distinct handles, and each one is recorded in the
  // ledger.
  ASSERT_EQ(pfi->AEGP_GetNewEffectForEffect(1, sim::EffectRefOf(&host_.effect()), &e1), 0);
  ASSERT_EQ(pfi->AEGP_GetNewEffectForEffect(1, sim::EffectRefOf(&host_.effect()), &e2), 0);
  EXPECT_NE(e1, e2);
  AEGP_MaskRefH m1 = nullptr, m2 = nullptr;
  ASSERT_EQ(masks->AEGP_GetLayerMaskByIndex(H(layer_), 0, &m1), 0);
  ASSERT_EQ(masks->AEGP_GetLayerMaskByIndex(H(layer_), 0, &m2), 0);
  EXPECT_NE(m1, m2);
  AEGP_MaskRefH none = nullptr;
  // Index 1 is past the single mask.
  EXPECT_NE(masks->AEGP_GetLayerMaskByIndex(H(layer_), 1, &none), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(host_.ledger().Outstanding(sim::HandleKind::Effect), 2u);
  EXPECT_EQ(host_.ledger().Outstanding(sim::HandleKind::Mask), 2u);

  EXPECT_EQ(effects->AEGP_DisposeEffect(e1), 0);
  EXPECT_EQ(effects->AEGP_DisposeEffect(e2), 0);
  // Disposal order does not matter; once every handle is returned, the ledger shows no problems.
  EXPECT_EQ(masks->AEGP_DisposeMask(m2), 0);
  EXPECT_EQ(masks->AEGP_DisposeMask(m1), 0);
  EXPECT_TRUE(host_.ledger().Problems().empty());
  // A third dispose of m1 is refused and leaves exactly one problem in the ledger.
  EXPECT_NE(masks->AEGP_DisposeMask(m1), 0);
  EXPECT_EQ(host_.ledger().Problems().size(), 1u);
}

}  // namespace
