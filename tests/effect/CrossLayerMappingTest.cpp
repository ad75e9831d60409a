// Other layers' paths in the effect's pixel space: each axis scaled by its own downsample
// factor, the effect layer's transform at the sample's composition time, Contents paths
// mapped by their layer's transform and read at that layer's own time, and each layer's
// Contents evaluated for its own slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "layers/LayerPathsTestScene.h"
#include "effect/CrossLayerHits.h"

namespace layer_test {
namespace {

sim::Outline Line(double x0, double y0, double x1, double y1) { return MakeOutline({V(x0, y0), V(x1, y1)}, true); }

struct Point {
  double x, y;
};

class CrossLayerMapping : public LayerScene {
 protected:
  // The effect sits on a footage layer at (10, 20), so a composition point (x, y) lies at
  // (x - 10, y - 20) in its input before the downsample factors.
  CrossLayerMapping() { effectLayer_->transform.position.Set(sim::Vec2d{10, 20}); }

  // Appends a path item to the layer's Contents and returns its "ADBE Vector Shape" stream.
  static sim::StreamNode* AddContentsLine(sim::Layer* layer, const sim::Outline& outline) {
    layer->objectType = AEGP_ObjectType_VECTOR;
    if (!layer->root) sim::MakeShapeContents(layer);
    sim::StreamNode* group = layer->root->children[0]->Add(sim::MakeNamedGroup("ADBE Vector Shape - Group"));
    return group->Add(sim::MakePathShape(outline));
  }

  // Slot 0 holds a horizontal line y = 50 and slot 1 a vertical line x = 40 (both 0..100),
  // each as a mask or as a Contents path.
  void NameLines(bool horizontalInContents, bool verticalInContents) {
    horizontal_ = AddLayer("Horizontal");
    vertical_ = AddLayer("Vertical");
    if (horizontalInContents)
      horizontalPath_ = AddContentsLine(horizontal_, Line(0, 50, 100, 50));
    else
      AddMask(horizontal_, Line(0, 50, 100, 50));
    if (verticalInContents)
      AddContentsLine(vertical_, Line(40, 0, 40, 100));
    else
      AddMask(vertical_, Line(40, 0, 40, 100));
    NameLayer(0, horizontal_);
    NameLayer(1, vertical_);
  }

  // "Use All Paths", or "Path 1" picked in both groups.
  std::vector<Hit> Compute(bool useAllPaths, PF_InData in, int time = 0) {
    const int pathA[kPathsLayerCount] = {2, 2, 1, 1, 1};
    const int pathB[kPathsLayerCount] = {1, 1, 1, 1, 1};
    std::vector<Hit> hits;
    bool anyLayer = false;
    ComputeCrossLayerHits(&in, pathA, pathB, useAllPaths, false, time, &hits, &anyLayer);
    EXPECT_TRUE(anyLayer);
    return hits;
  }

  PF_InData InDataXY(A_u_long denX, A_u_long denY) {
    PF_InData in = InData();
    in.downsample_x = PF_RationalScale{1, denX};
    in.downsample_y = PF_RationalScale{1, denY};
    return in;
  }

  static void ExpectOneHitAt(const std::vector<Hit>& hits, Point p, const std::string& what) {
    ASSERT_EQ(hits.size(), 1u) << what;
    EXPECT_NEAR(hits[0].x, p.x, 1e-9) << what;
    EXPECT_NEAR(hits[0].y, p.y, 1e-9) << what;
  }

