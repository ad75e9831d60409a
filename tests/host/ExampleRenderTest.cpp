#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "SceneRender.h"

namespace {

struct ExampleCase {
  const char* scene;
  const char* golden;
};

class ExampleRender : public ::testing::TestWithParam<ExampleCase> {};

// The README's examples render through the loaded plug-in exactly as vantrel-render does.
TEST_P(ExampleRender, MatchesItsGoldenImage) {
  const ExampleCase& c = GetParam();
  sim::SceneFrame frame;
  std::string error;
  ASSERT_TRUE(sim::RenderSceneFile(std::string(VANTREL_SOURCE_DIR) + "/examples/" + c.scene,
                                   sim::DefaultPluginPath(), &frame, nullptr, &error))
      << error;
  const golden::Comparison cmp =
      golden::CompareWithGolden(frame.image, std::string(VANTREL_SOURCE_DIR) + "/tests/golden/" + c.golden);
  EXPECT_TRUE(cmp.match) << c.scene << ": " << cmp.message;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRender,
                         ::testing::Values(ExampleCase{"own-masks.json", "own-masks.png"},
                                           ExampleCase{"motion-blur.json", "motion-blur.png"},
                                           ExampleCase{"instances.json", "instances.png"}));

}  // namespace
