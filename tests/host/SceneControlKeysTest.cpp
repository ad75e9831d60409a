// Effect controls animated in a scene file: a number control takes {"keys": [[time, value],
// ...]} in the effect's time, and the frame rendered at a time sees the value there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Image.h"
#include "Scene.h"
#include "SceneRender.h"

namespace {

// A 32 x 32 solid with two square masks crossing at (12, 7) and (7, 12). No "Paths Layer"
// names a layer, so the masks' own crossings are marked. "Dot Size" runs from 0 at 0 s to 12
// at 3 s; the frame is at 1.5 s, where it is 6.
const char* kScene = R"({
  "comps": [
    {"name": "Main", "width": 32, "height": 32, "fps": 24,
     "layers": [
       {"name": "Plate", "kind": "solid", "color": [0.2, 0.2, 0.2],
        "masks": [{"closed": true, "vertices": [[2, 2], [12, 2], [12, 12], [2, 12]]},
                  {"closed": true, "vertices": [[7, 7], [17, 7], [17, 17], [7, 17]]}]}
     ]}
  ],
  "effect": {"comp": "Main", "layer": "Plate",
             "params": {"paths": [{"layer": null}], "compositeOnOriginal": false,
                        "dotSize": {"keys": [[0, 0], [3, 12]]},
                        "rotation": {"keys": [[1, 90], [2, 180]]},
                        "growBounds": 4}},
  "render": {"time": 1.5, "depth": 8}
})";

TEST(SceneControlKeys, NumberControlsTakeKeysInTheEffectsTime) {
  sim::SimHost host;
  sim::Scene scene;
  std::string error;
  ASSERT_TRUE(sim::LoadSceneText(kScene, ".", host, &scene, &error)) << error;
  // Stand-ins for what the plug-in declares: the types decide which field takes a value.
  host.effect().params.assign(49, PF_ParamDef{});
  host.effect().params[40].param_type = PF_Param_ANGLE;
  host.effect().params[43].param_type = PF_Param_CHECKBOX;
  host.effect().params[44].param_type = PF_Param_FLOAT_SLIDER;
  host.effect().params[45].param_type = PF_Param_FLOAT_SLIDER;
  ASSERT_TRUE(sim::ApplySceneParams(host, scene, &error)) << error;

  const auto& animated = host.effect().animatedParams;
  EXPECT_EQ(animated.count(44), 0u);  // a plain number stays one value
  EXPECT_EQ(host.effect().params[44].u.fs_d.value, 4.0);
  const struct {
    int index;
    double seconds;
    double (*read)(const PF_ParamDef&);
    double expected;
  } cases[] = {
      {45, 1.5, [](const PF_ParamDef& d) { return d.u.fs_d.value; }, 6.0},
      {45, 0.0, [](const PF_ParamDef& d) { return d.u.fs_d.value; }, 0.0},
      {45, 4.0, [](const PF_ParamDef& d) { return d.u.fs_d.value; }, 12.0},
      {40, 1.5, [](const PF_ParamDef& d) { return d.u.ad.value / 65536.0; }, 135.0},
      {40, 0.0, [](const PF_ParamDef& d) { return d.u.ad.value / 65536.0; }, 90.0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(animated.count(c.index), 1u) << c.index;
    EXPECT_EQ(c.read(sim::ParamAtTime(host.effect(), c.index, c.seconds)), c.expected)
        << "param " << c.index << " at " << c.seconds;
  }
}

TEST(SceneControlKeys, MalformedKeysAreRefused) {
  const char* bad[] = {
      R"("dotSize": {"keys": []})",
      R"("dotSize": {"keys": [[0]]})",
      R"("dotSize": {"keys": [[0, "big"]]})",
      R"("dotSize": {"keys": 5})",
      // Each key's value meets the control's own checks.
      R"("randomSeed": {"keys": [[0, 1], [1, 20000]]})",
      R"("randomSeed": {"keys": [[0, 1], [1, 2.5]]})",
      R"("rotation": {"keys": [[0, 40000]]})",
  };
  for (const char* params : bad) {
    const std::string text =
        std::string(R"({"comps": [{"name": "A", "width": 10, "height": 10, "layers": [{"name": "L"}]}],
                       "effect": {"layer": "L", "params": {)") +
        params + "}}}";
    sim::SimHost host;
    sim::Scene scene;
    std::string error;
    EXPECT_FALSE(sim::LoadSceneText(text, ".", host, &scene, &error)) << params;
    EXPECT_FALSE(error.empty()) << params;
  }
}

// The frame at 1.5 s marks the crossing (12, 7) with a dot of radius 6: along its row pixel
// 16 lies 4.53 away, 17 lies 5.52 away and 18 lies 6.52 away.
TEST(SceneControlKeys, RenderedFrameUsesTheValueAtItsTime) {
  const std::string path = ::testing::TempDir() + "vantrel-animated-dot.json";
  {
    std::ofstream out(path);
    out << kScene;
  }
  sim::SceneFrame frame;
  std::string error;
  ASSERT_TRUE(sim::RenderSceneFile(path, sim::DefaultPluginPath(), &frame, nullptr, &error)) << error;
  const sim::Image& image = frame.image;
  ASSERT_GE(image.width, 32);
  // The output may reach past the layer by the "Grow Bounds" margin.
  const int ox = -frame.outputRect.left, oy = -frame.outputRect.top;
  auto alpha = [&](int x, int y) { return sim::ImageChannel(image, x + ox, y + oy, 0); };
  EXPECT_EQ(alpha(16, 7), 1.0);
  EXPECT_GT(alpha(17, 7), 0.0);
  EXPECT_LT(alpha(17, 7), 1.0);
  EXPECT_EQ(alpha(18, 7), 0.0);
}

}  // namespace
