#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "LayerPathsTestScene.h"
#include "layers/LayerPaths.h"
#include "paths/Flatten.h"

namespace layer_test {
namespace {

const A_Time kTime{0, 100};

// An open horizontal line from (x0, y) to (x1, y).
sim::Outline Line(double x0, double x1, double y) { return MakeOutline({V(x0, y), V(x1, y)}, true); }

void ExpectPoint(const Vec2& p, double x, double y) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
}

class LayerPaths : public LayerScene {
 protected:
  std::vector<FetchedPath> AllPaths(sim::Layer* layer, const Affine2& xform = kAffine2Identity, double s = 1.0) {
    AEGP_SuiteHandler suites(host_.BasicSuite());
    std::vector<FetchedPath> paths;
    AddAllLayerPaths(suites, kPluginId, Handle(layer), kTime, xform, s, s, &paths);
    return paths;
  }
};

// Masks come first in host order, then the Contents paths in walk order; the Contents are
// evaluated once for all requests that share a cache.
TEST_F(LayerPaths, IndicesRunOverMasksThenContents) {
  sim::Layer* layer = AddLayer("Shape");
  for (int i = 0; i < 3; ++i) AddMask(layer, Line(0, 100, 10.0 * i));
  AddContentsPath(layer, Line(0, 50, 100));
  AddContentsPath(layer, Line(0, 50, 200));
  const double firstY[] = {0, 10, 20, 100, 200};

  AEGP_SuiteHandler suites(host_.BasicSuite());
  std::vector<FetchedPath> cache;
  bool filled = false;
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    std::vector<FlatSegment> segments;
    uint8_t open = 1;
    ASSERT_TRUE(FetchPathByIndex(suites, kPluginId, Handle(layer), 3, index, kTime, kAffine2Identity, 1, 1, &cache, &filled,
                                 &segments, &open));
    ASSERT_EQ(segments.size(), 1u);
    ExpectPoint(segments[0].points.front(), 0, firstY[index]);
    EXPECT_EQ(open, 1);
  }
  std::vector<FlatSegment> segments;
  uint8_t open = 1;
  EXPECT_FALSE(FetchPathByIndex(suites, kPluginId, Handle(layer), 3, 5, kTime, kAffine2Identity, 1, 1, &cache, &filled,
                                &segments, &open));
  EXPECT_TRUE(segments.empty());
  EXPECT_EQ(host_.CallCount("AEGP_GetNewStreamRefForLayer"), 1);

  const std::vector<FetchedPath> all = AllPaths(layer);
  ASSERT_EQ(all.size(), 5u);
  for (size_t i = 0; i < all.size(); ++i) ExpectPoint(all[i].segments[0].points.front(), 0, firstY[i]);
}

// Whatever step of reading mask 1 fails, AddAllLayerPaths skips it and keeps masks 0 and
// 2, and FetchPathByIndex still counts it: index 2 is the third mask.
TEST_F(LayerPaths, UnreadableMaskIsSkippedButKeepsItsIndex) {
  struct Case {
    const char* call;
    int nth;  // the call that belongs to mask 1
  };
  const Case cases[] = {
      {"AEGP_GetLayerMaskByIndex", 2},    {"AEGP_GetNewMaskStream", 2},
      {"AEGP_GetNewStreamValue", 2},      {"AEGP_IsMaskOutlineOpen", 2},
      {"AEGP_GetMaskOutlineNumSegments", 2}, {"AEGP_GetMaskOutlineVertexInfo", 6},  // 4 vertices a mask
  };
  sim::Layer* layer = AddLayer("Masks");
  for (int i = 0; i < 3; ++i) AddMask(layer, SquareOutline(100.0 * i, 0, 10));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    host_.ClearFaults();
    host_.FailCall(c.call, c.nth);
    const std::vector<FetchedPath> all = AllPaths(layer);
    ASSERT_EQ(all.size(), 2u);
    ExpectPoint(all[0].segments[0].points.front(), 0, 0);
    ExpectPoint(all[1].segments[0].points.front(), 200, 0);
    EXPECT_EQ(all[1].segments.size(), 4u);
    EXPECT_EQ(all[1].open, 0);

    host_.ClearFaults();
    host_.FailCall(c.call, c.nth);
    AEGP_SuiteHandler suites(host_.BasicSuite());
    std::vector<FetchedPath> cache;
    bool filled = false;
    const bool expected[] = {true, false, true};
    for (int index = 0; index < 3; ++index) {
      std::vector<FlatSegment> segments;
      uint8_t open = 1;
      EXPECT_EQ(FetchPathByIndex(suites, kPluginId, Handle(layer), 3, index, kTime, kAffine2Identity, 1, 1, &cache, &filled,
                                 &segments, &open),
                expected[index]);
      if (!expected[index]) {
        EXPECT_TRUE(segments.empty());
        EXPECT_EQ(open, 1);
      }
    }
  }
}

