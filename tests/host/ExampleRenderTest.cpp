#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "GoldenImage.h"
#include "SceneRender.h"

namespace {

struct ExampleCase {
  const char* scene;
  const char* golden;
};

// Printed into the CTest name; the default would print the pointers' bytes.
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.scene; }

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

// Cases are named after their scene ("own-masks" -> own_masks), so CTest names stay the same
// from build to build.
std::string SceneCaseName(const ::testing::TestParamInfo<ExampleCase>& info) {
  std::string name = info.param.scene;
  name = name.substr(0, name.rfind('.'));
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRender,
                         ::testing::Values(ExampleCase{"own-masks.json", "own-masks.png"},
                                           ExampleCase{"motion-blur.json", "motion-blur.png"},
                                           ExampleCase{"instances.json", "instances.png"},
                                           ExampleCase{"operators.json", "operators.png"},
                                           ExampleCase{"reshape.json", "reshape.png"},
                                           ExampleCase{"merge.json", "merge.png"},
                                           ExampleCase{"offset.json", "offset.png"}),
                         SceneCaseName);

}  // namespace
