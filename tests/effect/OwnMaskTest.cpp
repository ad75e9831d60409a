// The own-mask fallback: the effect layer's masks read through the path suites, flattened into
// output pixels and searched for crossings; every failure drops a mask, never the frame.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "MaskBuilders.h"
#include "RenderRig.h"
#include "effect/OwnMasks.h"

namespace {

using Points = std::vector<sim::Vec2d>;

const Points kSquareA = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
const Points kSquareB = {{7, 7}, {17, 7}, {17, 17}, {7, 17}};  // crosses A at (12, 7) and (7, 12)

std::vector<std::pair<double, double>> Positions(const std::vector<Hit>& hits) {
  std::vector<std::pair<double, double>> out;
  for (const Hit& h : hits) out.push_back({h.x, h.y});
  std::sort(out.begin(), out.end());
  return out;
}

class OwnMaskTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(rig.host.ledger().Problems().empty());
    EXPECT_TRUE(rig.host.OpenSuites().empty());
  }
  PF_Err Find(bool useAll, bool includeSelf, std::vector<Hit>* hits, Vec2 shift = {0, 0}) {
    return FindOwnMaskHits(&rig.in, useAll, includeSelf, shift, hits);
  }
  RenderRig rig;
};

TEST_F(OwnMaskTest, TwoMasksCrossingTwiceGiveTwoHitsMinusTheShift) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, kSquareB, false);
  std::vector<Hit> hits;
  ASSERT_EQ(Find(true, false, &hits, Vec2{1, 2}), PF_Err_NONE);
  const std::vector<std::pair<double, double>> want = {{6, 10}, {11, 5}};
  EXPECT_EQ(Positions(hits), want);
  EXPECT_EQ(rig.host.ledger().Outstanding(sim::HandleKind::PathCheckout), 0u);
  EXPECT_EQ(rig.host.CallCount("PF_CheckoutPath"), 2);
}

TEST_F(OwnMaskTest, OneMaskCrossesItselfOnlyWhenAsked) {
  AddPolylineMask(rig.layer, {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false);  // a bow tie crossing at (5, 5)
  std::vector<Hit> off, on;
  ASSERT_EQ(Find(true, false, &off), PF_Err_NONE);
  ASSERT_EQ(Find(true, true, &on), PF_Err_NONE);
  EXPECT_TRUE(off.empty());
  ASSERT_EQ(on.size(), 1u);
  EXPECT_NEAR(on[0].x, 5.0, 1e-9);
  EXPECT_NEAR(on[0].y, 5.0, 1e-9);
}

TEST_F(OwnMaskTest, ClosedAndOpenMasksGiveTheirSegments) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, true);
  PF_SuiteScope<PF_PathQuerySuite1> query(rig.in.pica_basicP, kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
  PF_SuiteScope<PF_PathDataSuite1> data(rig.in.pica_basicP, kPFPathDataSuite, kPFPathDataSuiteVersion1);
  ASSERT_TRUE(query.get() && data.get());

  FetchedPath closed;
  ASSERT_EQ(FetchOwnMaskSegments(&rig.in, query.get(), data.get(), 1, Vec2{1, 1}, &closed), PF_Err_NONE);
  ASSERT_EQ(closed.segments.size(), 4u);
  EXPECT_EQ(closed.open, 0);
  // The last segment returns from vertex 3 to vertex 0, shifted by (1, 1).
  EXPECT_DOUBLE_EQ(closed.segments[3].points.front().x, 1.0);
  EXPECT_DOUBLE_EQ(closed.segments[3].points.front().y, 11.0);
  EXPECT_DOUBLE_EQ(closed.segments[3].points.back().x, 1.0);
  EXPECT_DOUBLE_EQ(closed.segments[3].points.back().y, 1.0);

  rig.host.ClearLog();
  FetchedPath open;
  ASSERT_EQ(FetchOwnMaskSegments(&rig.in, query.get(), data.get(), 2, Vec2{0, 0}, &open), PF_Err_NONE);
  EXPECT_EQ(open.open, 1);
  ASSERT_EQ(open.segments.size(), 3u);
  EXPECT_EQ(rig.host.CallCount("PF_PathVertexInfo"), 4);
  EXPECT_DOUBLE_EQ(open.segments[2].points.back().x, 0.0);
  EXPECT_DOUBLE_EQ(open.segments[2].points.back().y, 5.0);
}

// Mask X (an open line across A) is read between A and B; a failure anywhere in its reading
// drops X alone, so only A and B's two crossings remain (with X they would be four).
struct DropCase {
  const char* call;
  int nth;
};