TEST_F(LayerPaths, MaskIndexOutsideTheMaskCountTouchesNoMask) {
  sim::Layer* layer = AddLayer("Masks");
  for (int i = 0; i < 3; ++i) AddMask(layer, SquareOutline(0, 0, 10));
  AEGP_SuiteHandler suites(host_.BasicSuite());
  for (int index : {-1, 3, 1000}) {
    std::vector<FlatSegment> segments(2);
    uint8_t open = 0;
    EXPECT_FALSE(FetchMaskSegments(suites, kPluginId, Handle(layer), index, kTime, kAffine2Identity, 1, 1, &segments, &open));
    EXPECT_TRUE(segments.empty());
    EXPECT_EQ(open, 1);
  }
  host_.FailCall("AEGP_GetLayerNumMasks");
  std::vector<FlatSegment> segments;
  uint8_t open = 1;
  EXPECT_FALSE(FetchMaskSegments(suites, kPluginId, Handle(layer), 0, kTime, kAffine2Identity, 1, 1, &segments, &open));
  EXPECT_EQ(host_.CallCount("AEGP_GetLayerMaskByIndex"), 0);
  EXPECT_EQ(host_.ledger().Events().size(), 0u);
}

// Open outlines join their n + 1 vertices in order; closed ones join n vertices and return
// to vertex 0; an outline without segments is no path.
TEST_F(LayerPaths, OpenAndClosedOutlines) {
  struct Case {
    const char* name;
    sim::Outline outline;
    int segments;  // -1: no path
    uint8_t open;
    std::vector<Vec2> ends;  // start of every segment, then the end of the last
  };
  const Case cases[] = {
      {"open, 1 segment", MakeOutline({V(0, 0), V(30, 0)}, true), 1, 1, {{0, 0}, {30, 0}}},
      {"closed, 4 segments", SquareOutline(0, 0, 10), 4, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
      {"closed, 1 segment", MakeOutline({V(10, 10, 0, 20, 20, 0)}, false), 1, 0, {{10, 10}, {10, 10}}},
      {"closed, no vertex", MakeOutline({}, false), -1, 1, {}},
      {"open, 1 vertex", MakeOutline({V(5, 5)}, true), -1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Layer* layer = AddLayer(c.name);
    AddMask(layer, c.outline);
    AEGP_SuiteHandler suites(host_.BasicSuite());
    std::vector<FlatSegment> segments;
    uint8_t open = 1;
    const bool ok = FetchMaskSegments(suites, kPluginId, Handle(layer), 0, kTime, kAffine2Identity, 1, 1, &segments, &open);
    EXPECT_EQ(open, c.open);
    if (c.segments < 0) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(segments.empty());
      continue;
    }
    ASSERT_TRUE(ok);
    ASSERT_EQ(segments.size(), static_cast<size_t>(c.segments));
    for (size_t i = 0; i < segments.size(); ++i) {
      ExpectPoint(segments[i].points.front(), c.ends[i].x, c.ends[i].y);
      ExpectPoint(segments[i].points.back(), c.ends[i + 1].x, c.ends[i + 1].y);
    }
  }
  // The single-vertex loop has handles: it is a curve of at least 16 edges.
  sim::Layer* loop = AddLayer("loop");
  AddMask(loop, MakeOutline({V(10, 10, 0, 20, 20, 0)}, false));
  const std::vector<FetchedPath> all = AllPaths(loop);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_GE(all[0].segments[0].points.size(), 17u);
}

// Relative host tangents become absolute points, and every point goes through the layer's
// map and then the downsample factors.
TEST_F(LayerPaths, PointsAreMappedThenScaled) {
  sim::Layer* layer = AddLayer("Curve");
  AddMask(layer, MakeOutline({V(100, 40, 0, 0, 10, 0), V(200, 40, -10, 0, 0, 0)}, true));
  const std::vector<FetchedPath> half = AllPaths(layer, kAffine2Identity, 0.5);
  ASSERT_EQ(half.size(), 1u);
  ASSERT_EQ(half[0].segments.size(), 1u);
  // (100, 40) -> (50, 20), its out tangent point (110, 40) -> (55, 20).
  FlatSegment expected;
  FlattenBezierSegment(PF_PathVertex{50, 20, 50, 20, 55, 20}, PF_PathVertex{100, 20, 95, 20, 100, 20}, 0, 0,
                       &expected);
  const std::vector<Vec2>& got = half[0].segments[0].points;
  ASSERT_EQ(got.size(), expected.points.size());
  for (size_t i = 0; i < got.size(); ++i) ExpectPoint(got[i], expected.points[i].x, expected.points[i].y);

  // A quarter turn with translation (5, 7), then x times 2 and y times 3:
  // (1, 2) -> (3, 8) -> (6, 24) and (3, 2) -> (3, 10) -> (6, 30).
  sim::Layer* straight = AddLayer("Straight");
  AddMask(straight, MakeOutline({V(1, 2), V(3, 2)}, true));
  AEGP_SuiteHandler suites(host_.BasicSuite());
  std::vector<FlatSegment> segments;
  uint8_t open = 1;
  ASSERT_TRUE(FetchMaskSegments(suites, kPluginId, Handle(straight), 0, kTime, Affine2{0, 1, -1, 0, 5, 7}, 2, 3, &segments,
                                &open));
  ASSERT_EQ(segments.size(), 1u);
  ASSERT_EQ(segments[0].points.size(), 2u);
  ExpectPoint(segments[0].points[0], 6, 24);
  ExpectPoint(segments[0].points[1], 6, 30);
  EXPECT_EQ(segments[0].loY, 24);
  EXPECT_EQ(segments[0].hiY, 30);
}

TEST(FlattenOpPath, SegmentsFollowVertexCountAndClosure) {
  const auto vertex = [](double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; };
  std::vector<FetchedPath> paths;
  size_t edges = 0;

  OpPath single;
  single.vertices = {vertex(1, 1)};
  single.closed = 1;
  FlattenOpPath(single, kAffine2Identity, 1, 1, &paths, &edges);
  EXPECT_TRUE(paths.empty());

  OpPath twoClosed;
  twoClosed.vertices = {vertex(0, 0), vertex(10, 0)};
  twoClosed.closed = 1;
  FlattenOpPath(twoClosed, kAffine2Identity, 2, 1, &paths, &edges);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].open, 0);
  ASSERT_EQ(paths[0].segments.size(), 2u);
  ExpectPoint(paths[0].segments[0].points.front(), 0, 0);
  ExpectPoint(paths[0].segments[0].points.back(), 20, 0);
  ExpectPoint(paths[0].segments[1].points.front(), 20, 0);
  ExpectPoint(paths[0].segments[1].points.back(), 0, 0);

  OpPath threeOpen;
  threeOpen.vertices = {vertex(0, 0), vertex(10, 0), vertex(10, 10)};
  FlattenOpPath(threeOpen, kAffine2Identity, 1, 1, &paths, &edges);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1].open, 1);
  ASSERT_EQ(paths[1].segments.size(), 2u);
  ExpectPoint(paths[1].segments[1].points.back(), 10, 10);
  EXPECT_EQ(edges, 4u);  // straight segments, one edge each
}

