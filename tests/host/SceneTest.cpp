/*
 * Builds the simulated project from scene text through sim::LoadSceneText and checks the loaded
 * model. One shared scene exercises solids, shape contents, masks, parenting, precomps, motion
 * blur and render settings. sim::ApplySceneParams then pours the effect's control values into
 * parameters whose types the test declares. Other tests feed malformed layers through
 * OneLayerScene and compare the exact error text, which names the failing spot as a path such as
 * comps[0].layers[0].transform. Each test loads into its own SimHost, so no state crosses between
 * them.
 */
#include <gtest/gtest.h>

#include "Scene.h"

namespace {

const char* kScene = R"({
  "comps": [
    {"name": "Inner", "width": 200, "height": 100, "fps": 25},
    {"name": "Main", "width": 640, "height": 360, "fps": 24,
     "motionBlur": {"shutterAngle": 180, "shutterPhase": -90, "samples": 8},
     "layers": [
       {"name": "Plate", "kind": "solid", "color": [0.5, 0.25, 1.0], "width": 100, "height": 50,
        "transform": {"position": {"keys": [[0, [10, 20]], [1, [30, 60]]]}},
        "masks": [{"closed": false, "vertices": [[0, 0], [10, 0, -1, 0, 1, 0]]}]},
       {"name": "Shapes", "kind": "shape", "parent": "Plate", "collapse": true,
        "contents": [
          {"type": "group", "visible": false, "transform": {"scale": [200, 200]},
           "items": [{"type": "ellipse", "size": [10, 20]}]},
          {"type": "operator", "matchName": "ADBE Vector Filter - Repeater",
           "props": {"ADBE Vector Repeater Copies": 4,
                     "ADBE Vector Repeater Transform": {"ADBE Vector Repeater Position": [50, 0]}}}
        ]},
       {"name": "Nested", "kind": "precomp", "source": "Inner"}
     ]}
  ],
  "effect": {"comp": "Main", "layer": "Plate",
             "params": {"paths": [{"layer": "Shapes", "pathA": 2}], "useAllPaths": false,
                        "instances": [null, "Plate"], "rotationMode": "bisector", "dotColor": [0, 255, 128]}},
  "render": {"time": 0.5, "depth": 16, "downsample": [2, 2]}
})";

