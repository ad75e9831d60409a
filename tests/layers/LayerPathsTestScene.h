// A small project in the simulated host for the layer path readers and the per-time hit
// computation: one composition, the effect's layer, and helpers to add layers with masks
// and shape Contents. After every test the ledger must show each host object given back
// exactly once, innermost first.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LedgerChecks.h"
#include "MaskBuilders.h"
#include "ShapeBuilder.h"
#include "SimHost.h"
#include "effect/Vantrel.h"

namespace layer_test {

inline constexpr AEGP_PluginID kPluginId = 1234;

using sim::AddMask;

// A vertex with tangents relative to it, as the host delivers mask vertices.
inline AEGP_MaskVertex V(double x, double y, double inX = 0, double inY = 0, double outX = 0, double outY = 0) {
  return AEGP_MaskVertex{x, y, inX, inY, outX, outY};
}

inline sim::Outline MakeOutline(std::vector<AEGP_MaskVertex> vertices, bool open) {
  sim::Outline o;
  o.vertices = std::move(vertices);
  o.open = open;
  return o;
}

// The kinds of the ledger's events in order, "+kind" for a give and "-kind" for a take.
inline std::vector<std::string> LedgerTrace(const sim::Ledger& ledger) {
  std::vector<std::string> out;
  for (const sim::LedgerEvent& e : ledger.Events())
    out.push_back(std::string(e.given ? "+" : "-") + sim::HandleKindName(e.kind));
  return out;
}

class LayerScene : public testing::Test {
 protected:
  LayerScene() {
    comp_ = host_.project().AddComp("Main", 400, 300, 25.0);
    effectLayer_ = AddLayer("Effect");
    host_.effect().layer = effectLayer_;
    for (int i = 0; i < kPathsLayerCount; ++i) host_.effect().layerParams[PathsLayerParam(i)] = 0;
    S_aegp_registered = true;
    S_aegp_plugin_id = kPluginId;
  }
  ~LayerScene() override { S_aegp_registered = false; }

  void TearDown() override {
    EXPECT_TRUE(DisposedInnermostFirst(host_.ledger()));
    EXPECT_TRUE(host_.OpenSuites().empty());
  }

  sim::Layer* AddLayer(const std::string& name, sim::Comp* comp = nullptr) {
    return host_.project().AddLayer(comp ? comp : comp_, name);
  }

  // Makes the layer a shape layer and appends a path item holding outline to its Contents.
  static void AddContentsPath(sim::Layer* layer, const sim::Outline& outline) {
    layer->objectType = AEGP_ObjectType_VECTOR;
    if (!layer->root) sim::MakeShapeContents(layer);
    layer->root->children[0]->Add(sim::MakeNamedGroup("ADBE Vector Shape - Group"))->Add(sim::MakePathShape(outline));
  }

  // Names layer in "Paths Layer" group slot (0..4).
  void NameLayer(int slot, const sim::Layer* layer) {
    host_.effect().layerParams[PathsLayerParam(slot)] = layer ? layer->id : 0;
  }

  PF_InData InData(A_long dsNum = 1, A_u_long dsDen = 1) {
    PF_InData in{};
    in.effect_ref = sim::EffectRefOf(&host_.effect());
    in.appl_id = VANTREL_FOURCC('F', 'X', 'T', 'C');
    in.pica_basicP = host_.BasicSuite();
    in.time_scale = 100;
    in.downsample_x = PF_RationalScale{dsNum, dsDen};
    in.downsample_y = PF_RationalScale{dsNum, dsDen};
    return in;
  }

  static AEGP_LayerH Handle(sim::Layer* layer) { return reinterpret_cast<AEGP_LayerH>(layer); }

  sim::SimHost host_;
  sim::Comp* comp_ = nullptr;
  sim::Layer* effectLayer_ = nullptr;
};

}  // namespace layer_test
