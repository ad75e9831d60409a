// The effect API suites of the simulated host: pixel format, the effect layer's masks through
// the path suites, and the utility fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PFSuites.h"
#include "host/World.h"

namespace {

class PFSuitesTest : public ::testing::Test {
 protected:
  // Each test gets a 64 x 64 composition whose layer is the effect's layer. It also gets the
  // effect reference that every PF call here receives.
  void SetUp() override {
    sim::Comp* comp = host.project().AddComp("Comp", 64, 64, 24.0);
    layer = host.project().AddLayer(comp, "Effect layer");
    host.effect().layer = layer;
    ref = sim::EffectRefOf(&host.effect());
  }
  // After each test, no handle may be leaked or returned twice. Downsampling is set through a free
  // function rather than on this host, so it is reset here to keep later tests at full scale.
  void TearDown() override {
    EXPECT_TRUE(host.ledger().Problems().empty());
    sim::SetPathSuiteDownsample(PF_RationalScale{1, 1}, PF_RationalScale{1, 1});
  }
  template <class Suite>
  const Suite* Acquire(const char* name, A_long version) {
    const void* p = nullptr;
    EXPECT_EQ(host.BasicSuite()->AcquireSuite(name, version, &p), 0);
    // The suite is released at once while its table pointer is kept. This keeps the host's record
    // of open suites balanced.
    host.BasicSuite()->ReleaseSuite(name, version);
    return static_cast<const Suite*>(p);
  }