TEST(SceneFile, BuildsTheProjectModel) {
  sim::SimHost host;
  sim::Scene scene;
  std::string error;
  // Loading also binds the effect to its layer on the host, which the next checks rely on.
  ASSERT_TRUE(sim::LoadSceneText(kScene, ".", host, &scene, &error)) << error;

  ASSERT_NE(scene.effectLayer, nullptr);
  EXPECT_EQ(scene.effectLayer->name, "Plate");
  EXPECT_EQ(host.effect().layer, scene.effectLayer);
  EXPECT_TRUE(scene.effectComp->flags & AEGP_CompFlag_ENABLE_MOTION_BLUR);
  // Shutter angle and phase are stored as a fraction of a full turn. Multiplying by 360 gives
  // degrees, so 180 is half a turn and -90 is minus a quarter.
  EXPECT_DOUBLE_EQ(scene.effectComp->shutterAngle.num * 360.0 / scene.effectComp->shutterAngle.den, 180.0);
  EXPECT_DOUBLE_EQ(scene.effectComp->shutterPhase.num * 360.0 / scene.effectComp->shutterPhase.den, -90.0);

  // Keyed position halfway between its keys.
  const sim::Vec2d p = scene.effectLayer->transform.position.At(0.5);
  // The keys are (10, 20) at time 0 and (30, 60) at time 1. Linear interpolation at 0.5 gives x =
  // 10 + 0.5 * 20 = 20 and y = 20 + 0.5 * 40 = 40.
  EXPECT_DOUBLE_EQ(p.x, 20.0);
  EXPECT_DOUBLE_EQ(p.y, 40.0);

  // The solid takes its own width and height (100 by 50), not the comp's 640 by 360. Pixel (99,
  // 49) is therefore its last pixel.
  const sim::Image* plate = sim::LayerImage(host.project(), *scene.effectLayer);
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->width, 100);
  EXPECT_DOUBLE_EQ(sim::ImageChannel(*plate, 99, 49, 0), 1.0);  // alpha defaults to opaque
  EXPECT_DOUBLE_EQ(sim::ImageChannel(*plate, 99, 49, 3), 1.0);  // blue

  // "closed": false becomes open. The second vertex lists six numbers, so its in tangent x is the
  // -1 given.
  const sim::Outline mask = scene.effectLayer->masks.at(0)->outline.At(0);
  EXPECT_TRUE(mask.open);
  ASSERT_EQ(mask.vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(mask.vertices[1].tan_in_x, -1.0);

  // Layers keep their file order, so index 1 is "Shapes". A shape kind becomes a vector object,
  // and the parent name is resolved to Plate's layer ID.
  const sim::Layer* shapes = scene.effectComp->layers[1].get();
  EXPECT_EQ(shapes->objectType, AEGP_ObjectType_VECTOR);
  EXPECT_EQ(shapes->parentId, scene.effectLayer->id);
  EXPECT_TRUE(shapes->flags & AEGP_LayerFlag_COLLAPSE);
  // Shape items hang under a root vectors group that is the layer root's first child. A group item
  // with "visible": false turns its eyeball off.
  const sim::StreamNode& contents = *shapes->root->children.at(0);
  EXPECT_EQ(contents.matchName, "ADBE Root Vectors Group");
  ASSERT_EQ(contents.children.size(), 2u);
  EXPECT_EQ(contents.children[0]->matchName, "ADBE Vector Group");
  EXPECT_FALSE(contents.children[0]->eyeball);
  const sim::StreamNode& repeater = *contents.children[1];
  EXPECT_EQ(repeater.matchName, "ADBE Vector Filter - Repeater");
  // Operator props are ordered by name, so "Copies" comes before "Transform" at index 1. The
  // nested [50, 0] becomes a two-dimensional property.
  EXPECT_EQ(repeater.children[1]->matchName, "ADBE Vector Repeater Transform");
  EXPECT_EQ(repeater.children[1]->children[0]->valueKind, sim::StreamNode::ValueKind::TwoD);

  const sim::Layer* nested = scene.effectComp->layers[2].get();
  // A precomp's "source" is resolved by comp name to that comp's item ID. "Inner" is listed first,
  // so it is comps[0].
  EXPECT_EQ(nested->sourceItemId, host.project().comps[0]->itemId);

  EXPECT_EQ(scene.render.depth, 16);
  // Downsample [2, 2] is kept as a ratio whose denominator is the factor 2.
  EXPECT_EQ(scene.render.downsampleX.den, 2u);
}

TEST(SceneFile, AppliesControlValuesToDeclaredParameters) {
  sim::SimHost host;
  sim::Scene scene;
  std::string error;
  ASSERT_TRUE(sim::LoadSceneText(kScene, ".", host, &scene, &error)) << error;
  // Stand-ins for what the plug-in declares: the types decide which field takes a value.
  host.effect().params.assign(49, PF_ParamDef{});
  host.effect().params[4].param_type = PF_Param_POPUP;
  host.effect().params[27].param_type = PF_Param_CHECKBOX;
  host.effect().params[27].u.bd.value = 1;
  host.effect().params[39].param_type = PF_Param_POPUP;
  host.effect().params[46].param_type = PF_Param_COLOR;
  host.effect().params[8].param_type = PF_Param_LAYER;
  host.effect().params[8].u.ld.dephault = PF_LayerDefault_MYSELF;
  // Each value goes into the union field that matches the declared type: pd for popups, bd for
  // checkboxes, cd for colours, layerParams for layer IDs.
  ASSERT_TRUE(sim::ApplySceneParams(host, scene, &error)) << error;

  EXPECT_EQ(host.effect().params[4].u.pd.value, 2);
  // The preset 1 shows that the scene's value replaces a checkbox's declared value rather than
  // keeping it.
  EXPECT_EQ(host.effect().params[27].u.bd.value, 0);
  EXPECT_EQ(host.effect().params[39].u.pd.value, 4);
  EXPECT_EQ(host.effect().params[46].u.cd.value.green, 255);
  EXPECT_EQ(host.effect().layerParams[3], scene.effectComp->layers[1]->id);
  EXPECT_EQ(host.effect().layerParams[8], scene.effectLayer->id);  // defaults to the effect's own layer
  // This layer parameter holds 0, while its neighbour 32 holds Plate's ID.
  EXPECT_EQ(host.effect().layerParams[31], 0);
  EXPECT_EQ(host.effect().layerParams[32], scene.effectLayer->id);
}

