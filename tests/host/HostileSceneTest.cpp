// Hostile scene files (tests/hostile) through the renderer's library: each ends in one clear
// error naming where in the file it is, or in a rendered frame; none crashes, aborts or
// runs away with memory.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "SceneRender.h"

namespace {

const std::string kDir = std::string(VANTREL_SOURCE_DIR) + "/tests/hostile";

struct HostileCase {
  const char* file;
  // The whole error, with {dir} standing for the folder; empty when the scene renders.
  const char* error;
  bool errorIsPrefix = false;
  long long crossings = -1;  // when it renders: the crossings marked (-1: not checked)
};

const char* const kPicturePixels = "67108864";

std::string Expand(std::string text) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, kDir);
  for (size_t at; (at = text.find("{pixels}")) != std::string::npos;) text.replace(at, 8, kPicturePixels);
  return text;
}

const HostileCase kCases[] = {
    {"malformed.json", "not a JSON scene: parse error at line ", true},
    {"empty-comps.json", "comps: expected a list of at least 1 element, got 0"},
    {"width-as-string.json", "comps[0].layers[2].width: expected an integer in 1..30000, got a string"},
    {"misspelled-key.json",
     "effect.params: unknown key \"dotSise\" (allowed: paths, useAllPaths, includeSelf, instances, "
     "instanceScale, instanceOrder, randomSeed, rotationMode, rotation, compositeOnOriginal, growBounds, "
     "dotSize, dotColor)"},
    {"params-as-list.json", "effect.params: expected an object, got a list"},
    {"transform-as-list.json", "comps[0].layers[0].transform: expected an object, got a list"},
    {"props-as-list.json", "comps[0].layers[1].contents[0].props: expected an object, got a list"},
    {"fractional-downsample.json", "render.downsample[0]: expected an integer in 1..64, got 1.5"},
    {"largest-id.json", "comps[0].layers[0].id: expected an integer in 1..2147483646, got 2147483647"},
    {"cycle.json", "comps[1].layers[0].source: precompositions form a cycle: A > B > A"},
    {"comp-contains-itself.json", "comps[0].layers[1].source: precompositions form a cycle: Main > Main"},
    {"huge-shape-comp.json", "effect.layer: a picture of 30000x30000 pixels is more than the {pixels} one picture may hold"},
    // 8192 x 8192 pixels of 16 bytes, input and output: 2 GiB.
    {"float-8192.json", "scene: its pictures would take about 2048 MiB, more than the 384 MiB a scene may use"},
    // Solids cost nothing until they become worlds: the input and output of 4 bytes a pixel.
    {"seven-8192-solids.json", "scene: its pictures would take about 512 MiB, more than the 384 MiB a scene may use"},
    {"huge-png.json",
     "comps[0].layers[0].image: {dir}/huge.png: declares 16384x16384 pixels, more than the {pixels} one picture "
     "may hold"},
    // Grow bounds of 4000 on every side: 1000 + 2 x 4000 pixels a side, too many pixels; and
    // 100 + 2 x 4000 of 16 bytes each, too many bytes (about 1000 MiB).
    {"grown-output.json",
     "pre-render asked for an output of 9000x9000 pixels, more than one picture may hold ({pixels} pixels, 384 MiB)"},
    {"grown-float-output.json",
     "pre-render asked for an output of 8100x8100 pixels, more than one picture may hold ({pixels} pixels, 384 MiB)"},
    {"e308-width.json", "comps[0].width: expected an integer in 1..30000, got 1e+308"},
    {"e308-id.json", "comps[0].layers[0].id: expected an integer in 1..2147483646, got 1e+308"},
    {"e308-samples.json", "comps[0].motionBlur.samples: expected an integer in 1..256, got 1e+308"},
    {"e308-downsample.json", "render.downsample[1]: expected an integer in 1..64, got 1e+308"},
    {"e308-pathA.json", "effect.params.paths[0].pathA: expected an integer in 1..11, got 1e+308"},
    {"e308-randomSeed.json", "effect.params.randomSeed: expected an integer in 0..10000, got 1e+308"},
    {"e308-dotColor.json", "effect.params.dotColor[1]: expected an integer in 0..255, got 1e+308"},
    {"e308-rotation.json", "effect.params.rotation: expected a number in -32767..32767, got 1e+308"},
    {"e308-time.json", "render.time: expected a number in -10000..10000, got 1e+308"},
    {"e308-fps.json", "comps[0].fps: expected a number in 0.01..1000, got 1e+308"},
    {"e308-color.json", "comps[0].layers[0].color[0]: expected a number in 0..1, got 1e+308"},
    // The square (8, 8)-(56, 40) meets the line y = 24 at x = 8 and x = 56.
    {"e308-dotSize-renders.json", "", false, 2},
    {"e308-vertex-renders.json", ""},
    {"e308-shape-renders.json", ""},
    {"integral-decimals-render.json", "", false, 2},
    // The square (500, 500)-(3500, 3500) and the lines y = 1000, y = 3000 and x = 2000: each
    // line crosses the square twice and the vertical line crosses both others.
    {"frame-4000-renders.json", "", false, 8},
};

