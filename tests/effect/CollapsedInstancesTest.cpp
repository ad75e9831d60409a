// Collapsed instances of the effect's composition: the project walk, the chain of collapsed
// levels, the probe points and the candidates carried into downsampled pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PreRenderRig.h"
#include "effect/CollapsedInstances.h"

namespace {

using prerender_test::PreRenderRig;

AEGP_CompH H(sim::Comp* c) { return reinterpret_cast<AEGP_CompH>(c); }
AEGP_LayerH H(sim::Layer* l) { return reinterpret_cast<AEGP_LayerH>(l); }

// A layer in outer that shows inner, collapsed or not.
sim::Layer* AddInstance(sim::Project& project, sim::Comp* outer, sim::Comp* inner, bool collapse = true) {
  sim::Layer* layer = project.AddLayer(outer, "shows " + inner->name);
  layer->sourceItemId = inner->itemId;
  if (collapse) layer->flags |= AEGP_LayerFlag_COLLAPSE;
  return layer;
}

struct Found {
  std::vector<AEGP_LayerH> layers;
  std::vector<AEGP_CompH> comps;
};

Found FindInstances(PreRenderRig& rig, sim::Comp* target, int maxN) {
  AEGP_SuiteHandler suites(rig.host.BasicSuite());
  std::vector<AEGP_LayerH> layers(maxN);
  std::vector<AEGP_CompH> comps(maxN);
  int n = -1;
  FindCollapsedInstances(suites, H(target), maxN, layers.data(), comps.data(), &n);
  layers.resize(n);
  comps.resize(n);
  return Found{layers, comps};
}

TEST(FindCollapsedInstances, FirstSixInProjectAndLayerOrder) {
  PreRenderRig rig;
  sim::Project& project = rig.host.project();
  std::vector<AEGP_LayerH> expectedLayers;
  std::vector<AEGP_CompH> expectedComps;
  for (int k = 0; k < 7; ++k) {
    project.AddFootage("filler " + std::to_string(k), nullptr);
    sim::Comp* outer = project.AddComp("Outer " + std::to_string(k), 100, 100, 24.0);
    project.AddLayer(outer, "plain");
    AddInstance(project, outer, rig.comp, /*collapse=*/false);
    const int shown = k == 1 ? 2 : 1;  // two instances in one composition, in layer order
    for (int s = 0; s < shown; ++s) {
      sim::Layer* layer = AddInstance(project, outer, rig.comp);
      expectedLayers.push_back(H(layer));
      expectedComps.push_back(H(outer));
    }
  }
  ASSERT_EQ(expectedLayers.size(), 8u);
  expectedLayers.resize(6);
  expectedComps.resize(6);

  const Found found = FindInstances(rig, rig.comp, 6);
  EXPECT_EQ(found.layers, expectedLayers);
  EXPECT_EQ(found.comps, expectedComps);
  EXPECT_TRUE(rig.host.OpenSuites().empty());
}

TEST(FindCollapsedInstances, CollapseOffOrAnotherSourceIsNoInstance) {
  PreRenderRig rig;
  sim::Project& project = rig.host.project();
  sim::Comp* other = project.AddComp("Other", 100, 100, 24.0);
  sim::Comp* outer = project.AddComp("Outer", 100, 100, 24.0);
  AddInstance(project, outer, rig.comp, /*collapse=*/false);
  AddInstance(project, outer, other, /*collapse=*/true);
  EXPECT_TRUE(FindInstances(rig, rig.comp, 6).layers.empty());
}

TEST(FindCollapsedInstances, FailingCallsSkipOrEnd) {
  PreRenderRig rig;
  sim::Project& project = rig.host.project();
  sim::Comp* outer = project.AddComp("Outer", 100, 100, 24.0);
  sim::Layer* first = AddInstance(project, outer, rig.comp);
  sim::Layer* second = AddInstance(project, outer, rig.comp);

  // A layer whose source cannot be read is skipped; the next one still counts. The two
  // layers of the effect's own composition are asked first.
  rig.host.FailCall("AEGP_GetLayerSourceItem", 3);
  Found found = FindInstances(rig, rig.comp, 6);
  ASSERT_EQ(found.layers.size(), 1u);
  EXPECT_EQ(found.layers[0], H(second));
  rig.host.ClearFaults();

  // Without the target's item there is nothing to look for.
  rig.host.FailCall("AEGP_GetItemFromComp");
  EXPECT_TRUE(FindInstances(rig, rig.comp, 6).layers.empty());
  rig.host.ClearFaults();

  // A failed step to the next item ends the walk.
  rig.host.FailCall("AEGP_GetNextProjItem");
  EXPECT_TRUE(FindInstances(rig, rig.comp, 6).layers.empty());
  rig.host.ClearFaults();

  EXPECT_EQ(FindInstances(rig, rig.comp, 6).layers, (std::vector<AEGP_LayerH>{H(first), H(second)}));
}

// Each failing host call either ends the walk or skips one item or layer, as listed for the
// search. The project holds the effect's composition, then Outer 1 showing it through a, then
// Outer 2 showing it through b; the effect's own two layers have no source item.
TEST(FindCollapsedInstances, EachFailingCallEndsTheWalkOrSkipsOneElement) {
  const struct {
    const char* call;
    int nth;
    bool findsA;
    bool findsB;
  } cases[] = {
      {"AEGP_GetProjectByIndex", 0, false, false},
      {"AEGP_GetFirstProjItem", 0, false, false},
      {"AEGP_GetItemID", 1, false, false},           // the target's own id
      {"AEGP_GetItemType", 2, false, true},          // Outer 1 skipped
      {"AEGP_GetCompFromItem", 2, false, true},      // Outer 1 skipped
      {"AEGP_GetCompNumLayers", 2, false, true},     // Outer 1 counts no layers
      {"AEGP_GetCompLayerByIndex", 3, false, true},  // a skipped, after the two layers of Main
      {"AEGP_GetItemID", 2, false, true},            // a's source id unreadable
      {"AEGP_GetLayerFlags", 1, false, true},        // a's flags count as none: no collapse
  };
  for (const auto& c : cases) {
    PreRenderRig rig;
    sim::Project& project = rig.host.project();
    sim::Layer* a = AddInstance(project, project.AddComp("Outer 1", 100, 100, 24.0), rig.comp);
    sim::Layer* b = AddInstance(project, project.AddComp("Outer 2", 100, 100, 24.0), rig.comp);
    std::vector<AEGP_LayerH> expected;
    if (c.findsA) expected.push_back(H(a));
    if (c.findsB) expected.push_back(H(b));
    rig.host.FailCall(c.call, c.nth);
    EXPECT_EQ(FindInstances(rig, rig.comp, 6).layers, expected) << c.call << " #" << c.nth;
    EXPECT_TRUE(rig.host.OpenSuites().empty()) << c.call;
  }
}

TEST(FindCollapsedInstances, ExaminesAtMost4096Items) {
  for (const int position : {4096, 4097}) {
    PreRenderRig rig;  // its composition is item 1
    sim::Project& project = rig.host.project();
    while (static_cast<int>(project.items.size()) < position - 1) project.AddFootage("filler", nullptr);
    sim::Comp* outer = project.AddComp("Outer", 100, 100, 24.0);
    ASSERT_EQ(static_cast<int>(project.items.size()), position);
    AddInstance(project, outer, rig.comp);
    EXPECT_EQ(FindInstances(rig, rig.comp, 6).layers.size(), position == 4096 ? 1u : 0u)
        << "instance in item " << position;
    EXPECT_LE(rig.host.CallCount("AEGP_GetItemType"), kMaxProjectItemsWalked);
  }
}

// A chain: rig.comp shown collapsed in C1 by L1, C1 shown collapsed in C2 by L2, ...
std::vector<sim::Layer*> BuildChain(PreRenderRig& rig, int depth) {
  std::vector<sim::Layer*> levels;
  sim::Comp* inner = rig.comp;
  for (int k = 1; k <= depth; ++k) {
    sim::Comp* outer = rig.host.project().AddComp("C" + std::to_string(k), 100, 100, 24.0);
    sim::Layer* layer = AddInstance(rig.host.project(), outer, inner);
    levels.push_back(layer);
    inner = outer;
  }
  return levels;
}

Affine2 Chain(PreRenderRig& rig, sim::Layer* layer, A_Time time = A_Time{0, 2400}) {
  AEGP_SuiteHandler suites(rig.host.BasicSuite());
  return CollapseChainFromInstance(suites, H(layer), H(layer->comp), time);
}

TEST(CollapseChainFromInstance, ComposesInnerLevelFirst) {
  PreRenderRig rig;
  const std::vector<sim::Layer*> levels = BuildChain(rig, 2);
  levels[0]->transform.scale.Set(sim::Vec2d{200, 200});
  levels[0]->transform.position.Set(sim::Vec2d{10, 0});
  levels[1]->transform.position.Set(sim::Vec2d{5, 0});
  // x -> 2x + 10 inside C1, then + 5 inside C2; the other order would give 2x + 20.
  const Affine2 m = Chain(rig, levels[0]);
  EXPECT_DOUBLE_EQ(m.a, 2.0);
  EXPECT_DOUBLE_EQ(m.d, 2.0);
  EXPECT_DOUBLE_EQ(m.b, 0.0);
  EXPECT_DOUBLE_EQ(m.c, 0.0);
  EXPECT_DOUBLE_EQ(m.tx, 15.0);
  EXPECT_DOUBLE_EQ(m.ty, 0.0);
}

TEST(CollapseChainFromInstance, FollowsEightLevelsOfTen) {
  PreRenderRig rig;
  const std::vector<sim::Layer*> levels = BuildChain(rig, 10);
  for (int k = 0; k < 10; ++k) levels[k]->transform.position.Set(sim::Vec2d{double(k + 1), 0});
  EXPECT_DOUBLE_EQ(Chain(rig, levels[0]).tx, 36.0);  // 1 + 2 + ... + 8
}

TEST(CollapseChainFromInstance, EachLevelAtItsCompositionsTime) {
  PreRenderRig rig;
  const std::vector<sim::Layer*> levels = BuildChain(rig, 2);
  levels[0]->startOffset = 1.0;
  levels[1]->startOffset = 0.5;
  levels[1]->transform.position.Add(0.0, sim::Vec2d{0, 0});
  levels[1]->transform.position.Add(2.0, sim::Vec2d{200, 0});
  // Layer time 0 of L1 is 1 s in C1, which is L2's layer time; L2 sits at 1.5 s in C2.
  EXPECT_DOUBLE_EQ(Chain(rig, levels[0]).tx, 150.0);
}

TEST(CollapseChainFromInstance, FailingTransformEndsTheChain) {
  PreRenderRig rig;
  const std::vector<sim::Layer*> levels = BuildChain(rig, 2);
  levels[0]->transform.position.Set(sim::Vec2d{10, 0});
  levels[1]->transform.position.Set(sim::Vec2d{5, 0});

  rig.host.FailCall("AEGP_GetLayerToWorldXform", 1);
  const Affine2 first = Chain(rig, levels[0]);
  EXPECT_EQ(first.a, 1.0);
  EXPECT_EQ(first.b, 0.0);
  EXPECT_EQ(first.c, 0.0);
  EXPECT_EQ(first.d, 1.0);
  EXPECT_EQ(first.tx, 0.0);
  EXPECT_EQ(first.ty, 0.0);
  rig.host.ClearFaults();

  rig.host.FailCall("AEGP_GetLayerToWorldXform", 2);
  EXPECT_DOUBLE_EQ(Chain(rig, levels[0]).tx, 10.0);
}

TEST(CollapseChainFromInstance, NullLayerIsIdentity) {
  PreRenderRig rig;
  AEGP_SuiteHandler suites(rig.host.BasicSuite());
  const Affine2 m = CollapseChainFromInstance(suites, nullptr, H(rig.comp), A_Time{0, 2400});
  EXPECT_EQ(m.a, 1.0);
  EXPECT_EQ(m.tx, 0.0);
  EXPECT_EQ(rig.AegpCalls(), 0);
}

// One path of P points at x = 0, 1, 2, ..., split over several paths and segments so the
// running index has to carry across them.
std::vector<FetchedPath> PointsAlongX(size_t count) {
  std::vector<FetchedPath> paths;
  size_t x = 0;
  while (x < count) {
    FetchedPath path;
    for (int s = 0; s < 3 && x < count; ++s) {
      FlatSegment segment;
      for (int p = 0; p < 7 && x < count; ++p) segment.points.push_back(Vec2{double(x++), 1.0});
      path.segments.push_back(segment);
    }
    paths.push_back(path);
  }
  return paths;
}

TEST(TakeProbePoints, EveryStepthPointUpToNinetySix) {
  const struct {
    size_t points;
    int probes;
    int step;
  } cases[] = {{8, 8, 1}, {95, 95, 1}, {96, 48, 2}, {191, 96, 2}, {192, 64, 3}, {1000, 91, 11}};
  for (const auto& c : cases) {
    PreRenderHits block{};
    EXPECT_TRUE(TakeProbePoints(PointsAlongX(c.points), &block)) << c.points;
    ASSERT_EQ(block.probeCount, c.probes) << c.points;
    for (int k = 0; k < c.probes; ++k) {
      EXPECT_EQ(block.probeX[k], double(k * c.step)) << c.points << " probe " << k;
      EXPECT_EQ(block.probeY[k], 1.0);
    }
  }
}

TEST(TakeProbePoints, FewerThanEightPointsTakeNone) {
  PreRenderHits block{};
  EXPECT_FALSE(TakeProbePoints(PointsAlongX(7), &block));
  EXPECT_EQ(block.probeCount, 0);
  EXPECT_FALSE(TakeProbePoints({}, &block));
}

// The effect sits on an adjustment layer with one closed 100 x 50 rectangle mask (four
// straight segments, eight points) and its composition is shown collapsed once.
struct GatherScene {
  PreRenderRig rig;
  sim::Comp* outer = nullptr;
  sim::Layer* instance = nullptr;
  PreRenderHits block{};

