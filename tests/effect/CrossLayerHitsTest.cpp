#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layers/LayerPathsTestScene.h"
#include "effect/CrossLayerHits.h"

namespace layer_test {
namespace {

struct PopupValues {
  int a[kPathsLayerCount] = {1, 1, 1, 1, 1};  // "None"
  int b[kPathsLayerCount] = {1, 1, 1, 1, 1};
};

sim::Outline Segment(double x0, double y0, double x1, double y1) { return MakeOutline({V(x0, y0), V(x1, y1)}, true); }

// Closed, with one self crossing at (50, 50): edges 0 and 2 cross.
sim::Outline FigureEight() { return MakeOutline({V(0, 0), V(100, 100), V(100, 0), V(0, 100)}, false); }

struct Point {
  double x, y;
};

void ExpectHitsAt(const std::vector<Hit>& hits, const std::vector<Point>& expected) {
  ASSERT_EQ(hits.size(), expected.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_NEAR(hits[i].x, expected[i].x, 1e-9) << "hit " << i;
    EXPECT_NEAR(hits[i].y, expected[i].y, 1e-9) << "hit " << i;
  }
}

class CrossLayerHits : public LayerScene {
 protected:
  struct Result {
    std::vector<Hit> hits;
    bool anyLayer = false;
  };

  Result Compute(bool useAllPaths, bool includeSelf, const PopupValues& popups = PopupValues{},
                 const PF_InData& in = PF_InData{}, int time = 0) {
    const PF_InData inData = in.pica_basicP ? in : InData();
    Result r;
    r.anyLayer = true;  // must be reset by the call
    ComputeCrossLayerHits(&inData, popups.a, popups.b, useAllPaths, includeSelf, time, &r.hits, &r.anyLayer);
    return r;
  }

  // Slot 0: a horizontal line y = 50, slot 1: a vertical line x = 40 (both 0..100).
  void NameCrossingLines() {
    horizontal_ = AddLayer("Horizontal");
    AddMask(horizontal_, Segment(0, 50, 100, 50));
    vertical_ = AddLayer("Vertical");
    AddMask(vertical_, Segment(40, 0, 40, 100));
    NameLayer(0, horizontal_);
    NameLayer(1, vertical_);
  }

  sim::Layer* horizontal_ = nullptr;
  sim::Layer* vertical_ = nullptr;
};

// Without the AEGP registration, or inside Premiere Pro, not a single host call is made.
TEST_F(CrossLayerHits, NoHostCallWithoutRegistrationOrInPremiere) {
  NameCrossingLines();
  struct Case {
    bool registered;
    A_long applId;
  };
  for (const Case& c : {Case{false, VANTREL_FOURCC('F', 'X', 'T', 'C')}, Case{true, kPremiereApplId}}) {
    S_aegp_registered = c.registered;
    PF_InData in = InData();
    in.appl_id = c.applId;
    host_.ClearLog();
    std::vector<Hit> hits = {Hit{1, 2, 3, 4}};
    bool anyLayer = true;
    ComputeCrossLayerHits(&in, PopupValues{}.a, PopupValues{}.b, true, true, 0, &hits, &anyLayer);
    EXPECT_FALSE(anyLayer);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].x, 1);
    EXPECT_TRUE(host_.CallLog().empty());
  }
}

// Five parameter reads, each value given back before its stream, the effect reference last.
TEST_F(CrossLayerHits, EmptySlotsReadEveryParameterAndGiveBackInOrder) {
  const Result r = Compute(true, true);
  EXPECT_FALSE(r.anyLayer);
  EXPECT_TRUE(r.hits.empty());
  std::vector<std::string> expected = {"+effect"};
  for (int i = 0; i < kPathsLayerCount; ++i)
    expected.insert(expected.end(), {"+stream", "+stream value", "-stream value", "-stream"});
  expected.push_back("-effect");
  EXPECT_EQ(LedgerTrace(host_.ledger()), expected);
  EXPECT_EQ(host_.CallCount("AEGP_GetLayerToWorldXform"), 0);
}