  sim::Layer* horizontal_ = nullptr;
  sim::Layer* vertical_ = nullptr;
  sim::StreamNode* horizontalPath_ = nullptr;
};

// The crossing (40, 50) is (30, 30) in the input; x goes by the horizontal factor, y by the
// vertical one, whether the paths are masks or Contents, read all or picked.
TEST_F(CrossLayerMapping, EachAxisTakesItsOwnDownsampleFactor) {
  const struct {
    const char* name;
    bool horizontalInContents, verticalInContents, useAllPaths;
  } sources[] = {
      {"masks, all paths", false, false, true},
      {"masks, picked", false, false, false},
      {"Contents, all paths", true, true, true},
      {"Contents, picked", true, true, false},
      {"one of each, picked", true, false, false},
  };
  const struct {
    A_u_long denX, denY;
    Point expected;
  } factors[] = {{2, 4, {15, 7.5}}, {4, 2, {7.5, 15}}, {1, 3, {30, 10}}};
  // Every case names two fresh layers; the earlier ones stay in the composition unnamed.
  for (const auto& s : sources) {
    for (const auto& f : factors) {
      SCOPED_TRACE(s.name);
      NameLines(s.horizontalInContents, s.verticalInContents);
      ExpectOneHitAt(Compute(s.useAllPaths, InDataXY(f.denX, f.denY)), f.expected,
                     std::to_string(f.denX) + " x " + std::to_string(f.denY));
    }
  }
}

// The effect layer moves from (0, 0) at 0 s to (20, 40) at 1 s: at effect time 0.5 s it sits
// at (10, 20), so the crossing (40, 50) lies at (30, 30) in its input.
TEST_F(CrossLayerMapping, EffectLayerTransformIsTakenAtTheSampleTime) {
  NameLines(false, false);
  effectLayer_->transform.position = sim::Keyed<sim::Vec2d>{};
  effectLayer_->transform.position.Add(0.0, sim::Vec2d{0, 0});
  effectLayer_->transform.position.Add(1.0, sim::Vec2d{20, 40});
  const struct {
    int time;  // in hundredths of a second
    Point expected;
  } cases[] = {{50, {30, 30}}, {100, {20, 10}}, {25, {35, 40}}, {0, {40, 50}}};
  for (const auto& c : cases)
    for (bool useAll : {true, false})
      ExpectOneHitAt(Compute(useAll, InData(), c.time), c.expected, "time " + std::to_string(c.time));
}

// A Contents path goes through its layer's transform like a mask: the horizontal layer sits
// at (0, 10) at half height, so its line y = 50 lies at y = 35; the vertical mask layer sits
// at (5, 0), so its line lies at x = 45. The crossing (45, 35) is (35, 15) in the input.
TEST_F(CrossLayerMapping, ContentsPathsFollowTheirLayersTransform) {
  NameLines(true, false);
  horizontal_->transform.position.Set(sim::Vec2d{0, 10});
  horizontal_->transform.scale.Set(sim::Vec2d{100, 50});
  vertical_->transform.position.Set(sim::Vec2d{5, 0});
  for (bool useAll : {true, false}) {
    ExpectOneHitAt(Compute(useAll, InData()), {35, 15}, useAll ? "all paths" : "picked");
    const char* what = useAll ? "all paths at 1/2 x 1/4" : "picked at 1/2 x 1/4";
    ExpectOneHitAt(Compute(useAll, InDataXY(2, 4)), {17.5, 3.75}, what);
  }
}

// The horizontal Contents line moves from y = 20 at layer time 0 to y = 60 at layer time 1.
// The layer starts 0.25 s into the composition, so at effect time 0.75 s it is at layer time
// 0.5 s and its line at y = 40: the crossing (40, 40) is (30, 20) in the input.
TEST_F(CrossLayerMapping, ContentsAreReadAtTheirLayersOwnTime) {
  NameLines(true, false);
  horizontal_->startOffset = 0.25;
  horizontalPath_->path = sim::Keyed<sim::Outline>{};
  horizontalPath_->path.Add(0.0, Line(0, 20, 100, 20));
  horizontalPath_->path.Add(1.0, Line(0, 60, 100, 60));
  for (bool useAll : {true, false}) ExpectOneHitAt(Compute(useAll, InData(), 75), {30, 20}, useAll ? "all" : "picked");
}

// Two shape layers, each picked for its first Contents path: each slot evaluates its own
// layer's Contents.
TEST_F(CrossLayerMapping, EachSlotPicksFromItsOwnLayersContents) {
  NameLines(true, true);
  ExpectOneHitAt(Compute(false, InData()), {30, 30}, "picked");
  // A third shape layer, a diagonal, in group 3: three crossings, one per pair.
  sim::Layer* diagonal = AddLayer("Diagonal");
  AddContentsLine(diagonal, Line(0, 0, 100, 100));
  NameLayer(2, diagonal);
  const int pathA[kPathsLayerCount] = {2, 2, 2, 1, 1};
  const int pathB[kPathsLayerCount] = {1, 1, 1, 1, 1};
  PF_InData in = InData();
  std::vector<Hit> hits;
  bool anyLayer = false;
  ComputeCrossLayerHits(&in, pathA, pathB, false, false, 0, &hits, &anyLayer);
  // (40, 50), (50, 50) and (40, 40) in the composition.
  std::vector<std::pair<double, double>> got;
  for (const Hit& h : hits) got.push_back({h.x, h.y});
  std::sort(got.begin(), got.end());
  const std::vector<std::pair<double, double>> want = {{30, 20}, {30, 30}, {40, 30}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9);
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9);
  }
}

}  // namespace
}  // namespace layer_test