TEST(HostileScenes, EachEndsInItsErrorOrAFrame) {
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.file);
    sim::SceneFrame frame;
    std::string error;
    const bool rendered = sim::RenderSceneFile(kDir + "/" + c.file, sim::DefaultPluginPath(), &frame, nullptr, &error);
    const std::string expected = Expand(c.error);
    if (expected.empty()) {
      EXPECT_TRUE(rendered) << error;
      EXPECT_GT(frame.image.width, 0);
      if (c.crossings >= 0) {
        EXPECT_EQ(frame.crossings, c.crossings);
      }
    } else {
      EXPECT_FALSE(rendered);
      if (c.errorIsPrefix) {
        EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
      } else {
        EXPECT_EQ(error, expected);
      }
    }
  }
}

// `levels` groups, each the only item of the one before, around one ellipse.
std::string NestedGroupsScene(int levels) {
  std::string contents = R"({"type": "ellipse", "size": [20, 20], "position": [32, 24]})";
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += R"({"type": "group", "items": [)";
    close += "]}";
  }
  return R"({"comps": [{"name": "Main", "width": 64, "height": 48, "layers": [
             {"name": "Plate", "kind": "solid", "color": [0, 0, 0],
              "masks": [{"closed": false, "vertices": [[0, 24], [64, 24]]}]},
             {"name": "Deep", "kind": "shape", "contents": [)" +
         open + contents + close + R"(]}]}],
           "effect": {"layer": "Plate", "params": {"paths": [{"layer": "Plate"}, {"layer": "Deep"}]}}})";
}

TEST(HostileScenes, DeepNestingLoadsAndEndsTheWalkWithoutPaths) {
  struct Case {
    int levels;
    long long crossings;  // the mask's line meets the ellipse twice while the walk reaches it
  };
  // An ellipse is no group of its own: the walk reaches it within 256 groups, not 257.
  for (const Case& c : {Case{256, 2}, Case{257, 0}, Case{10000, 0}}) {
    SCOPED_TRACE(c.levels);
    const std::string path = ::testing::TempDir() + "nested.json";
    std::ofstream(path) << NestedGroupsScene(c.levels);
    sim::SceneFrame frame;
    std::string error;
    ASSERT_TRUE(sim::RenderSceneFile(path, sim::DefaultPluginPath(), &frame, nullptr, &error)) << error;
    EXPECT_EQ(frame.crossings, c.crossings);
  }
}

TEST(HostileScenes, FiftyThousandNestedGroupsLoadWithoutRecursion) {
  sim::SimHost host;
  sim::Scene scene;
  std::string error;
  ASSERT_TRUE(sim::LoadSceneText(NestedGroupsScene(50000), ".", host, &scene, &error)) << error;
  const sim::StreamNode* node = scene.effectComp->layers[1]->root->children[0].get();
  int depth = 0;
  while (!node->children.empty() && node->children[0]->matchName == "ADBE Vector Group") {
    node = node->children[0]->children[0].get();  // the group's "ADBE Vectors Group"
    ++depth;
  }
  EXPECT_EQ(depth, 50000);
}

}  // namespace
