// The simulated host's composition, item and project suites over its project model.
#include <gtest/gtest.h>

#include <vector>

#include "SimHost.h"
#include "SuiteAccess.h"

namespace {

// Each test starts with two compositions and one footage item, added in the order the project walk
// must return them, plus the three suites fetched from the simulated host.
class CompSuitesTest : public ::testing::Test {
 protected:
  CompSuitesTest() {
    comp = host.project().AddComp("Main", 100, 80, 25.0);
    footage = host.project().AddFootage("Plate", nullptr);
    other = host.project().AddComp("Other", 10, 10, 24.0);
    compSuite = Acquire<AEGP_CompSuite15>(host, kAEGPCompSuite, kAEGPCompSuiteVersion15);
    itemSuite = Acquire<AEGP_ItemSuite14>(host, kAEGPItemSuite, kAEGPItemSuiteVersion14);
    projSuite = Acquire<AEGP_ProjSuite9>(host, kAEGPProjSuite, kAEGPProjSuiteVersion9);
  }

  // A failed lookup marks the test as failed without stopping it, so the caller still gets the
  // pointer, null in that case.
  AEGP_ProjectH Project() {
    AEGP_ProjectH project = nullptr;
    EXPECT_EQ(projSuite->AEGP_GetProjectByIndex(0, &project), 0);
    return project;
  }

  sim::SimHost host;
  sim::Comp* comp = nullptr;
  sim::Item* footage = nullptr;
  sim::Comp* other = nullptr;
  const AEGP_CompSuite15* compSuite = nullptr;
  const AEGP_ItemSuite14* itemSuite = nullptr;
  const AEGP_ProjSuite9* projSuite = nullptr;
};

TEST_F(CompSuitesTest, WalksItemsInProjectOrder) {
  const AEGP_ProjectH project = Project();
  ASSERT_NE(project, nullptr);
  std::vector<AEGP_ItemID> ids;
  std::vector<AEGP_ItemType> types;
  AEGP_ItemH item = nullptr;
  ASSERT_EQ(itemSuite->AEGP_GetFirstProjItem(project, &item), 0);
  // The walk ends when AEGP_GetNextProjItem writes null through the same item pointer it was
  // given.
  while (item) {
    AEGP_ItemID id = 0;
    AEGP_ItemType type = 0;
    ASSERT_EQ(itemSuite->AEGP_GetItemID(item, &id), 0);
    ASSERT_EQ(itemSuite->AEGP_GetItemType(item, &type), 0);
    ids.push_back(id);
    types.push_back(type);
    ASSERT_EQ(itemSuite->AEGP_GetNextProjItem(project, item, &item), 0);
  }
  // Compositions are compared by their itemId field and plain items by id.
  EXPECT_EQ(ids, (std::vector<AEGP_ItemID>{comp->itemId, footage->id, other->itemId}));
  EXPECT_EQ(types, (std::vector<AEGP_ItemType>{AEGP_ItemType_COMP, AEGP_ItemType_FOOTAGE, AEGP_ItemType_COMP}));

  AEGP_ProjectH second = nullptr;
  // There is only one project, so index 1 fails and the output stays null.
  EXPECT_NE(projSuite->AEGP_GetProjectByIndex(1, &second), 0);
  EXPECT_EQ(second, nullptr);
}

TEST_F(CompSuitesTest, CompositionsAndTheirItems) {
  // The simulated host takes the sim::Comp pointer itself as the comp handle, so the round trip
  // through its item must give back exactly this pointer.
  const AEGP_CompH h = reinterpret_cast<AEGP_CompH>(comp);
  AEGP_ItemH item = nullptr;
  ASSERT_EQ(compSuite->AEGP_GetItemFromComp(h, &item), 0);
  AEGP_CompH back = nullptr;
  ASSERT_EQ(compSuite->AEGP_GetCompFromItem(item, &back), 0);
  EXPECT_EQ(back, h);

  AEGP_CompH none = nullptr;
  // Footage is not a composition, so the lookup fails and leaves the output null.
  EXPECT_NE(compSuite->AEGP_GetCompFromItem(reinterpret_cast<AEGP_ItemH>(footage), &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(CompSuitesTest, MotionBlurSettings) {
  comp->flags = AEGP_CompFlag_ENABLE_MOTION_BLUR;
  comp->shutterAngle = A_Ratio{90, 360};
  // The negative numerator must come back with its sign.
  comp->shutterPhase = A_Ratio{-45, 360};
  comp->suggestedSamples = 7;
  const AEGP_CompH h = reinterpret_cast<AEGP_CompH>(comp);
  AEGP_CompFlags flags = 0;
  A_Ratio angle{}, phase{};
  A_long samples = 0;
  double fps = 0.0;
  ASSERT_EQ(compSuite->AEGP_GetCompFlags(h, &flags), 0);
  ASSERT_EQ(compSuite->AEGP_GetCompShutterAnglePhase(h, &angle, &phase), 0);
  ASSERT_EQ(compSuite->AEGP_GetCompSuggestedMotionBlurSamples(h, &samples), 0);
  ASSERT_EQ(compSuite->AEGP_GetCompFramerate(h, &fps), 0);
  EXPECT_EQ(flags, AEGP_CompFlag_ENABLE_MOTION_BLUR);
  EXPECT_EQ(angle.num, 90);
  EXPECT_EQ(angle.den, 360u);
  EXPECT_EQ(phase.num, -45);
  EXPECT_EQ(samples, 7);
  EXPECT_EQ(fps, 25.0);
}

TEST_F(CompSuitesTest, NamedFaultsAndBadHandles) {
  // FailCall makes the named callback return 42 here instead of doing its work.
  host.FailCall("AEGP_GetCompFramerate", 0, 42);
  double fps = 0.0;
  EXPECT_EQ(compSuite->AEGP_GetCompFramerate(reinterpret_cast<AEGP_CompH>(comp), &fps), 42);
  AEGP_CompFlags flags = 0;
  // A null comp handle is refused with an error.
  EXPECT_NE(compSuite->AEGP_GetCompFlags(nullptr, &flags), 0);
  AEGP_ItemH item = nullptr;
  int foreign = 0;
  // A pointer to an int is not a project the host knows, so the walk is refused.
  EXPECT_NE(itemSuite->AEGP_GetFirstProjItem(reinterpret_cast<AEGP_ProjectH>(&foreign), &item), 0);
  // Only the one framerate call was made, and it is counted even though it returned the injected
  // error.
  EXPECT_EQ(host.CallCount("AEGP_GetCompFramerate"), 1);
}

}  // namespace
