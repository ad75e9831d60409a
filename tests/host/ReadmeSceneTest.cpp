// The scene-format example in README.md loads and marks what its text promises.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "SceneRender.h"

namespace {

// The first JSON block after the "## Scene files" heading.
std::string ReadmeSceneExample() {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const size_t section = readme.find("## Scene files");
  const size_t open = readme.find("```json\n", section);
  const size_t close = readme.find("```", open + 8);
  if (section == std::string::npos || open == std::string::npos || close == std::string::npos) return "";
  return readme.substr(open + 8, close - open - 8);
}

TEST(ReadmeScene, TheExampleMarksFourCrossingsAtEachShutterSample) {
  const std::string scene = ReadmeSceneExample();
  ASSERT_FALSE(scene.empty());
  const std::string path = ::testing::TempDir() + "readme-scene.json";
  std::ofstream(path) << scene;
  sim::SceneFrame frame;
  std::string error;
  ASSERT_TRUE(sim::RenderSceneFile(path, sim::DefaultPluginPath(), &frame, nullptr, &error)) << error;
  // The ellipse (centre (290, 135) at t = 0.5, radii 60 and 40) has its top and bottom inside
  // the triangle and its sides outside: each slanted side crosses it twice.
  EXPECT_EQ(frame.samples, 16);
  EXPECT_EQ(frame.crossings, 4 * frame.samples);
}

}  // namespace