// Only shape layers have Contents. A layer whose type cannot be read gives its masks, and
// its cache counts as filled: it is not asked again.
TEST_F(LayerPaths, ContentsOnlyFromReadableShapeLayers) {
  sim::Layer* text = AddLayer("Text");
  AddMask(text, Line(0, 10, 0));
  AddContentsPath(text, Line(0, 10, 50));
  text->objectType = AEGP_ObjectType_TEXT;
  EXPECT_EQ(AllPaths(text).size(), 1u);
  EXPECT_EQ(host_.CallCount("AEGP_GetNewStreamRefForLayer"), 0);

  sim::Layer* shape = AddLayer("Shape");
  AddMask(shape, Line(0, 10, 0));
  AddContentsPath(shape, Line(0, 10, 50));
  host_.FailCall("AEGP_GetLayerObjectType");
  EXPECT_EQ(AllPaths(shape).size(), 1u);

  host_.ClearLog();
  AEGP_SuiteHandler suites(host_.BasicSuite());
  std::vector<FetchedPath> cache;
  bool filled = false;
  for (int index : {1, 1, 2}) {
    std::vector<FlatSegment> segments;
    uint8_t open = 1;
    EXPECT_FALSE(FetchPathByIndex(suites, kPluginId, Handle(shape), 1, index, kTime, kAffine2Identity, 1, 1, &cache, &filled,
                                  &segments, &open));
  }
  EXPECT_TRUE(filled);
  EXPECT_EQ(host_.CallCount("AEGP_GetLayerObjectType"), 1);
}

