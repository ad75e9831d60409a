// Two untransformed shape layers, a "Subject" and a "Probe", over the effect's plate in one
// composition, loaded from scene text into the simulated host: the crossings of their Contents
// as the effect's per-time hit computation finds them, every host object given back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scene.h"
#include "SimHost.h"
#include "effect/CrossLayerHits.h"
#include "effect/Vantrel.h"

inline std::vector<Hit> SubjectProbeCrossings(const std::string& subject, const std::string& probe) {
  const std::string text = R"({"comps": [{"name": "Main", "width": 400, "height": 400, "fps": 24, "layers": [
      {"name": "Plate", "kind": "solid", "color": [0, 0, 0]},
      {"name": "Subject", "kind": "shape", "contents": )" + subject + R"(},
      {"name": "Probe", "kind": "shape", "contents": )" + probe + R"(}]}],
    "effect": {"comp": "Main", "layer": "Plate"}, "render": {"time": 0}})";
  sim::SimHost host;
  sim::Scene scene;
  std::string error;
  EXPECT_TRUE(sim::LoadSceneText(text, ".", host, &scene, &error)) << error;
  if (!scene.effectComp) return {};
  for (int slot = 0; slot < kPathsLayerCount; ++slot) host.effect().layerParams[PathsLayerParam(slot)] = 0;
  host.effect().layerParams[PathsLayerParam(0)] = scene.effectComp->layers[1]->id;
  host.effect().layerParams[PathsLayerParam(1)] = scene.effectComp->layers[2]->id;
  S_aegp_registered = true;
  S_aegp_plugin_id = 77;

  PF_InData in{};
  in.effect_ref = sim::EffectRefOf(&host.effect());
  in.appl_id = VANTREL_FOURCC('F', 'X', 'T', 'C');
  in.pica_basicP = host.BasicSuite();
  in.time_scale = 24;
  in.downsample_x = PF_RationalScale{1, 1};
  in.downsample_y = PF_RationalScale{1, 1};
  const int none[kPathsLayerCount] = {1, 1, 1, 1, 1};
  std::vector<Hit> hits;
  bool anyLayer = false;
  ComputeCrossLayerHits(&in, none, none, true, false, 0, &hits, &anyLayer);
  S_aegp_registered = false;
  EXPECT_TRUE(anyLayer);
  EXPECT_TRUE(host.ledger().Problems().empty());
  return hits;
}