// The bad scenes, in order: no comps, a zero width, a layer parenting itself, a two-layer parent
// cycle, an unsupported depth of 12, an unknown shape item type, and text that is not JSON. Each
// must fail and leave an error message.
TEST(SceneFile, RejectsMalformedScenes) {
  const char* bad[] = {
      R"({"comps": []})",
      R"({"comps": [{"name": "A", "width": 0, "height": 10}], "effect": {"layer": "x"}})",
      R"({"comps": [{"name": "A", "width": 10, "height": 10, "layers": [{"name": "L", "parent": "L"}]}],
          "effect": {"layer": "L"}})",
      R"({"comps": [{"name": "A", "width": 10, "height": 10,
          "layers": [{"name": "P", "parent": "Q"}, {"name": "Q", "parent": "P"}]}], "effect": {"layer": "P"}})",
      R"({"comps": [{"name": "A", "width": 10, "height": 10, "layers": [{"name": "L"}]}],
          "effect": {"layer": "L"}, "render": {"depth": 12}})",
      R"({"comps": [{"name": "A", "width": 10, "height": 10, "layers": [{"name": "L", "kind": "shape",
          "contents": [{"type": "hexagon"}]}]}], "effect": {"layer": "L"}})",
      R"(not json)",
  };
  for (const char* text : bad) {
    sim::SimHost host;
    sim::Scene scene;
    std::string error;
    EXPECT_FALSE(sim::LoadSceneText(text, ".", host, &scene, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

// A scene of one composition whose first layer is `layer`, the effect on it.
std::string OneLayerScene(const std::string& layer) {
  // The layer text is spliced in as written, so a caller may pass several comma-separated layers.
  // The effect always sits on the layer named "L".
  return R"({"comps": [{"name": "Main", "width": 40, "height": 30, "layers": [)" + layer +
         R"(]}], "effect": {"layer": "L"}})";
}

// The expected messages show how errors are built. List indices appear in brackets and prop names
// in quoted brackets. An unknown key lists the keys allowed for that kind; the text kind's list
// has no "source". A key's index path such as keys[1][1][1] reaches the y of the second key's
// value.
TEST(SceneFile, ErrorsNameTheirPlaceInTheFile) {
  struct Case {
    const char* layer;
    const char* error;
  };
  const Case cases[] = {
      {R"({"name": "L", "kind": "shape", "contents": [{"type": "operator", "matchName": "M",
          "props": {"ADBE Vector Trim End": "x"}}]})",
       "comps[0].layers[0].contents[0].props[\"ADBE Vector Trim End\"]: expected a number, got a string"},
      {R"({"name": "L", "kind": "shape", "contents": [{"type": "ellipse", "sise": [4, 4]}]})",
       "comps[0].layers[0].contents[0]: unknown key \"sise\" (allowed: type, visible, direction, size, position)"},
      {R"({"name": "L", "transform": {"rotation": {"keys": []}}})",
       "comps[0].layers[0].transform.rotation.keys: expected a list of at least 1 element, got 0"},
      {R"({"name": "L", "transform": {"position": {"keys": [[0, [1, 2]], [1, [3, "4"]]]}}})",
       "comps[0].layers[0].transform.position.keys[1][1][1]: expected a number, got a string"},
      {R"({"name": "L", "kind": "shape", "contents": [{"type": "group", "items": [{"type": "group",
          "items": [{"type": "hexagon"}]}]}]})",
       "comps[0].layers[0].contents[0].items[0].items[0].type: unknown item type \"hexagon\" "
       "(known: group, path, operator, ellipse, rect, star)"},
      {R"({"name": "L", "masks": [{"vertices": [[0, 0], [1, 2, 3]]}]})",
       "comps[0].layers[0].masks[0].vertices[1]: expected a vertex [x, y] or [x, y, inX, inY, outX, outY]"},
      {R"({"name": "L", "parent": "Q"})", "comps[0].layers[0].parent: unknown parent \"Q\""},
      {R"({"name": "L", "id": 2}, {"name": "M", "id": 2})", "comps[0].layers[1].id: layer ID 2 is taken"},
      {R"({"name": "L", "kind": "text", "source": "Main"})",
       "comps[0].layers[0]: unknown key \"source\" (allowed: name, kind, id, width, height, startOffset, transform, "
       "parent, motionBlur, collapse, adjustment, masks, color, image)"},
  };
  for (const Case& c : cases) {
    sim::SimHost host;
    sim::Scene scene;
    std::string error;
    EXPECT_FALSE(sim::LoadSceneText(OneLayerScene(c.layer), ".", host, &scene, &error)) << c.layer;
    EXPECT_EQ(error, c.error);
  }
}