// A failed effect reference reads no parameter; a failed stream or value leaves its slot
// empty and the others are read.
TEST_F(CrossLayerHits, ParameterReadFailures) {
  NameCrossingLines();
  host_.FailCall("AEGP_GetNewEffectForEffect");
  Result r = Compute(true, false);
  EXPECT_FALSE(r.anyLayer);
  EXPECT_EQ(host_.CallCount("AEGP_GetNewEffectStreamByIndex"), 0);

  for (const char* call : {"AEGP_GetNewEffectStreamByIndex", "AEGP_GetNewStreamValue"}) {
    SCOPED_TRACE(call);
    host_.ClearFaults();
    host_.FailCall(call, 2);  // slot 1, the vertical line
    r = Compute(true, false);
    EXPECT_TRUE(r.anyLayer);
    EXPECT_TRUE(r.hits.empty());
  }
}

TEST_F(CrossLayerHits, UseAllPathsFindsTheCrossingWithItsAngles) {
  NameCrossingLines();
  const Result r = Compute(true, false);
  EXPECT_TRUE(r.anyLayer);
  ExpectHitsAt(r.hits, {{40, 50}});
  EXPECT_EQ(r.hits[0].angleA, 0.0);  // the horizontal line's layer is in the earlier group
  EXPECT_NEAR(r.hits[0].angleB, M_PI / 2, 1e-12);
}

// Layer to world, then the inverse of the effect layer's own transform unless its input is
// in composition space, then the downsample factors (1 when not usable).
TEST_F(CrossLayerHits, TargetSpaceOfTheEffectsInput) {
  struct Case {
    const char* name;
    AEGP_ObjectType type;
    AEGP_LayerFlags flags;
    double rotation;
    A_long num;
    A_u_long den;
    Point expected;
  };
  // The crossing lies at (45, 50) in the composition: the vertical layer sits at x + 5. The
  // effect layer sits at (10, 20).
  const Case cases[] = {
      {"footage layer", AEGP_ObjectType_AV, 0, 0, 1, 1, {35, 30}},
      {"downsample 1/2", AEGP_ObjectType_AV, 0, 0, 1, 2, {17.5, 15}},
      // Rotated a quarter turn: (x, y) -> (10 - y, 20 + x), so (45, 50) comes from (30, -35).
      {"rotated footage layer", AEGP_ObjectType_AV, 0, 90, 1, 1, {30, -35}},
      {"shape layer", AEGP_ObjectType_VECTOR, 0, 0, 1, 1, {45, 50}},
      {"text layer", AEGP_ObjectType_TEXT, 0, 0, 1, 1, {45, 50}},
      {"collapsed", AEGP_ObjectType_AV, AEGP_LayerFlag_COLLAPSE, 0, 1, 1, {45, 50}},
      {"adjustment layer", AEGP_ObjectType_AV, AEGP_LayerFlag_ADJUSTMENT_LAYER, 0, 1, 1, {45, 50}},
      {"shape layer at 1/2", AEGP_ObjectType_VECTOR, 0, 0, 1, 2, {22.5, 25}},
      {"zero denominator", AEGP_ObjectType_AV, 0, 0, 1, 0, {35, 30}},
      {"zero numerator", AEGP_ObjectType_AV, 0, 0, 0, 1, {35, 30}},
      {"negative numerator", AEGP_ObjectType_AV, 0, 0, -1, 2, {35, 30}},
  };
  NameCrossingLines();
  vertical_->transform.position.Set(sim::Vec2d{5, 0});
  effectLayer_->transform.position.Set(sim::Vec2d{10, 20});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    effectLayer_->objectType = c.type;
    effectLayer_->flags = AEGP_LayerFlag_VIDEO_ACTIVE | c.flags;
    effectLayer_->transform.rotation.Set(c.rotation);
    const Result r = Compute(true, false, PopupValues{}, InData(c.num, c.den));
    ExpectHitsAt(r.hits, {c.expected});
  }
}