  GatherScene() {
    rig.effectLayer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
    AddRectMask(rig.effectLayer, 0, 0, 100, 50);
    outer = rig.host.project().AddComp("Outer", 400, 400, 24.0);
    instance = AddInstance(rig.host.project(), outer, rig.comp);
    instance->transform.position.Set(sim::Vec2d{10, 20});
  }
  void Run() { GatherProbesAndCandidates(&rig.in, &block); }
};

TEST(GatherProbesAndCandidates, ProbesFromTheEffectLayersPathsAndOneCandidatePerInstance) {
  GatherScene scene;
  scene.rig.effectLayer->transform.position.Set(sim::Vec2d{3, 4});
  scene.Run();
  EXPECT_EQ(scene.block.probeValid, 1);
  ASSERT_EQ(scene.block.probeCount, 8);
  // Segment ends in order, each corner twice, in composition space.
  const double xs[] = {0, 100, 100, 100, 100, 0, 0, 0};
  const double ys[] = {0, 0, 0, 50, 50, 50, 50, 0};
  for (int k = 0; k < 8; ++k) {
    EXPECT_DOUBLE_EQ(scene.block.probeX[k], xs[k] + 3) << k;
    EXPECT_DOUBLE_EQ(scene.block.probeY[k], ys[k] + 4) << k;
  }
  ASSERT_EQ(scene.block.candidateCount, 1);
  const Affine2& c = scene.block.candidates[0];
  EXPECT_DOUBLE_EQ(c.a, 1.0);
  EXPECT_DOUBLE_EQ(c.b, 0.0);
  EXPECT_DOUBLE_EQ(c.c, 0.0);
  EXPECT_DOUBLE_EQ(c.d, 1.0);
  EXPECT_DOUBLE_EQ(c.tx, 10.0);
  EXPECT_DOUBLE_EQ(c.ty, 20.0);
  EXPECT_TRUE(scene.rig.host.OpenSuites().empty());
  EXPECT_TRUE(scene.rig.host.ledger().Problems().empty());
}

TEST(GatherProbesAndCandidates, DownsampledProbesAndCandidates) {
  GatherScene scene;
  scene.rig.in.downsample_x = PF_RationalScale{1, 2};
  scene.rig.in.downsample_y = PF_RationalScale{1, 4};
  // A mirrored, quarter-turned instance: {0, -1, -1, 0} at full size.
  sim::Layer* turned = AddInstance(scene.rig.host.project(), scene.outer, scene.rig.comp);
  turned->transform.rotation.Set(90.0);
  turned->transform.scale.Set(sim::Vec2d{-100, 100});
  scene.Run();
  EXPECT_EQ(scene.block.probeValid, 1);
  EXPECT_DOUBLE_EQ(scene.block.probeX[1], 50.0);
  EXPECT_DOUBLE_EQ(scene.block.probeY[3], 12.5);
  ASSERT_EQ(scene.block.candidateCount, 2);
  const Affine2& shifted = scene.block.candidates[0];
  EXPECT_DOUBLE_EQ(shifted.a, 1.0);
  EXPECT_DOUBLE_EQ(shifted.d, 1.0);
  EXPECT_DOUBLE_EQ(shifted.tx, 5.0);  // 10 at half width
  EXPECT_DOUBLE_EQ(shifted.ty, 5.0);  // 20 at quarter height
  const Affine2& mirrored = scene.block.candidates[1];
  EXPECT_NEAR(mirrored.a, 0.0, 1e-12);
  EXPECT_NEAR(mirrored.b, -0.5, 1e-12);
  EXPECT_NEAR(mirrored.c, -2.0, 1e-12);
  EXPECT_NEAR(mirrored.d, 0.0, 1e-12);
}

// The effect layer starts 1 s into its composition, so at effect time 1000 / 2400 s its layer
// time is 5/12 s and its composition time 17/12 s. Masks are keyed in layer time and
// transforms in composition time; the instance layer's own layer time is 17/12 s as well.
TEST(GatherProbesAndCandidates, PathsAtLayerTimeTransformsAtCompositionTime) {
  GatherScene scene;
  scene.rig.effectLayer->startOffset = 1.0;
  sim::Mask& mask = *scene.rig.effectLayer->masks[0];
  sim::Outline moved = mask.outline.At(0.0);
  for (AEGP_MaskVertex& v : moved.vertices) v.x += 120.0;
  mask.outline.Add(1.0, moved);  // x + 120 per layer second: + 50 at 5/12 s
  scene.rig.effectLayer->transform.position.Set(sim::Vec2d{0, 0});
  scene.rig.effectLayer->transform.position.Add(2.0, sim::Vec2d{240, 0});  // 170 at 17/12 s
  scene.instance->transform.position.Set(sim::Vec2d{0, 0});
  scene.instance->transform.position.Add(2.0, sim::Vec2d{0, 240});  // 170 at 17/12 s
  scene.Run();
  ASSERT_EQ(scene.block.probeValid, 1);
  EXPECT_DOUBLE_EQ(scene.block.probeX[0], 0.0 + 50.0 + 170.0);
  EXPECT_DOUBLE_EQ(scene.block.probeY[0], 0.0);
  ASSERT_EQ(scene.block.candidateCount, 1);
  EXPECT_DOUBLE_EQ(scene.block.candidates[0].tx, 0.0);
  EXPECT_DOUBLE_EQ(scene.block.candidates[0].ty, 170.0);
}

TEST(GatherProbesAndCandidates, NothingToPlace) {
  const struct {
    const char* name;
    void (*setUp)(GatherScene&);
  } cases[] = {
      {"plain layer", [](GatherScene& s) { s.rig.effectLayer->flags &= ~AEGP_LayerFlag_ADJUSTMENT_LAYER; }},
      {"no instance", [](GatherScene& s) { s.instance->flags &= ~AEGP_LayerFlag_COLLAPSE; }},
      {"text layer without masks",
       [](GatherScene& s) {
         s.rig.effectLayer->flags = 0;
         s.rig.effectLayer->objectType = AEGP_ObjectType_TEXT;
         s.rig.effectLayer->masks.clear();
       }},
      {"six points",
       [](GatherScene& s) {
         s.rig.effectLayer->masks.clear();
         AddPolylineMask(s.rig.effectLayer, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, /*open=*/true);
       }},
      {"not registered", [](GatherScene&) { S_aegp_registered = false; }},
      {"Premiere Pro", [](GatherScene& s) { s.rig.in.appl_id = kPremiereApplId; }},
      {"effect time fails", [](GatherScene& s) { s.rig.host.FailCall("AEGP_ConvertEffectToCompTime"); }},
      {"effect layer fails", [](GatherScene& s) { s.rig.host.FailCall("AEGP_GetEffectLayer"); }},
      {"parent composition fails", [](GatherScene& s) { s.rig.host.FailCall("AEGP_GetLayerParentComp"); }},
      {"layer time fails", [](GatherScene& s) { s.rig.host.FailCall("AEGP_ConvertCompToLayerTime"); }},
      {"effect layer transform fails", [](GatherScene& s) { s.rig.host.FailCall("AEGP_GetLayerToWorldXform", 1); }},
  };
  for (const auto& c : cases) {
    GatherScene scene;
    c.setUp(scene);
    scene.Run();
    EXPECT_EQ(scene.block.probeValid, 0) << c.name;
    EXPECT_EQ(scene.block.candidateCount, 0) << c.name;
    EXPECT_TRUE(scene.rig.host.OpenSuites().empty()) << c.name;
  }
}

TEST(GatherProbesAndCandidates, PlainLayerSearchesNothing) {
  GatherScene scene;
  scene.rig.effectLayer->flags &= ~AEGP_LayerFlag_ADJUSTMENT_LAYER;
  scene.Run();
  EXPECT_EQ(scene.rig.host.CallCount("AEGP_GetFirstProjItem"), 0);
  EXPECT_EQ(scene.rig.host.CallCount("AEGP_GetLayerNumMasks"), 0);
}

TEST(GatherProbesAndCandidates, CollapsedOrShapeEffectLayersQualifyToo) {
  for (int variant = 0; variant < 2; ++variant) {
    GatherScene scene;
    scene.rig.effectLayer->flags = variant == 0 ? AEGP_LayerFlag_COLLAPSE : 0;
    if (variant == 1) scene.rig.effectLayer->objectType = AEGP_ObjectType_VECTOR;
    scene.Run();
    EXPECT_EQ(scene.block.probeValid, 1) << variant;
  }
}

}  // namespace
