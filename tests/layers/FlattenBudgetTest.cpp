// The bound on the edges that flattening a frame's shape paths may hold: a list may reach it,
// not exceed it, and what the list already holds counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "LayerPathsTestScene.h"
#include "effect/CrossLayerHits.h"
#include "layers/LayerPaths.h"
#include "shapes/Primitives.h"

namespace layer_test {
namespace {

const A_Time kTime{0, 100};

// A circle of four cubic segments, each with a control polygon far longer than 512 px: 256
// edges each, 1024 in all.
OpPath BigCircle(double cx) {
  const double r = 1000, h = r * kBezierCircleK;
  OpPath p;
  p.closed = 1;
  p.vertices = {PF_PathVertex{cx, -r, cx - h, -r, cx + h, -r}, PF_PathVertex{cx + r, 0, cx + r, -h, cx + r, h},
                PF_PathVertex{cx, r, cx + h, r, cx - h, r}, PF_PathVertex{cx - r, 0, cx - r, h, cx - r, -h}};
  return p;
}

TEST(FlattenOpPath, EdgesCountAgainstTheBudget) {
  struct Case {
    const char* name;
    size_t held;
    bool fits;
  };
  const Case cases[] = {
      {"reaches the budget", kFlattenedEdgeBudget - 1024, true},
      {"one edge over", kFlattenedEdgeBudget - 1023, false},
      {"no room for one segment's edge", kFlattenedEdgeBudget - 3, false},
      {"already over", kFlattenedEdgeBudget + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FetchedPath> paths;
    size_t held = c.held;
    if (c.fits) {
      FlattenOpPath(BigCircle(0), kAffine2Identity, 1, 1, &paths, &held);
      ASSERT_EQ(paths.size(), 1u);
      EXPECT_EQ(CountFlattenedEdges(paths), 1024u);
      EXPECT_EQ(held, kFlattenedEdgeBudget);
    } else {
      EXPECT_THROW(FlattenOpPath(BigCircle(0), kAffine2Identity, 1, 1, &paths, &held), std::length_error);
      EXPECT_TRUE(paths.empty()) << "nothing of the path is kept";
    }
  }
}

// A shape layer of two big circles adds 2048 edges to the list: a list holding the rest of the
// budget takes them, one holding a single edge more does not.
class FlattenBudget : public LayerScene {
 protected:
  // A list that already holds `edges` edges, in one long segment.
  static std::vector<FetchedPath> ListHolding(size_t edges) {
    std::vector<FetchedPath> list(1);
    list[0].segments.resize(1);
    list[0].segments[0].points.resize(edges + 1);
    return list;
  }

  sim::Layer* TwoCircles() {
    sim::Layer* layer = AddLayer("Circles");
    layer->objectType = AEGP_ObjectType_VECTOR;
    sim::StreamNode* contents = sim::MakeShapeContents(layer);
    contents->Add(sim::MakeEllipse({2000, 2000}, {0, 0}));
    contents->Add(sim::MakeEllipse({2000, 2000}, {5000, 0}));
    return layer;
  }
};

TEST_F(FlattenBudget, TheListsEdgesCount) {
  sim::Layer* layer = TwoCircles();
  AEGP_SuiteHandler suites(host_.BasicSuite());
  std::vector<FetchedPath> fits = ListHolding(kFlattenedEdgeBudget - 2048);
  AddAllLayerPaths(suites, kPluginId, Handle(layer), kTime, kAffine2Identity, 1, 1, &fits);
  ASSERT_EQ(fits.size(), 3u);
  EXPECT_EQ(CountFlattenedEdges(fits), kFlattenedEdgeBudget);

  std::vector<FetchedPath> over = ListHolding(kFlattenedEdgeBudget - 2047);
  EXPECT_THROW(AddAllLayerPaths(suites, kPluginId, Handle(layer), kTime, kAffine2Identity, 1, 1, &over),
               std::length_error);
}

// A frame whose shape paths flatten to just over the budget ends with the exception that
// pre-render takes for "no marks", every host object given back; the same scene just under
// it is searched as before. A big circle flattens to 1024 edges, and a Repeater lays copies of
// it 3000 px apart; a line crosses the first two circles.
class FlattenBudgetScene : public LayerScene {
 protected:
  void Build(double copies) {
    sim::Layer* layer = AddLayer("Circles");
    layer->objectType = AEGP_ObjectType_VECTOR;
    sim::StreamNode* contents = sim::MakeShapeContents(layer);
    contents->Add(sim::MakeEllipse({2000, 2000}, {0, 0}));
    sim::StreamNode* repeater =
        contents->Add(sim::MakeOperator("ADBE Vector Filter - Repeater", {{"ADBE Vector Repeater Copies", {copies}}}));
    repeater->Add(sim::MakeNamedGroup("ADBE Vector Repeater Transform"))
        ->Add(sim::MakeProperty2D("ADBE Vector Repeater Position", 3000, 0));
    contents->Add(sim::MakePathItem(MakeOutline({V(-1500, 0), V(4500, 0)}, true)));
    NameLayer(0, layer);
  }

  std::vector<Hit> Hits() {
    const PF_InData in = InData();
    const int none[kPathsLayerCount] = {1, 1, 1, 1, 1};
    std::vector<Hit> hits;
    bool anyLayer = false;
    ComputeCrossLayerHits(&in, none, none, true, false, 0, &hits, &anyLayer);
    return hits;
  }
};

TEST_F(FlattenBudgetScene, JustOverTheBudgetEndsTheFrame) {
  // 3907 circles and the line: 4,000,768 + 1 edges.
  Build(3907);
  EXPECT_THROW(Hits(), std::length_error);
}

TEST_F(FlattenBudgetScene, UnderTheBudgetTheCrossingsStay) {
  // Two circles: the line meets each at x = -1000 and 1000, and 2000 and 4000.
  Build(2);
  std::vector<Hit> hits = Hits();
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.x < b.x; });
  ASSERT_EQ(hits.size(), 4u);
  const double xs[4] = {-1000, 1000, 2000, 4000};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(hits[static_cast<size_t>(i)].x, xs[i], 1e-6);
    EXPECT_NEAR(hits[static_cast<size_t>(i)].y, 0, 1e-6);
  }
}

}  // namespace
}  // namespace layer_test
