/*
 * Tests the walk that turns a shape layer's Contents, built as a tree of simulated streams under
 * the fixture's `contents`, into OpPaths read through the simulated host. Walk() runs it,
 * optionally after a setup callback that fails or withholds host calls or clears the log, and
 * returns the paths together with the lengthError and thrownInt outcomes. The tests cover item
 * order, visibility, group transforms and their scale factor, failures of single host calls, the
 * vertex budget and the nesting depth limit. The operator-table tests read each operator's
 * arguments straight from Contents, with their defaults, thresholds and rounding. Each walk test
 * ends with ExpectInnermostFirst.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <pthread.h>

#include "ShapeWalkFixture.h"
#include "shapes/OperatorTable.h"
#include "sdk/HostGuards.h"

using sim::GroupTransform;
using sim::MakeEllipse;
using sim::MakeGroup;
using sim::MakeOperator;
using sim::MakeOutline;
using sim::MakePathItem;
using sim::MakeRect;
using sim::Vec2d;

namespace {

// An open two-vertex path item through (x0, y0) and (x1, y1).
std::unique_ptr<sim::StreamNode> Segment(double x0, double y0, double x1, double y1) {
  // The first vertex's x is used across these tests as a tag, so a test can tell which item a
  // surviving path came from.
  return MakePathItem(MakeOutline({{x0, y0}, {x1, y1}}, false));
}

}  // namespace

// With nothing in Contents there are no paths; hiding a primitive, a path item or a whole group
// (with a rectangle inside) each removes its paths too.
TEST_F(ShapeWalkTest, EmptyOrHiddenContentsGiveNoPaths) {
  EXPECT_TRUE(Walk().paths.empty());

  // Add returns the node it stored, so its eyeball can be switched off after the node has been
  // moved in.
  contents->Add(MakeEllipse({10, 10}, {0, 0}))->eyeball = false;
  contents->Add(Segment(0, 0, 1, 1))->eyeball = false;
  auto group = MakeGroup();
  sim::GroupItems(group.get())->Add(MakeRect({10, 10}, {0, 0}));
  contents->Add(std::move(group))->eyeball = false;
  EXPECT_TRUE(Walk().paths.empty());
  ExpectInnermostFirst();
}

// Paths come in the order the host lists the items, and a group's paths take the group's place in
// that order rather than being moved to the end.
TEST_F(ShapeWalkTest, ItemsComeInHostOrderWithGroupsInPlace) {
  contents->Add(Segment(1, 0, 2, 0));
  auto group = MakeGroup();
  sim::GroupItems(group.get())->Add(Segment(3, 0, 4, 0));
  sim::GroupItems(group.get())->Add(Segment(5, 0, 6, 0));
  contents->Add(std::move(group));
  contents->Add(MakeEllipse({10, 10}, {100, 0}));

  const ShapeWalkResult r = Walk();
  ASSERT_EQ(r.paths.size(), 4u);
  EXPECT_EQ(r.paths[0].vertices[0].x, 1.0);
  EXPECT_EQ(r.paths[1].vertices[0].x, 3.0);
  EXPECT_EQ(r.paths[2].vertices[0].x, 5.0);
  EXPECT_EQ(r.paths[3].vertices.size(), 4u);  // the ellipse
  // closed is an integer flag, and 1 marks the ellipse as a closed outline.
  EXPECT_EQ(r.paths[3].closed, 1);
  ExpectInnermostFirst();
}

// Groups with unknown match names are descended at any depth, here two levels, but the children of
// an operator are not, so only the segment tagged 7 arrives.
TEST_F(ShapeWalkTest, UnrecognisedGroupsAreWalkedButOperatorsAreNot) {
  auto unknown = sim::MakeNamedGroup("ADBE Vector Something New");
  // Add returns the added child, so the segment lands inside "ADBE Deeper", which itself sits
  // inside the unknown group.
  unknown->Add(sim::MakeNamedGroup("ADBE Deeper"))->Add(Segment(7, 0, 8, 0));
  contents->Add(std::move(unknown));
  // A path item hidden inside an operator is never reached.
  auto trim = MakeOperator("ADBE Vector Filter - Trim", {{"ADBE Vector Trim End", {50}}});
  trim->Add(Segment(9, 0, 10, 0));
  contents->Add(std::move(trim));

  const ShapeWalkResult r = Walk();
  ASSERT_EQ(r.paths.size(), 1u);
  EXPECT_EQ(r.paths[0].vertices[0].x, 7.0);
  ExpectInnermostFirst();
}

// GroupTransform{anchor (10, 0), position (110, 50), scale 200%, rotation 90}: (10, 0) minus the
// anchor is (0, 0) and lands on the position (110, 50); (11, 0) gives (1, 0), scaled to (2, 0),
// turned to (0, 2), then moved to (110, 52).
TEST_F(ShapeWalkTest, GroupTransformMapsPointsAndScale) {
  auto group = MakeGroup(GroupTransform{{10, 0}, {110, 50}, {200, 200}, 90});
  sim::GroupItems(group.get())->Add(Segment(10, 0, 11, 0));
  contents->Add(std::move(group));

  const ShapeWalkResult r = Walk();
  ASSERT_EQ(r.paths.size(), 1u);
  const OpPath& p = r.paths[0];
  ASSERT_EQ(p.vertices.size(), 2u);
  EXPECT_NEAR(p.vertices[0].x, 110.0, 1e-9);
  EXPECT_NEAR(p.vertices[0].y, 50.0, 1e-9);
  EXPECT_NEAR(p.vertices[1].x, 110.0, 1e-9);
  EXPECT_NEAR(p.vertices[1].y, 52.0, 1e-9);
  // Control points travel with their vertex.
  EXPECT_NEAR(p.vertices[1].tan_out_y, 52.0, 1e-9);
  // The scale is 2 because a 200% by 200% group has determinant 2 * 2 = 4, and its root is 2.
  EXPECT_NEAR(p.scale, 2.0, 1e-12);
  ExpectInnermostFirst();
}

// Scales are in percent: 200 by 50 gives 2 * 0.5 = 1, whose root is 1; 0 by 100 gives 0, which is
// raised to the floor 1e-6; -300 by 300 gives -9, and the factor 3 shows that the sign is dropped
// before the root is taken.
TEST_F(ShapeWalkTest, GroupScaleFactorIsTheRootOfTheDeterminantWithAFloor) {
  struct Case {
    Vec2d scale;
    double f;
  };
  for (const Case& c : {Case{{200, 50}, 1.0}, Case{{0, 100}, 1e-6}, Case{{-300, 300}, 3.0}}) {
    // Contents is emptied for each case, so every walk sees only that case's group.
    contents->children.clear();
    auto group = MakeGroup(GroupTransform{{0, 0}, {0, 0}, c.scale, 0});
    sim::GroupItems(group.get())->Add(Segment(0, 0, 1, 0));
    contents->Add(std::move(group));
    const ShapeWalkResult r = Walk();
    ASSERT_EQ(r.paths.size(), 1u);
    // The tolerance is relative to the expected factor, so the floor case at 1e-6 is checked as
    // tightly as the others.
    EXPECT_NEAR(r.paths[0].scale, c.f, c.f * 1e-12) << c.scale.x << "," << c.scale.y;
  }
}

// Each group maps its items before the enclosing group does: the inner group scales by 3 and
// shifts by (0, 10), then the outer group scales by 2 and shifts by (100, 0).
TEST_F(ShapeWalkTest, NestedGroupsComposeInnerFirst) {
  auto outer = MakeGroup(GroupTransform{{0, 0}, {100, 0}, {200, 200}, 0});
  auto inner = MakeGroup(GroupTransform{{0, 0}, {0, 10}, {300, 300}, 0});
  sim::GroupItems(inner.get())->Add(Segment(1, 0, 2, 0));
  sim::GroupItems(outer.get())->Add(std::move(inner));
  contents->Add(std::move(outer));

  const ShapeWalkResult r = Walk();
  ASSERT_EQ(r.paths.size(), 1u);
  // (1, 0) -> inner (3, 10) -> outer (106, 20).
  EXPECT_NEAR(r.paths[0].vertices[0].x, 106.0, 1e-9);
  EXPECT_NEAR(r.paths[0].vertices[0].y, 20.0, 1e-9);
  // Scale factors multiply along the chain: 3 from the inner group times 2 from the outer.
  EXPECT_NEAR(r.paths[0].scale, 6.0, 1e-12);
}

// A group that has an items list but no transform child passes its paths through unchanged with
// scale 1.
TEST_F(ShapeWalkTest, GroupWithoutTransformPassesPathsUnmappedAndWithoutItemsAddsNothing) {
  auto plain = sim::MakeNamedGroup("ADBE Vector Group");
  // The segment is added to the "ADBE Vectors Group" child, which is the items list that the walk
  // descends.
  plain->Add(sim::MakeNamedGroup("ADBE Vectors Group"))->Add(Segment(5, 5, 6, 6));
  contents->Add(std::move(plain));
  // A group whose items list is missing adds nothing, even with a path item beside it.
  auto broken = sim::MakeNamedGroup("ADBE Vector Group");
  broken->Add(Segment(7, 7, 8, 8));
  contents->Add(std::move(broken));

  const ShapeWalkResult r = Walk();
  ASSERT_EQ(r.paths.size(), 1u);
  EXPECT_EQ(r.paths[0].vertices[0].x, 5.0);
  EXPECT_EQ(r.paths[0].scale, 1.0);
}

// Names decide before types: a group whose type cannot be read is still a group (and, never
// tested for visibility, is walked even when hidden); a group that merely carries the path
// property's name is walked like any unrecognised group, not read as a path.
TEST_F(ShapeWalkTest, DispatchTestsNamesBeforeTypes) {
  auto group = MakeGroup();
  sim::GroupItems(group.get())->Add(Segment(1, 0, 2, 0));
  contents->Add(std::move(group))->eyeball = false;
  contents->Add(sim::MakeNamedGroup("ADBE Vector Shape"))->Add(Segment(3, 0, 4, 0));

  // The first grouping-type read belongs to the hidden group and fails, so that group is still
  // walked; the second child is walked as a group despite its path-like name, which gives the path
  // tagged 3.
  const ShapeWalkResult r = Walk([&] { host.FailCall("AEGP_GetStreamGroupingType", 1); });
  ASSERT_EQ(r.paths.size(), 2u);
  EXPECT_EQ(r.paths[0].vertices[0].x, 1.0);
  EXPECT_EQ(r.paths[1].vertices[0].x, 3.0);
  ExpectInnermostFirst();
}

// A hidden operator or group is passed over before anything inside it is looked at; a
// visible operator reads its properties where the walk meets it.
TEST_F(ShapeWalkTest, HiddenItemsAreNeverRead) {
  // Only the first segment yields a path; the hidden round-corners operator and the hidden
  // transformed group must not have their streams handed out.
  contents->Add(Segment(0, 0, 1, 0));
  contents->Add(MakeOperator("ADBE Vector Filter - RC", {{"ADBE Vector RoundCorner Radius", {5}}}))->eyeball = false;
  auto hidden = MakeGroup(GroupTransform{{0, 0}, {9, 9}, {100, 100}, 0});
  sim::GroupItems(hidden.get())->Add(Segment(5, 0, 6, 0));
  contents->Add(std::move(hidden))->eyeball = false;
  contents->Add(MakeOperator("ADBE Vector Filter - Trim", {{"ADBE Vector Trim End", {50}}}));

  const ShapeWalkResult r = Walk();
  ASSERT_EQ(r.paths.size(), 1u);
  // Counts the ledger events that record the host handing out the stream with this match name.
  auto given = [&](const std::string& name) {
    int n = 0;
    for (const sim::LedgerEvent& e : host.ledger().Events()) n += e.given && e.what == "stream " + name;
    return n;
  };
  EXPECT_EQ(given("ADBE Vector RoundCorner Radius"), 0);
  // Neither the hidden group's transform nor its items list is ever handed out.
  EXPECT_EQ(given("ADBE Vector Transform Group"), 0);
  EXPECT_EQ(given("ADBE Vectors Group"), 0);
  EXPECT_EQ(given("ADBE Vector Trim End"), 4);  // one scan for each of the four Trim properties
  ExpectInnermostFirst();
}

// A primitive reads its direction even when it built nothing; a path item whose value
// cannot be read does not.
TEST_F(ShapeWalkTest, WhenShapeDirectionIsRead) {
  // Removing the size stream leaves an ellipse that builds no path, yet the walk still reads its
  // direction.
  auto ellipse = MakeEllipse({10, 10}, {0, 0});
  ellipse->children.erase(ellipse->children.begin() + 1);  // "ADBE Vector Ellipse Size"
  contents->Add(std::move(ellipse));
  // Clearing the log in the setup callback makes the call counts that follow cover only this walk.
  EXPECT_TRUE(Walk([&] { host.ClearLog(); }).paths.empty());
  EXPECT_EQ(host.CallCount("AEGP_GetNewStreamValue"), 1);  // the direction only

  contents->children.clear();
  contents->Add(Segment(0, 0, 1, 0));
  EXPECT_EQ(Walk([&] { host.ClearLog(); }).paths.size(), 1u);
  EXPECT_EQ(host.CallCount("AEGP_GetNewStreamValue"), 2);  // path, direction
  // The first value read, the path itself, fails here, so the item adds no path and its direction
  // is never read: one call in all.
  EXPECT_TRUE(Walk([&] {
                host.ClearLog();
                host.FailCall("AEGP_GetNewStreamValue", 1);
              }).paths.empty());
  EXPECT_EQ(host.CallCount("AEGP_GetNewStreamValue"), 1);
  ExpectInnermostFirst();
}

// The hidden group is skipped while its flags can be read; once the flags read fails, the group is
// treated as visible and its segment comes through.
TEST_F(ShapeWalkTest, FailedFlagReadCountsAsVisible) {
  auto group = MakeGroup();
  sim::GroupItems(group.get())->Add(Segment(0, 0, 1, 0));
  contents->Add(std::move(group))->eyeball = false;
  EXPECT_TRUE(Walk().paths.empty());
  const ShapeWalkResult r = Walk([&] { host.FailCall("AEGP_GetDynamicStreamFlags"); });
  EXPECT_EQ(r.paths.size(), 1u);
  ExpectInnermostFirst();
}

// Failing only the third grouping-type read, the one for the path property, is enough to drop the
// item's path.
TEST_F(ShapeWalkTest, PathPropertyWithUnreadableGroupingTypeAddsNoPath) {
  contents->Add(Segment(0, 0, 1, 0));
  // Grouping-type reads: the path item, its direction, then its "ADBE Vector Shape".
  const ShapeWalkResult r = Walk([&] { host.FailCall("AEGP_GetStreamGroupingType", 3); });
  EXPECT_TRUE(r.paths.empty());
  ExpectInnermostFirst();
}

// The first child cannot be fetched, so only the second segment, tagged 3, arrives; the walk moves
// on instead of stopping.
TEST_F(ShapeWalkTest, ChildThatCannotBeFetchedIsPassedOver) {
  contents->Add(Segment(1, 0, 2, 0));
  contents->Add(Segment(3, 0, 4, 0));
  const ShapeWalkResult r = Walk([&] { host.FailCall("AEGP_GetNewStreamRefByIndex", 1); });
  ASSERT_EQ(r.paths.size(), 1u);
  EXPECT_EQ(r.paths[0].vertices[0].x, 3.0);
  ExpectInnermostFirst();
}

// When counting the streams in a group fails, Contents gives no paths, not even the visible
// segment.
TEST_F(ShapeWalkTest, UncountableGroupAddsNothing) {
  contents->Add(Segment(1, 0, 2, 0));
  EXPECT_TRUE(Walk([&] { host.FailCall("AEGP_GetNumStreamsInGroup"); }).paths.empty());
  ExpectInnermostFirst();
}

// The item holds two properties named "Twin" with the values 1 and 2; lookups by match name return
// the first one.
TEST_F(ShapeWalkTest, FindChildReturnsTheLowerIndexOfTwoEqualNames) {
  auto item = sim::MakeNamedGroup("ADBE Vector Anything");
  item->Add(sim::MakeProperty1D("Twin", 1.0));
  item->Add(sim::MakeProperty1D("Twin", 2.0));
  contents->Add(std::move(item));

  AEGP_SuiteHandler suites(host.BasicSuite());
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  AEGP_StreamRefH root = nullptr;
  // The simulated layer object is passed as the host's layer handle.
  ASSERT_EQ(suites.DynamicStreamSuite5()->AEGP_GetNewStreamRefForLayer(kWalkPluginId, reinterpret_cast<AEGP_LayerH>(layer), &root),
            PF_Err_NONE);
  {
    // The guards sit in an inner block so that every stream ref is released before
    // ExpectInnermostFirst checks the host.
    ShapeStreamGuard rootGuard(streams, root);
    AEGP_StreamRefH list = FindChildStreamByMatchName(suites, kWalkPluginId, root, "ADBE Root Vectors Group");
    ASSERT_NE(list, nullptr);
    ShapeStreamGuard listGuard(streams, list);
    AEGP_StreamRefH item = FindChildStreamByMatchName(suites, kWalkPluginId, list, "ADBE Vector Anything");
    ASSERT_NE(item, nullptr);
    ShapeStreamGuard itemGuard(streams, item);
    double v = -1.0;
    EXPECT_TRUE(ReadShapeStream1D(suites, kWalkPluginId, item, "Twin", A_Time{0, 24}, &v));
    EXPECT_EQ(v, 1.0);
    // Names match whole and case-sensitively; a miss leaves the caller's default.
    double w = -1.0;
    EXPECT_FALSE(ReadShapeStream1D(suites, kWalkPluginId, item, "twin", A_Time{0, 24}, &w));
    EXPECT_FALSE(ReadShapeStream1D(suites, kWalkPluginId, item, "Twi", A_Time{0, 24}, &w));
    EXPECT_EQ(w, -1.0);
    EXPECT_EQ(FindChildStreamByMatchName(suites, kWalkPluginId, item, "Absent"), nullptr);
  }
  ExpectInnermostFirst();
}

// The group's transform puts the walk inside nested streams before the outline suite is needed, so
// the error is raised while refs are live, and all of them must still be released.
TEST_F(ShapeWalkTest, MissingSuiteThrows516AndReturnsEveryObject) {
  auto group = MakeGroup(GroupTransform{{0, 0}, {5, 5}, {100, 100}, 0});
  sim::GroupItems(group.get())->Add(Segment(0, 0, 1, 0));
  contents->Add(std::move(group));

  // The path value and four streams (group, items list, path item, its property) are live
  // when the outline suite turns out to be missing.
  ShapeWalkResult r = Walk([&] { host.Withhold("AEGP Mask Outline Suite"); });
  // The thrown value is PF_Err_BAD_CALLBACK_PARAM.
  EXPECT_EQ(r.thrownInt, PF_Err_BAD_CALLBACK_PARAM);
  ExpectInnermostFirst();

  // The ledger is cleared so that the second check sees only the events of the second walk.
  host.ledger().Clear();
  r = Walk([&] { host.Withhold("AEGP Stream Suite"); });
  EXPECT_EQ(r.thrownInt, PF_Err_BAD_CALLBACK_PARAM);
  ExpectInnermostFirst();
  // Every suite acquired during the walk has been given back.
  EXPECT_TRUE(host.OpenSuites().empty());
}

// A star with a billion points must trip the vertex budget instead of being built.
TEST_F(ShapeWalkTest, HugeStarCountHitsTheWorkBudgetQuickly) {
  sim::StarShape star;
  star.points = 1e9;
  star.outerRadius = 50;
  contents->Add(MakeEllipse({10, 10}, {0, 0}));
  contents->Add(sim::MakeStar(star));
  const ShapeWalkResult huge = Walk();
  EXPECT_TRUE(huge.lengthError);
  ExpectInnermostFirst();

  // Replacing the huge star with a five-point star, radii 50 and 25, gives ten vertices and no
  // budget error.
  contents->children.back() = sim::MakeStar(sim::StarShape{1, 5, {0, 0}, 0, 50, 0, 25, 0});
  const ShapeWalkResult normal = Walk();
  EXPECT_FALSE(normal.lengthError);
  ASSERT_EQ(normal.paths.size(), 2u);
  EXPECT_EQ(normal.paths[1].vertices.size(), 10u);
}

// Type 2 stars are polygons. With budget B, each holds B / 2 + 1 vertices, and the two together
// hold at least B + 1, which is past the budget.
TEST_F(ShapeWalkTest, BudgetCountsEveryPathTheWalkHolds) {
  // Each polygon is within the budget alone; together they are not.
  const double points = static_cast<double>(kShapeVertexBudget / 2 + 1);
  for (int i = 0; i < 2; ++i) contents->Add(sim::MakeStar(sim::StarShape{2, points, {0, 0}, 0, 50, 0, 0, 0}));
  EXPECT_TRUE(Walk().lengthError);
  ExpectInnermostFirst();
}

// The list holds 6 + 4 = 10 vertices, so 10 + 5 + (B - 15) = B is allowed, while adding one more
// vertex to either of the other counts gives B + 1 and throws; the number of paths itself is not
// counted.
TEST(WorkBudget, CountsTheListTheNewVerticesAndWhatEnclosingGroupsHold) {
  std::vector<OpPath> paths(2);
  paths[0].vertices.resize(6);
  paths[1].vertices.resize(4);
  EXPECT_NO_THROW(CheckShapeVertexBudget(paths, 5, kShapeVertexBudget - 15));
  EXPECT_THROW(CheckShapeVertexBudget(paths, 6, kShapeVertexBudget - 15), std::length_error);
  EXPECT_THROW(CheckShapeVertexBudget(paths, 5, kShapeVertexBudget - 14), std::length_error);
  // Sums that would wrap around stay refused.
  EXPECT_THROW(CheckShapeVertexBudget({}, SIZE_MAX, 0), std::length_error);
  EXPECT_THROW(CheckShapeVertexBudget({}, 1, SIZE_MAX), std::length_error);
  // A total exactly equal to the budget is allowed.
  EXPECT_NO_THROW(CheckShapeVertexBudget({}, kShapeVertexBudget, 0));
}

// While the group is walked, the star already held from the enclosing list counts towards the
// budget, so the pair fails even though they sit at different levels.
TEST_F(ShapeWalkTest, BudgetCountsPathsOfEnclosingGroupsWhileAGroupIsWalked) {
  const double points = static_cast<double>(kShapeVertexBudget / 2 + 1);
  contents->Add(sim::MakeStar(sim::StarShape{2, points, {0, 0}, 0, 50, 0, 0, 0}));
  auto group = MakeGroup();
  sim::GroupItems(group.get())->Add(sim::MakeStar(sim::StarShape{2, points, {0, 0}, 0, 50, 0, 0, 0}));
  contents->Add(std::move(group));
  const ShapeWalkResult r = Walk();
  EXPECT_TRUE(r.lengthError);
  ExpectInnermostFirst();
}

// --- Nesting depth ---------------------------------------------------------------------------

namespace {

// `levels` groups, each inside the one before, with a segment in the innermost. Groups of
// items shift their paths by 1 in x, so a path that arrives shows how many groups mapped it.
std::unique_ptr<sim::StreamNode> NestedGroups(int levels, bool groupsOfItems) {
  std::unique_ptr<sim::StreamNode> inner = Segment(0, 0, 1, 0);
  for (int i = 0; i < levels; ++i) {
    if (groupsOfItems) {
      GroupTransform t;
      // A default transform with position (1, 0) shifts x by 1 for each group, so after n groups
      // of items the vertex tagged 0 is at x = n.
      t.position = Vec2d{1, 0};
      auto g = MakeGroup(t);
      sim::GroupItems(g.get())->Add(std::move(inner));
      inner = std::move(g);
    } else {
      auto g = sim::MakeNamedGroup("ADBE Vector Something New");
      g->Add(std::move(inner));
      inner = std::move(g);
    }
  }
  return inner;
}

// Runs f on a thread whose stack holds stackBytes.
void RunOnSmallStack(size_t stackBytes, const std::function<void()>& f) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create needs,
  // and it receives f through the void* argument.
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace

// The first segment lies at level 1 and serves as a control; with limit - 1 groups the nested path
// item is exactly at the limit, and with limit groups it is one level beyond and sets lengthError.
TEST_F(ShapeWalkTest, GroupsNestUpToTheDepthLimit) {
  // The segment's path item is a group too: within n groups it lies at level n + 1.
  struct Case {
    const char* name;
    int groups;
    bool groupsOfItems;
    bool found;
  };
  const Case cases[] = {
      {"groups of items, path item at the limit", kShapeGroupDepthLimit - 1, true, true},
      {"groups of items, path item one level deeper", kShapeGroupDepthLimit, true, false},
      {"unrecognised groups, path item at the limit", kShapeGroupDepthLimit - 1, false, true},
      {"unrecognised groups, one level deeper", kShapeGroupDepthLimit, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    contents->children.clear();
    contents->Add(Segment(0, 5, 1, 5));
    contents->Add(NestedGroups(c.groups, c.groupsOfItems));
    const ShapeWalkResult r = Walk();
    EXPECT_EQ(r.lengthError, !c.found);
    ExpectInnermostFirst();
    if (!c.found) continue;
    ASSERT_EQ(r.paths.size(), 2u);
    // Groups of items shift the nested path by one per level, while unrecognised groups leave it
    // unmoved at x = 0.
    EXPECT_EQ(r.paths[1].vertices[0].x, c.groupsOfItems ? c.groups : 0.0);
  }
}

// 10000 levels go far past the depth limit; on a 256 KiB stack the walk must still return,
// reporting lengthError and keeping no paths.
TEST_F(ShapeWalkTest, TenThousandNestedGroupsEndTheWalkOnASmallStack) {
  for (const bool groupsOfItems : {true, false}) {
    contents->children.clear();
    contents->Add(NestedGroups(10000, groupsOfItems));
    ShapeWalkResult r;
    // r is written on the other thread, and it is read here only after the join inside
    // RunOnSmallStack.
    RunOnSmallStack(256 * 1024, [&] { r = Walk(); });
    EXPECT_TRUE(r.lengthError) << groupsOfItems;
    EXPECT_TRUE(r.paths.empty());
    ExpectInnermostFirst();
  }
}

// --- Operator table -------------------------------------------------------------------------

class OperatorArgsTest : public ShapeWalkTest {
 protected:
  // Calls reader on the Contents item named matchName.
  template <class Reader>
  auto ReadOperator(const std::string& matchName, Reader reader) {
    // Finds the layer root, then "ADBE Root Vectors Group", then the item by match name; the
    // guards release the three refs in reverse order once the reader has returned its result, read
    // at time 0 / 24.
    AEGP_SuiteHandler suites(host.BasicSuite());
    const AEGP_StreamSuite11* streams = suites.StreamSuite11();
    AEGP_StreamRefH root = nullptr;
    suites.DynamicStreamSuite5()->AEGP_GetNewStreamRefForLayer(kWalkPluginId, reinterpret_cast<AEGP_LayerH>(layer), &root);
    ShapeStreamGuard rootGuard(streams, root);
    AEGP_StreamRefH list = FindChildStreamByMatchName(suites, kWalkPluginId, root, "ADBE Root Vectors Group");
    ShapeStreamGuard listGuard(streams, list);
    AEGP_StreamRefH op = FindChildStreamByMatchName(suites, kWalkPluginId, list, matchName.c_str());
    ShapeStreamGuard opGuard(streams, op);
    return reader(suites, kWalkPluginId, op, A_Time{0, 24});
  }

  // The same on a Contents holding just one operator with props.
  template <class Reader>
  auto ReadFrom(const std::string& matchName, const std::vector<sim::ShapeProp>& props, Reader reader) {
    // Contents is emptied first, so the operator is the only item and the lookup by name finds it.
    contents->children.clear();
    contents->Add(MakeOperator(matchName, props));
    return ReadOperator(matchName, reader);
  }
};

// With no properties present, every reader falls back to its defaults: Trim 0 / 100 / 0, Repeater
// 3 copies shifted (100, 0) at 100%, Zig Zag ridges 1, Offset join 1 with miter limit 4 and 1
// copy, Merge mode 1, and zero for the others.
TEST_F(OperatorArgsTest, DefaultsWhenNothingCanBeRead) {
  const TrimArgs trim = ReadFrom("ADBE Vector Filter - Trim", {}, ReadTrimArgs);
  EXPECT_EQ(trim.start, 0.0);
  EXPECT_EQ(trim.end, 100.0);
  EXPECT_EQ(trim.offset, 0.0);
  EXPECT_FALSE(trim.individually);

  const RepeaterArgs rep = ReadFrom("ADBE Vector Filter - Repeater", {}, ReadRepeaterArgs);
  EXPECT_EQ(rep.copies, 3.0);
  EXPECT_EQ(rep.offset, 0.0);
  EXPECT_EQ(rep.anchor.x, 0.0);
  EXPECT_EQ(rep.position.x, 100.0);
  EXPECT_EQ(rep.position.y, 0.0);
  EXPECT_EQ(rep.scale.x, 100.0);
  EXPECT_EQ(rep.scale.y, 100.0);
  EXPECT_EQ(rep.rotation, 0.0);
  EXPECT_FALSE(rep.reverseOrder);

  const ZigZagArgs zz = ReadFrom("ADBE Vector Filter - Zigzag", {}, ReadZigZagArgs);
  EXPECT_EQ(zz.size, 0.0);
  EXPECT_EQ(zz.ridges, 1.0);
  EXPECT_FALSE(zz.smooth);

  const OffsetArgs off = ReadFrom("ADBE Vector Filter - Offset", {}, ReadOffsetArgs);
  EXPECT_EQ(off.amount, 0.0);
  EXPECT_EQ(off.join, 1);
  EXPECT_EQ(off.miterLimit, 4.0);
  EXPECT_EQ(off.copies, 1.0);
  EXPECT_EQ(off.copyOffset, 0.0);

  EXPECT_EQ(ReadFrom("ADBE Vector Filter - Merge", {}, ReadMergeMode), 1);
  EXPECT_EQ(ReadFrom("ADBE Vector Filter - RC", {}, ReadRoundCornersRadius), 0.0);
  EXPECT_EQ(ReadFrom("ADBE Vector Filter - PB", {}, ReadPuckerBloatAmount), 0.0);
  const TwistArgs tw = ReadFrom("ADBE Vector Filter - Twist", {}, ReadTwistArgs);
  EXPECT_EQ(tw.angle, 0.0);
  EXPECT_EQ(tw.centerX, 0.0);
  EXPECT_EQ(tw.centerY, 0.0);
  ExpectInnermostFirst();
}

TEST_F(OperatorArgsTest, EveryPropertyIsReadByItsHostName) {
  const TrimArgs trim = ReadFrom("ADBE Vector Filter - Trim",
                                 {{"ADBE Vector Trim Start", {10}}, {"ADBE Vector Trim End", {80}},
                                  {"ADBE Vector Trim Offset", {45}}, {"ADBE Vector Trim Type", {2}}},
                                 ReadTrimArgs);
  EXPECT_EQ(trim.start, 10.0);
  EXPECT_EQ(trim.end, 80.0);
  EXPECT_EQ(trim.offset, 45.0);
  // Trim Type 2 sets individually.
  EXPECT_TRUE(trim.individually);

  EXPECT_EQ(ReadFrom("ADBE Vector Filter - RC", {{"ADBE Vector RoundCorner Radius", {7.5}}}, ReadRoundCornersRadius),
            7.5);
  EXPECT_EQ(ReadFrom("ADBE Vector Filter - PB", {{"ADBE Vector PuckerBloat Amount", {-30}}}, ReadPuckerBloatAmount),
            -30.0);

  const ZigZagArgs zz = ReadFrom("ADBE Vector Filter - Zigzag",
                                 {{"ADBE Vector Zigzag Size", {6}}, {"ADBE Vector Zigzag Detail", {4.5}},
                                  {"ADBE Vector Zigzag Points", {2}}},
                                 ReadZigZagArgs);
  EXPECT_EQ(zz.size, 6.0);
  EXPECT_EQ(zz.ridges, 4.5);  // passed as read
  // Zig Zag Points 2 sets smooth.
  EXPECT_TRUE(zz.smooth);

  const OffsetArgs off = ReadFrom("ADBE Vector Filter - Offset",
                                  {{"ADBE Vector Offset Amount", {-3}}, {"ADBE Vector Offset Line Join", {2.6}},
                                   {"ADBE Vector Offset Miter Limit", {9}}, {"ADBE Vector Offset Copies", {2.5}},
                                   {"ADBE Vector Offset Copy Offset", {1.25}}},
                                  ReadOffsetArgs);
  EXPECT_EQ(off.amount, -3.0);
  // The line join 2.6 is rounded to 3, while the copy count 2.5 is kept as read.
  EXPECT_EQ(off.join, 3);
  EXPECT_EQ(off.miterLimit, 9.0);
  EXPECT_EQ(off.copies, 2.5);
  EXPECT_EQ(off.copyOffset, 1.25);

  const TwistArgs tw = ReadFrom("ADBE Vector Filter - Twist",
                                {{"ADBE Vector Twist Angle", {90}}, {"ADBE Vector Twist Center", {4, -2}}},
                                ReadTwistArgs);
  EXPECT_EQ(tw.angle, 90.0);
  EXPECT_EQ(tw.centerX, 4.0);
  EXPECT_EQ(tw.centerY, -2.0);
  ExpectInnermostFirst();
}

TEST_F(OperatorArgsTest, ThresholdsAndRounding) {
  struct TypeCase {
    double type;
    bool individually;
  };
  for (const TypeCase& c : {TypeCase{1.5, true}, TypeCase{1.4999, false},
                            TypeCase{std::numeric_limits<double>::quiet_NaN(), false}}) {
    EXPECT_EQ(ReadFrom("ADBE Vector Filter - Trim", {{"ADBE Vector Trim Type", {c.type}}}, ReadTrimArgs).individually,
              c.individually)
        << c.type;
  }
  struct ModeCase {
    double type;
    int32_t mode;
  };
  for (const ModeCase& c : {ModeCase{2.4, 2}, ModeCase{2.5, 3}, ModeCase{-0.7, 0}, ModeCase{5, 5},
                            ModeCase{std::numeric_limits<double>::quiet_NaN(), 1}, ModeCase{1e300, INT32_MAX},
                            ModeCase{-1e300, INT32_MIN}}) {
    EXPECT_EQ(ReadFrom("ADBE Vector Filter - Merge", {{"ADBE Vector Merge Type", {c.type}}}, ReadMergeMode), c.mode)
        << c.type;
  }
  // A NaN line join falls back to the default join 1.
  EXPECT_EQ(ReadFrom("ADBE Vector Filter - Offset",
                     {{"ADBE Vector Offset Line Join", {std::numeric_limits<double>::quiet_NaN()}}}, ReadOffsetArgs)
                .join,
            1);
}

// The transform is a nested node inside the Repeater. When both are present, "Anchor Point" wins
// over "Anchor"; "Anchor" alone is the fallback, and absent fields keep their defaults, such as
// position x 100 and anchor (0, 0).
TEST_F(OperatorArgsTest, RepeaterTransformAndItsAnchorFallback) {
  const std::vector<sim::ShapeProp> full = {{"ADBE Vector Repeater Anchor Point", {1, 2}},
                                            {"ADBE Vector Repeater Anchor", {9, 9}},
                                            {"ADBE Vector Repeater Position", {3, 4}},
                                            {"ADBE Vector Repeater Scale", {50, 60}},
                                            {"ADBE Vector Repeater Rotation", {30}}};
  auto withTransform = [&](const std::vector<sim::ShapeProp>& tprops) {
    contents->children.clear();
    auto op = MakeOperator("ADBE Vector Filter - Repeater",
                           {{"ADBE Vector Repeater Copies", {5}}, {"ADBE Vector Repeater Offset", {-1}},
                            {"ADBE Vector Repeater Order", {2}}});
    op->Add(MakeOperator("ADBE Vector Repeater Transform", tprops));
    contents->Add(std::move(op));
    return ReadOperator("ADBE Vector Filter - Repeater", ReadRepeaterArgs);
  };

  RepeaterArgs a = withTransform(full);
  EXPECT_EQ(a.copies, 5.0);
  EXPECT_EQ(a.offset, -1.0);
  // Repeater Order 2 sets reverseOrder.
  EXPECT_TRUE(a.reverseOrder);
  EXPECT_EQ(a.anchor.x, 1.0);
  EXPECT_EQ(a.anchor.y, 2.0);
  EXPECT_EQ(a.position.x, 3.0);
  EXPECT_EQ(a.position.y, 4.0);
  EXPECT_EQ(a.scale.x, 50.0);
  EXPECT_EQ(a.scale.y, 60.0);
  EXPECT_EQ(a.rotation, 30.0);

  a = withTransform({{"ADBE Vector Repeater Anchor", {9, 8}}});
  EXPECT_EQ(a.anchor.x, 9.0);
  EXPECT_EQ(a.anchor.y, 8.0);
  EXPECT_EQ(a.position.x, 100.0);

  a = withTransform({});
  EXPECT_EQ(a.anchor.x, 0.0);
  EXPECT_EQ(a.anchor.y, 0.0);
  ExpectInnermostFirst();
}