  sim::SimHost host;
  sim::Layer* layer = nullptr;
  PF_ProgPtr ref = nullptr;
};

TEST_F(PFSuitesTest, PixelFormatOfHostWorlds) {
  const auto* world = Acquire<PF_WorldSuite2>(kPFWorldSuite, kPFWorldSuiteVersion2);
  sim::OwnedWorld w16(PF_PixelFormat_ARGB64, 2, 2);
  PF_PixelFormat format = PF_PixelFormat_INVALID;
  EXPECT_EQ(world->PF_GetPixelFormat(w16.def(), &format), PF_Err_NONE);
  EXPECT_EQ(format, PF_PixelFormat_ARGB64);
  // A zeroed layer definition the host never made is rejected, and the output keeps its previous
  // value.
  PF_LayerDef stranger{};
  format = PF_PixelFormat_INVALID;
  EXPECT_NE(world->PF_GetPixelFormat(&stranger, &format), PF_Err_NONE);
  EXPECT_EQ(format, PF_PixelFormat_INVALID);
}

TEST_F(PFSuitesTest, MaskVerticesInPixelSpaceWithAbsoluteTangents) {
  sim::Outline a, b;
  // The first vertex of "a" is at (10, 20), with an in tangent of (-2, 0) and an out tangent of
  // (4, 6) relative to the vertex.
  a.vertices = {AEGP_MaskVertex{10, 20, -2, 0, 4, 6}, AEGP_MaskVertex{30, 20, 0, 0, 0, 0}};
  a.open = true;
  b.vertices = {AEGP_MaskVertex{50, 60, 0, 0, 0, 0}, AEGP_MaskVertex{70, 60, 0, 0, 0, 0}};
  layer->masks.push_back(std::make_unique<sim::Mask>());
  layer->masks.back()->outline.Add(0.0, a);
  layer->masks.back()->outline.Add(1.0, b);
  // From here on, x is scaled by 1/2 and y by 1/4, so vertex (10, 20) reads back as (5, 5).
  sim::SetPathSuiteDownsample(PF_RationalScale{1, 2}, PF_RationalScale{1, 4});

  const auto* query = Acquire<PF_PathQuerySuite1>(kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
  const auto* data = Acquire<PF_PathDataSuite1>(kPFPathDataSuite, kPFPathDataSuiteVersion1);
  A_long count = 0;
  ASSERT_EQ(query->PF_NumPaths(ref, &count), PF_Err_NONE);
  // One mask gives one path, so index 1 must fail.
  EXPECT_EQ(count, 1);
  PF_PathID id = 0;
  ASSERT_EQ(query->PF_PathInfo(ref, 0, &id), PF_Err_NONE);
  EXPECT_NE(id, 0);
  EXPECT_NE(query->PF_PathInfo(ref, 1, &id), PF_Err_NONE);

  PF_PathOutlinePtr path = nullptr;
  // The test checks out path id 1, with time 0 given as value 0, step 1 and scale 24.
  ASSERT_EQ(query->PF_CheckoutPath(ref, 1, 0, 1, 24, &path), PF_Err_NONE);  // time 0: outline a
  // A checked-out path counts as an outstanding handle until it is checked in.
  EXPECT_EQ(host.ledger().Outstanding(sim::HandleKind::PathCheckout), 1u);
  PF_Boolean open = 0;
  A_long segments = 0;
  EXPECT_EQ(data->PF_PathIsOpen(ref, path, &open), PF_Err_NONE);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(data->PF_PathNumSegments(ref, path, &segments), PF_Err_NONE);
  // An open outline of two vertices has one segment. The closed outline "b" below has two.
  EXPECT_EQ(segments, 1);
  PF_PathVertex v{};
  ASSERT_EQ(data->PF_PathVertexInfo(ref, path, 0, &v), PF_Err_NONE);
  EXPECT_DOUBLE_EQ(v.x, 5);
  EXPECT_DOUBLE_EQ(v.y, 5);
  EXPECT_DOUBLE_EQ(v.tan_in_x, 4);    // (10 - 2) / 2
  EXPECT_DOUBLE_EQ(v.tan_out_x, 7);   // (10 + 4) / 2
  EXPECT_DOUBLE_EQ(v.tan_out_y, 6.5); // (20 + 6) / 4
  // Index 2 is past the two vertices.
  EXPECT_NE(data->PF_PathVertexInfo(ref, path, 2, &v), PF_Err_NONE);
  EXPECT_EQ(query->PF_CheckinPath(ref, 1, false, path), PF_Err_NONE);

  ASSERT_EQ(query->PF_CheckoutPath(ref, 1, 24, 1, 24, &path), PF_Err_NONE);  // one second: outline b
  ASSERT_EQ(data->PF_PathVertexInfo(ref, path, 1, &v), PF_Err_NONE);
  // The second vertex of "b" has x = 70, which is halved to 35.
  EXPECT_DOUBLE_EQ(v.x, 35);
  EXPECT_EQ(data->PF_PathNumSegments(ref, path, &segments), PF_Err_NONE);
  EXPECT_EQ(segments, 2);  // closed
  EXPECT_EQ(query->PF_CheckinPath(ref, 1, false, path), PF_Err_NONE);
}

// The log keeps the time of every path check-out and the changed flag of every check-in.
TEST_F(PFSuitesTest, PathCheckoutTimesAndCheckinFlagsAreLogged) {
  layer->masks.push_back(std::make_unique<sim::Mask>());
  layer->masks.back()->outline.Add(0.0, sim::Outline{{AEGP_MaskVertex{1, 2, 0, 0, 0, 0}}, false});
  const auto* query = Acquire<PF_PathQuerySuite1>(kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
  PF_PathOutlinePtr path = nullptr;
  // Check-out times are logged exactly as passed, including a negative value.
  ASSERT_EQ(query->PF_CheckoutPath(ref, 1, 36, 2, 24, &path), PF_Err_NONE);
  EXPECT_EQ(query->PF_CheckinPath(ref, 1, true, path), PF_Err_NONE);
  ASSERT_EQ(query->PF_CheckoutPath(ref, 1, -5, 1, 600, &path), PF_Err_NONE);
  EXPECT_EQ(query->PF_CheckinPath(ref, 1, false, path), PF_Err_NONE);
  EXPECT_EQ(host.CallDetails("PF_CheckoutPath"), (std::vector<std::string>{"path 1 at 36/2/24", "path 1 at -5/1/600"}));
  EXPECT_EQ(host.CallDetails("PF_CheckinPath"), (std::vector<std::string>{"path 1 changed 1", "path 1 changed 0"}));
  // The Acquire helper ran once, so the log holds one AcquireSuite. ReleaseSuite does not appear
  // in the log.
  EXPECT_EQ(host.CallLog(), (std::vector<std::string>{"AcquireSuite", "PF_CheckoutPath", "PF_CheckinPath",
                                                      "PF_CheckoutPath", "PF_CheckinPath"}));
}

TEST_F(PFSuitesTest, FillWholeWorldOrARectangle) {
  sim::OwnedWorld w(PF_PixelFormat_ARGB64, 6, 4, sim::WorldLayout{0, true});
  const PF_Pixel white{255, 255, 255, 255};
  // The rectangle gives left 2, top 1, right 40, bottom 3 in a world 6 wide. Pixel (5, 2) is
  // filled, (1, 2) lies left of the rectangle, and (5, 3) is excluded by the bottom edge.
  const PF_Rect rect{2, 1, 40, 3};  // clipped to the world
  ASSERT_EQ(sim::HostFill(ref, &white, &rect, w.def()), PF_Err_NONE);
  double p[4];
  w.GetRaw(5, 2, p);
  // White's 255 becomes 32768, the full scale of 16-bit host pixels.
  EXPECT_EQ(p[0], 32768);
  w.GetRaw(1, 2, p);
  EXPECT_EQ(p[0], 0);
  w.GetRaw(5, 3, p);
  EXPECT_EQ(p[0], 0);
  // A null colour and a null rectangle clear the whole world to zero.
  ASSERT_EQ(sim::HostFill(ref, nullptr, nullptr, w.def()), PF_Err_NONE);
  w.GetRaw(5, 2, p);
  EXPECT_EQ(p[0], 0);
  EXPECT_NE(sim::HostFill(ref, nullptr, nullptr, nullptr), PF_Err_NONE);
  // The injected fault's code, 61, comes back unchanged from the fill.
  host.FailCall("fill", 1, 61);
  EXPECT_EQ(sim::HostFill(ref, nullptr, nullptr, w.def()), 61);
}

}  // namespace
