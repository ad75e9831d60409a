#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effect/CrossLayerHits.h"
#include "layers/LayerPathsTestScene.h"

namespace layer_test {
namespace {

const int kNone[kPathsLayerCount] = {1, 1, 1, 1, 1};

// A shape layer whose 100 x 100 rectangle (150..250 x 100..200) an Offset Paths item grows in
// three copies: amount 10, round joins, miter limit 1.2, copies 3, copy offset 5, so rings at
// 10, 25 and 40 px. Two lines after the item (so left as drawn) cross the rings: one level
// with the centre, out through the right sides, and one at 45 degrees out through the corner
// (250, 100), where round joins put each ring at its full distance from the corner.
class OffsetScene : public LayerScene {
 protected:
  std::vector<Hit> Hits(const std::vector<sim::ShapeProp>& offsetProps) {
    sim::Layer* shapes = AddLayer("Shapes");
    shapes->objectType = AEGP_ObjectType_VECTOR;
    sim::StreamNode* contents = sim::MakeShapeContents(shapes);
    contents->Add(sim::MakeRect({100, 100}, {200, 150}));
    contents->Add(sim::MakeOperator("ADBE Vector Filter - Offset", offsetProps));
    contents->Add(sim::MakePathItem(MakeOutline({V(205, 150), V(320, 150)}, true)));
    contents->Add(sim::MakePathItem(MakeOutline({V(210, 140), V(320, 30)}, true)));
    NameLayer(0, shapes);
    const PF_InData in = InData();
    std::vector<Hit> hits;
    bool anyLayer = false;
    ComputeCrossLayerHits(&in, kNone, kNone, true, false, 0, &hits, &anyLayer);
    return hits;
  }
};

TEST_F(OffsetScene, CrossingsLieOnTheOffsetRings) {
  const std::vector<Hit> hits = Hits({{"ADBE Vector Offset Amount", {10}},
                                      {"ADBE Vector Offset Line Join", {2}},
                                      {"ADBE Vector Offset Miter Limit", {1.2}},
                                      {"ADBE Vector Offset Copies", {3}},
                                      {"ADBE Vector Offset Copy Offset", {5}}});
  std::vector<Hit> level, diagonal;
  for (const Hit& h : hits) (std::fabs(h.y - 150) < 1e-6 ? level : diagonal).push_back(h);
  auto byX = [](const Hit& a, const Hit& b) { return a.x < b.x; };
  std::sort(level.begin(), level.end(), byX);
  std::sort(diagonal.begin(), diagonal.end(), byX);
  const double d[3] = {10, 25, 40};
  ASSERT_EQ(level.size(), 3u);
  ASSERT_EQ(diagonal.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(level[i].x, 250 + d[i], 1e-6);  // the straight sides are exact
    // On the arc, a chord of at most 2 px lies within 0.07 px of the circle.
    EXPECT_NEAR(diagonal[i].x, 250 + d[i] / std::sqrt(2.0), 0.1);
    EXPECT_NEAR(diagonal[i].y, 100 - d[i] / std::sqrt(2.0), 0.1);
  }
}

// Nothing to grow: the default item (amount 0) leaves the rectangle, which the lines cross
// once each.
TEST_F(OffsetScene, DefaultItemLeavesTheRectangle) {
  const std::vector<Hit> hits = Hits({});
  ASSERT_EQ(hits.size(), 2u);
  for (const Hit& h : hits) EXPECT_NEAR(h.x, 250, 1e-9);
}

}  // namespace
}  // namespace layer_test