// Each layer's paths are read at its own time: the effect's time is its layer's time.
TEST_F(CrossLayerHits, PathsAreReadAtEachLayersOwnTime) {
  NameCrossingLines();
  effectLayer_->startOffset = 1.0;
  vertical_->startOffset = 0.5;
  vertical_->masks[0]->outline = sim::Keyed<sim::Outline>{};
  vertical_->masks[0]->outline.Add(0.0, Segment(20, 0, 20, 100));
  vertical_->masks[0]->outline.Add(1.0, Segment(60, 0, 60, 100));
  // Effect time 0 is composition time 1, the vertical layer's time 0.5: its line is at x = 40.
  const Result r = Compute(true, false);
  ExpectHitsAt(r.hits, {{40, 50}});
}

// A layer named by two groups is read once, with the earlier group's picks.
TEST_F(CrossLayerHits, RepeatedLayerIsUsedOnce) {
  sim::Layer* square = AddLayer("Square");
  AddMask(square, SquareOutline(0, 0, 10));
  NameLayer(0, square);
  NameLayer(2, square);
  Result r = Compute(true, false);
  EXPECT_TRUE(r.anyLayer);
  EXPECT_TRUE(r.hits.empty());

  // The same square on a second layer touches the first at its four corners.
  sim::Layer* copy = AddLayer("Copy");
  AddMask(copy, SquareOutline(0, 0, 10));
  NameLayer(2, copy);
  r = Compute(true, false);
  EXPECT_EQ(r.hits.size(), 4u);

  // Group 3's pick of the crossing mask is ignored: only group 1's line is searched.
  sim::Layer* lines = AddLayer("Lines");
  AddMask(lines, Segment(0, 50, 100, 50));
  AddMask(lines, Segment(40, 0, 40, 100));
  NameLayer(0, lines);
  NameLayer(2, lines);
  PopupValues popups;
  popups.a[0] = 2;  // Path 1
  popups.a[2] = 3;  // Path 2
  r = Compute(false, true, popups);
  EXPECT_TRUE(r.anyLayer);
  EXPECT_TRUE(r.hits.empty());
}