// An explicit ID that equals the ID the layer's position would give (1 for the first layer) is
// accepted. Numbering carries on at 2, unlike two layers claiming the same ID.
TEST(SceneFile, ALayerMayNameTheIdItWouldGetAnyway) {
  sim::SimHost host;
  sim::Scene scene;
  std::string error;
  ASSERT_TRUE(sim::LoadSceneText(OneLayerScene(R"({"name": "L", "id": 1}, {"name": "M"})"), ".", host, &scene, &error))
      << error;
  EXPECT_EQ(scene.effectComp->layers[0]->id, 1);
  EXPECT_EQ(scene.effectComp->layers[1]->id, 2);
}

// Operator props map by shape: a bare number or keys of numbers become one-dimensional, pairs
// become two-dimensional, and an object without "keys" becomes a named group.
TEST(SceneFile, OperatorPropertiesTakeNumbersPairsKeysAndGroups) {
  sim::SimHost host;
  sim::Scene scene;
  std::string error;
  ASSERT_TRUE(sim::LoadSceneText(OneLayerScene(R"({"name": "L", "kind": "shape", "contents": [
      {"type": "operator", "matchName": "M", "props": {
         "One": {"keys": [[0, 1], [1, 3]]}, "Two": {"keys": [[0, [1, 2]], [1, [3, 6]]]},
         "Group": {"Inner": [5, 7]}}}]})"),
                                 ".", host, &scene, &error))
      << error;
  // The path runs from the layer root to the root vectors group and on to the single operator
  // item.
  const sim::StreamNode& op = *scene.effectLayer->root->children[0]->children[0];
  ASSERT_EQ(op.children.size(), 3u);
  // Members come in the order the parser keeps them: by name.
  const sim::StreamNode& group = *op.children[0];
  const sim::StreamNode& one = *op.children[1];
  const sim::StreamNode& two = *op.children[2];
  EXPECT_EQ(group.groupingType, AEGP_StreamGroupingType_NAMED_GROUP);
  ASSERT_EQ(group.children.size(), 1u);
  EXPECT_EQ(group.children[0]->valueKind, sim::StreamNode::ValueKind::TwoD);
  EXPECT_EQ(group.children[0]->twoD.At(0).y, 7.0);
  EXPECT_EQ(one.valueKind, sim::StreamNode::ValueKind::OneD);
  // Keys 1 at time 0 and 3 at time 1 give 2 halfway. The pair's y runs from 2 to 6, giving 4.
  EXPECT_EQ(one.oneD.At(0.5), 2.0);
  EXPECT_EQ(two.valueKind, sim::StreamNode::ValueKind::TwoD);
  EXPECT_EQ(two.twoD.At(0.5).y, 4.0);
}

}  // namespace
