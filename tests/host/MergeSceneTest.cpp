// Merge Paths through the simulated host: a shape layer holding two overlapping squares and a
// Merge Paths item, crossed by a line on another layer. The effect marks where the line
// crosses the merged outline, so the marks show which boolean the walk applied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameDriver.h"
#include "PluginModule.h"
#include "Scene.h"
#include "SceneRender.h"
#include "SimHost.h"

namespace {

// Squares A (20,20)-(100,100) and B (60,60)-(140,140); the line runs along y = 80.
std::string SceneText(const std::string& mergeItem) {
  return R"({
  "comps": [{"name": "Main", "width": 200, "height": 200, "fps": 24, "layers": [
    {"name": "Plate", "kind": "solid", "color": [0, 0, 0],
     "transform": {"anchor": [100, 100], "position": [100, 100]}},
    {"name": "Squares", "kind": "shape", "contents": [
      {"type": "path", "closed": true, "vertices": [[20, 20], [100, 20], [100, 100], [20, 100]]},
      {"type": "path", "closed": true, "vertices": [[60, 60], [140, 60], [140, 140], [60, 140]]})" +
         mergeItem + R"(]},
    {"name": "Line", "kind": "shape", "contents": [
      {"type": "path", "closed": false, "vertices": [[0, 80], [200, 80]]}]}]}],
  "effect": {"comp": "Main", "layer": "Plate",
             "params": {"paths": [{"layer": "Squares"}, {"layer": "Line"}], "useAllPaths": true,
                        "compositeOnOriginal": false, "dotSize": 6, "dotColor": [255, 255, 255]}},
  "render": {"time": 0, "depth": 32}
})";
}

std::string MergeItem(int mode) {
  return R"(, {"type": "operator", "matchName": "ADBE Vector Filter - Merge", "props": {"ADBE Vector Merge Type": )" +
         std::to_string(mode) + "}}";
}

struct Point {
  int x, y;
};

sim::SceneFrame Render(const std::string& text) {
  sim::SimHost host;
  sim::Scene scene;
  std::string error;
  sim::SceneFrame frame;
  EXPECT_TRUE(sim::LoadSceneText(text, ".", host, &scene, &error)) << error;
  sim::FrameDriver driver{host, sim::PluginModule::Load(sim::DefaultPluginPath()).entryPoints()};
  EXPECT_EQ(driver.Start(), PF_Err_NONE);
  EXPECT_TRUE(sim::ApplySceneParams(host, scene, &error)) << error;
  EXPECT_TRUE(sim::RenderSceneFrame(driver, scene, &frame, &error)) << error;
  return frame;
}

double AlphaAt(const sim::SceneFrame& frame, Point p) {
  const int x = p.x - frame.outputRect.left, y = p.y - frame.outputRect.top;
  return sim::ImageChannel(frame.image, x, y, 0);
}

TEST(MergeScene, MarksTheCrossingsOfTheMergedOutline) {
  // Every place a mark could sit: the line meets A's sides at x = 20 and 100, B's at 60 and
  // 140; unmerged, A and B cross each other at (100, 60) and (60, 100).
  const std::vector<Point> candidates = {{20, 80}, {60, 80}, {100, 80}, {140, 80}, {100, 60}, {60, 100}};
  struct Case {
    const char* name;
    std::string item;
    std::vector<Point> marked;
  };
  const std::vector<Point> unmerged = candidates;
  const Case cases[] = {
      {"no merge", "", unmerged},
      {"compound only", MergeItem(1), unmerged},
      {"union: the outer sides", MergeItem(2), {{20, 80}, {140, 80}}},
      {"subtract: A's left side and B's left side inside A", MergeItem(3), {{20, 80}, {60, 80}}},
      {"intersect: the common square", MergeItem(4), {{60, 80}, {100, 80}}},
      // Nothing later resolves the exclude: the marked paths reach the search as they are.
      {"exclude, unresolved", MergeItem(5), unmerged},
      {"above exclude: union", MergeItem(7), {{20, 80}, {140, 80}}},
  };
  for (const Case& c : cases) {
    const sim::SceneFrame frame = Render(SceneText(c.item));
    ASSERT_EQ(frame.err, PF_Err_NONE) << c.name;
    for (const Point& p : candidates) {
      bool expected = false;
      for (const Point& m : c.marked) expected = expected || (m.x == p.x && m.y == p.y);
      if (expected)
        EXPECT_GT(AlphaAt(frame, p), 0.9) << c.name << ": no mark at " << p.x << ", " << p.y;
      else
        EXPECT_EQ(AlphaAt(frame, p), 0.0) << c.name << ": a mark at " << p.x << ", " << p.y;
    }
  }
}

}  // namespace