// "Use All Paths" off: the popups pick entries of each layer's list.
TEST_F(CrossLayerHits, PathPicks) {
  sim::Layer* p = AddLayer("P");
  AddMask(p, SquareOutline(200, 0, 10));
  AddMask(p, FigureEight());
  sim::Layer* q = AddLayer("Q");
  AddMask(q, Segment(10, 20, 90, 20));  // clear of the figure-eight's sides x = 0 and x = 100
  NameLayer(0, p);
  NameLayer(1, q);
  struct Case {
    const char* name;
    int pA, pB, qA;
    bool includeSelf;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      {"same entry twice is one path, searched for itself", 3, 3, 1, false, {{50, 50}}},
      {"B alone picks entry 1", 1, 3, 1, false, {{50, 50}}},
      {"A alone picks entry 0", 2, 1, 1, false, {}},
      {"one pick in each of two groups", 3, 1, 2, false, {{20, 20}, {80, 20}}},
      {"two groups with self crossings", 3, 1, 2, true, {{20, 20}, {80, 20}, {50, 50}}},
      {"two picks of one layer", 2, 3, 1, false, {}},
      {"two picks of one layer with self crossings", 2, 3, 1, true, {{50, 50}}},
      {"pick beyond the list", 11, 1, 1, false, {}},
      {"pick beyond the list beside one path", 11, 1, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupValues popups;
    popups.a[0] = c.pA;
    popups.b[0] = c.pB;
    popups.a[1] = c.qA;
    const Result r = Compute(false, c.includeSelf, popups);
    EXPECT_TRUE(r.anyLayer);
    ExpectHitsAt(r.hits, c.expected);
  }
}

TEST_F(CrossLayerHits, UseAllPathsWithOneMaskSearchesItselfOnlyOnRequest) {
  sim::Layer* p = AddLayer("P");
  AddMask(p, FigureEight());
  NameLayer(3, p);
  EXPECT_TRUE(Compute(true, false).hits.empty());
  ExpectHitsAt(Compute(true, true).hits, {{50, 50}});
}

// A layer whose transform or time cannot be read drops out alone; without the effect
// layer's transform there are no hits. A named layer was seen either way.
TEST_F(CrossLayerHits, FailedTransformsDropSlots) {
  NameCrossingLines();
  sim::Layer* second = AddLayer("Second vertical");
  AddMask(second, Segment(80, 0, 80, 100));
  NameLayer(2, second);
  struct Case {
    const char* call;
    int nth;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      {"AEGP_GetLayerToWorldXform", 3, {{80, 50}}},   // the effect layer's, then slot 0's, then slot 1's
      {"AEGP_ConvertCompToLayerTime", 2, {{80, 50}}},  // slot 1's
      {"AEGP_GetLayerToWorldXform", 2, {}},            // the horizontal line: nothing left to cross
      {"AEGP_GetLayerToWorldXform", 1, {}},            // the effect layer's
      {"AEGP_ConvertCompToLayerTime", 0, {}},          // every slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.nth));
    host_.ClearFaults();
    host_.FailCall(c.call, c.nth);
    const Result r = Compute(true, true);
    EXPECT_TRUE(r.anyLayer);
    ExpectHitsAt(r.hits, c.expected);
  }
  host_.ClearFaults();
  ExpectHitsAt(Compute(true, true).hits, {{40, 50}, {80, 50}});
}

// Only layers of the effect layer's own composition can be named.
TEST_F(CrossLayerHits, LayerOfAnotherCompositionLeavesItsSlotEmpty) {
  sim::Comp* other = host_.project().AddComp("Other", 100, 100, 25.0);
  sim::Layer* foreign = AddLayer("Foreign", other);
  AddMask(foreign, FigureEight());
  NameLayer(0, foreign);
  const Result r = Compute(true, true);
  EXPECT_FALSE(r.anyLayer);
  EXPECT_TRUE(r.hits.empty());
}

// A withheld suite throws 516 out of the computation; every object obtained before is
// given back, innermost first (checked after each test), and the suites are released.
TEST_F(CrossLayerHits, MissingSuiteThrowsWithNothingLeaked) {
  NameCrossingLines();
  sim::Layer* shape = AddLayer("Shape");
  AddContentsPath(shape, Segment(0, 70, 100, 70));
  NameLayer(2, shape);
  struct Case {
    const char* suite;
    bool anyLayer;
  };
  const Case cases[] = {
      {"AEGP PF Interface Suite", false}, {"AEGP Layer Suite", false},        {"AEGP Effect Suite", false},
      {"AEGP Stream Suite", false},       {"AEGP Layer Mask Suite", true},    {"AEGP Mask Outline Suite", true},
      {"AEGP Dynamic Stream Suite", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suite);
    host_.ledger().Clear();
    host_.ClearLog();
    host_.Withhold(c.suite);
    PF_InData in = InData();
    std::vector<Hit> hits = {Hit{1, 2, 3, 4}};
    bool anyLayer = false;
    try {
      ComputeCrossLayerHits(&in, PopupValues{}.a, PopupValues{}.b, true, true, 0, &hits, &anyLayer);
      ADD_FAILURE() << "no exception";
    } catch (int err) {
      EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
    }
    host_.Offer(c.suite);
    EXPECT_EQ(anyLayer, c.anyLayer);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_TRUE(DisposedInnermostFirst(host_.ledger()));
    EXPECT_TRUE(host_.OpenSuites().empty());
  }
  // The suite that disposes the effect reference is acquired before the reference is made.
  host_.ClearLog();
  host_.Withhold("AEGP Effect Suite");
  PF_InData in = InData();
  std::vector<Hit> hits;
  bool anyLayer = false;
  EXPECT_THROW(ComputeCrossLayerHits(&in, PopupValues{}.a, PopupValues{}.b, true, true, 0, &hits, &anyLayer), int);
  EXPECT_EQ(host_.CallCount("AEGP_GetNewEffectForEffect"), 0);
  host_.Offer("AEGP Effect Suite");
}

}  // namespace
}  // namespace layer_test