// A suite the host does not offer throws 516 out of the readers; what they obtained before
// is given back, innermost first.
TEST_F(LayerPaths, MissingSuiteThrowsAndGivesEverythingBack) {
  struct Case {
    const char* suite;
    bool shape;  // a shape layer without masks, else a layer with one mask
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {"AEGP Layer Mask Suite", false, {}},
      {"AEGP Stream Suite", false, {"+mask", "-mask"}},
      {"AEGP Mask Outline Suite", false,
       {"+mask", "+stream", "+stream value", "-stream value", "-stream", "-mask"}},
      {"AEGP Layer Suite", false, {"+mask", "+stream", "+stream value", "-stream value", "-stream", "-mask"}},
      {"AEGP Dynamic Stream Suite", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suite);
    host_.ledger().Clear();
    sim::Layer* layer = AddLayer(c.suite);
    if (c.shape)
      AddContentsPath(layer, Line(0, 10, 0));
    else
      AddMask(layer, Line(0, 10, 0));
    host_.Withhold(c.suite);
    std::vector<FetchedPath> paths;
    try {
      AEGP_SuiteHandler suites(host_.BasicSuite());
      AddAllLayerPaths(suites, kPluginId, Handle(layer), kTime, kAffine2Identity, 1, 1, &paths);
      ADD_FAILURE() << "no exception";
    } catch (int err) {
      EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
    }
    host_.Offer(c.suite);
    EXPECT_EQ(LedgerTrace(host_.ledger()), c.trace);
    EXPECT_TRUE(DisposedInnermostFirst(host_.ledger()));
  }
}

// The walk's own objects are given back too when a suite goes missing inside it.
TEST_F(LayerPaths, MissingSuiteInsideTheContentsWalk) {
  sim::Layer* layer = AddLayer("Shape");
  AddContentsPath(layer, Line(0, 10, 0));
  host_.Withhold("AEGP Mask Outline Suite");
  AEGP_SuiteHandler suites(host_.BasicSuite());
  std::vector<FetchedPath> paths;
  EXPECT_THROW(CollectShapePathsFromLayer(suites, kPluginId, Handle(layer), kTime, kAffine2Identity, 1, 1, &paths), int);
  EXPECT_GT(host_.ledger().Events().size(), 0u);
  EXPECT_TRUE(paths.empty());
}


// A host that claims an outline of 2^31 - 1 segments but delivers only two vertices: the
// reader fails at the first missing vertex without reserving room for the claimed count.
const AEGP_MaskOutlineSuite5 S_boastful_outlines = {
    [](AEGP_MaskOutlineValH, A_Boolean* open) -> A_Err {
      *open = 1;
      return 0;
    },
    [](AEGP_MaskOutlineValH, A_long* n) -> A_Err {
      *n = std::numeric_limits<A_long>::max();
      return 0;
    },
    [](AEGP_MaskOutlineValH, A_long i, AEGP_MaskVertex* v) -> A_Err {
      *v = V(i, 0);
      return i < 2 ? 0 : 1;
    },
};

TEST(FlattenOutlineToSegments, ClaimedSegmentCountIsNotTrusted) {
  SPBasicSuite basic{};
  basic.AcquireSuite = [](const char*, A_long, const void** suite) -> A_Err {
    *suite = &S_boastful_outlines;
    return 0;
  };
  basic.ReleaseSuite = [](const char*, A_long) -> A_Err { return 0; };
  AEGP_SuiteHandler suites(&basic);
  std::vector<FlatSegment> segments;
  uint8_t open = 0;
  int outline = 0;
  EXPECT_FALSE(FlattenOutlineToSegments(suites, reinterpret_cast<AEGP_MaskOutlineValH>(&outline), kAffine2Identity,
                                        1, 1, &segments, &open));
  EXPECT_TRUE(segments.empty());
  EXPECT_EQ(open, 1);
}

// The entry number is formed in 64 bits: an absurd mask count cannot wrap it.
TEST_F(LayerPaths, AbsurdMaskCountFindsNoEntry) {
  sim::Layer* layer = AddLayer("Shape");
  AddContentsPath(layer, Line(0, 10, 0));
  AEGP_SuiteHandler suites(host_.BasicSuite());
  std::vector<FetchedPath> cache;
  bool filled = false;
  std::vector<FlatSegment> segments;
  uint8_t open = 1;
  EXPECT_FALSE(FetchPathByIndex(suites, kPluginId, Handle(layer), std::numeric_limits<int>::min(), 0, kTime, kAffine2Identity,
                                1, 1, &cache, &filled, &segments, &open));
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace layer_test