class OwnMaskDropTest : public OwnMaskTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(OwnMaskDropTest, FailingMaskIsDroppedEntirely) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, {{0, 4}, {20, 4}}, true);
  AddPolylineMask(rig.layer, kSquareB, false);
  std::vector<Hit> all;
  ASSERT_EQ(Find(true, false, &all), PF_Err_NONE);
  ASSERT_EQ(all.size(), 4u);

  rig.host.ClearLog();
  rig.host.FailCall(GetParam().call, GetParam().nth, 33);
  std::vector<Hit> hits;
  ASSERT_EQ(Find(true, false, &hits), PF_Err_NONE);
  const std::vector<std::pair<double, double>> want = {{7, 12}, {12, 7}};
  EXPECT_EQ(Positions(hits), want);
}

INSTANTIATE_TEST_SUITE_P(Calls, OwnMaskDropTest,
                         ::testing::Values(DropCase{"PF_PathVertexInfo", 6},  // X's second vertex
                                           DropCase{"PF_PathInfo", 2}, DropCase{"PF_CheckoutPath", 2},
                                           DropCase{"PF_PathIsOpen", 2}, DropCase{"PF_PathNumSegments", 2},
                                           DropCase{"PF_CheckinPath", 2}));

TEST_F(OwnMaskTest, VertexErrorIsTheMasksResultAndThePathIsStillCheckedIn) {
  AddPolylineMask(rig.layer, kSquareA, false);
  PF_SuiteScope<PF_PathQuerySuite1> query(rig.in.pica_basicP, kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
  PF_SuiteScope<PF_PathDataSuite1> data(rig.in.pica_basicP, kPFPathDataSuite, kPFPathDataSuiteVersion1);
  rig.host.FailCall("PF_PathVertexInfo", 3, 44);
  rig.host.FailCall("PF_CheckinPath", 1, 55);
  FetchedPath path;
  EXPECT_EQ(FetchOwnMaskSegments(&rig.in, query.get(), data.get(), 1, Vec2{0, 0}, &path), 44);
  EXPECT_TRUE(path.segments.empty());
  EXPECT_EQ(rig.host.CallCount("PF_CheckinPath"), 1);
}

// The host's data suite with vertex reading that throws, as an allocation failure would.
A_Err ThrowingVertexInfo(PF_ProgPtr, PF_PathOutlinePtr, A_long, PF_PathVertex*) { throw std::bad_alloc(); }

TEST_F(OwnMaskTest, ExceptionWhileReadingStillChecksThePathIn) {
  AddPolylineMask(rig.layer, kSquareA, false);
  PF_PathDataSuite1 throwing{};
  {
    PF_SuiteScope<PF_PathDataSuite1> data(rig.in.pica_basicP, kPFPathDataSuite, kPFPathDataSuiteVersion1);
    ASSERT_TRUE(data.get());
    throwing = *data.get();
  }
  throwing.PF_PathVertexInfo = &ThrowingVertexInfo;
  rig.host.RegisterSuite(kPFPathDataSuite, kPFPathDataSuiteVersion1, &throwing);
  std::vector<Hit> hits;
  EXPECT_THROW(Find(true, false, &hits), std::bad_alloc);
  EXPECT_EQ(rig.host.CallCount("PF_CheckinPath"), 1);
  EXPECT_EQ(rig.host.ledger().Outstanding(sim::HandleKind::PathCheckout), 0u);
}

// One mask running back and forth over a 2 px square 70,000 times: its own search would offer
// some 2.4 billion edge pairs, beyond the crossing search's budget.
std::vector<sim::Vec2d> OverBudgetZigzag() {
  std::vector<sim::Vec2d> points;
  for (int i = 0; i <= 70000; ++i) points.push_back({100.0 + (i % 2) * 2.0, 100.0 + (i % 3) * 1.0});
  return points;
}

TEST_F(OwnMaskTest, SearchOverItsBudgetLeavesTheFrameWithoutMarks) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, kSquareB, false);
  AddPolylineMask(rig.layer, OverBudgetZigzag(), true);
  const Hit earlier{50, 50, 0, 0};
  std::vector<Hit> hits{earlier};
  ASSERT_EQ(Find(true, true, &hits), PF_Err_NONE);
  ASSERT_EQ(hits.size(), 1u);  // the list as it was: neither the squares' crossings nor any other
  EXPECT_EQ(hits[0].x, earlier.x);
  // Without the paths' own crossings the zigzag is one edge pair per square edge, well within.
  std::vector<Hit> within;
  ASSERT_EQ(Find(true, false, &within), PF_Err_NONE);
  EXPECT_EQ(Positions(within), (std::vector<std::pair<double, double>>{{7, 12}, {12, 7}}));
}

TEST_F(OwnMaskTest, RenderOfASearchOverItsBudgetSucceedsWithoutMarks) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, kSquareB, false);
  AddPolylineMask(rig.layer, OverBudgetZigzag(), true);
  rig.records[kParamDotSize].u.fs_d.value = 4.0;
  for (const bool includeSelf : {false, true}) {
    rig.records[kParamIncludeSelf].u.bd.value = includeSelf ? 1 : 0;
    sim::OwnedWorld out(PF_PixelFormat_ARGB32, 32, 32);
    ASSERT_EQ(rig.Run(out.def(), nullptr, nullptr), PF_Err_NONE);
    // The squares' crossing at (12, 7) is marked only while the search stays within its budget.
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 12, 7).alpha > 0, !includeSelf);
    int marked = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) marked += PixelOf<PF_Pixel>(out, x, y).alpha > 0;
    EXPECT_EQ(marked > 0, !includeSelf);
  }
}

TEST_F(OwnMaskTest, UseAllPathsOffFindsNothing) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, kSquareB, false);
  std::vector<Hit> hits;
  EXPECT_EQ(Find(false, true, &hits), PF_Err_NONE);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(rig.host.CallCount("PF_NumPaths"), 0);
  EXPECT_EQ(rig.host.AcquireCount(kPFPathQuerySuite), 1);
  EXPECT_EQ(rig.host.AcquireCount(kPFPathDataSuite), 1);
}

TEST_F(OwnMaskTest, NumPathsFailureFindsNothingWithoutError) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, kSquareB, false);
  rig.host.FailCall("PF_NumPaths");
  std::vector<Hit> hits;
  EXPECT_EQ(Find(true, false, &hits), PF_Err_NONE);
  EXPECT_TRUE(hits.empty());
}

TEST_F(OwnMaskTest, MissingPathSuiteIsTheError) {
  for (const char* suite : {kPFPathQuerySuite, kPFPathDataSuite}) {
    rig.host.Withhold(suite);
    for (bool useAll : {true, false}) {
      std::vector<Hit> hits;
      EXPECT_EQ(Find(useAll, false, &hits), sim::kSimCallFailed) << suite;
    }
    rig.host.Offer(suite);
  }
}

// The fallback as Render runs it: no block, or a block whose any-layer flag is 0.
TEST_F(OwnMaskTest, RenderMarksOwnMaskCrossingsAtTheCurrentDownsample) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, kSquareB, false);
  rig.in.downsample_x = rig.in.downsample_y = PF_RationalScale{1, 2};
  sim::SetPathSuiteDownsample(rig.in.downsample_x, rig.in.downsample_y);
  rig.records[kParamDotSize].u.fs_d.value = 1.0;  // radius 0.5 at half size
  BlockPtr noLayer = RenderRig::Block({Hit{20, 20, 0, 0}});
  noLayer->anyLayer = 0;
  const PreRenderHits* blocks[] = {nullptr, noLayer.get()};
  for (const PreRenderHits* block : blocks) {
    sim::OwnedWorld out(PF_PixelFormat_ARGB32, 16, 16);
    ASSERT_EQ(rig.Run(out.def(), nullptr, block), PF_Err_NONE);
    // Crossings (12, 7) and (7, 12) at half size: (6, 3.5) and (3.5, 6), each half covering
    // the two pixels whose centres lie 0.5 away.
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 5, 3).alpha, 128);
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 6, 3).alpha, 128);
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 3, 5).alpha, 128);
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 3, 6).alpha, 128);
    EXPECT_EQ(PixelOf<PF_Pixel>(out, 10, 10).alpha, 0);  // the block's own hit is not used
  }
  sim::SetPathSuiteDownsample(PF_RationalScale{1, 1}, PF_RationalScale{1, 1});
}

TEST_F(OwnMaskTest, RenderWithUseAllPathsOffKeepsTheInputCopyOnly) {
  AddPolylineMask(rig.layer, kSquareA, false);
  AddPolylineMask(rig.layer, kSquareB, false);
  rig.records[kParamUseAllPaths].u.bd.value = 0;
  rig.records[kParamCompositeOnOriginal].u.bd.value = 1;
  sim::OwnedWorld input(PF_PixelFormat_ARGB32, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) input.SetRaw(x, y, 255, 0, 0, 200);
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 16, 16);
  ASSERT_EQ(rig.Run(out.def(), input.def(), nullptr), PF_Err_NONE);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(PixelOf<PF_Pixel>(out, x, y).blue, 200);
}

TEST_F(OwnMaskTest, RenderFailsWithoutPathSuitesEvenWithUseAllPathsOff) {
  rig.records[kParamUseAllPaths].u.bd.value = 0;
  rig.host.Withhold(kPFPathDataSuite);
  sim::OwnedWorld out(PF_PixelFormat_ARGB32, 8, 8);
  EXPECT_EQ(rig.Run(out.def(), nullptr, nullptr), sim::kSimCallFailed);
  EXPECT_EQ(rig.host.CallCount("fill"), 1);  // cleared before the fallback ran
}

}  // namespace
