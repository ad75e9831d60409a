// Frames rendered on several threads at once through the loaded plug-in module give the
// same pixels and the same cache key as one thread: pre-render's two locked sections and
// the lock-free render share nothing between frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FrameDriver.h"
#include "FrameRender.h"
#include "PluginModule.h"
#include "Scene.h"
#include "SimHost.h"

namespace {

// A zigzag shape crossing a line shape eight times, moving under the composition's motion
// blur, and a collapsed instance of the composition so the second section has work too.
const char kScene[] = R"({
  "comps": [
    {"name": "Main", "width": 160, "height": 120, "fps": 24,
     "motionBlur": {"shutterAngle": 180, "shutterPhase": -90, "samples": 8},
     "layers": [
       {"name": "Plate", "kind": "solid", "color": [0.2, 0.3, 0.4], "motionBlur": true, "adjustment": true,
        "masks": [{"closed": true, "vertices": [[10, 10], [150, 10], [150, 110], [10, 110]]}]},
       {"name": "Zig", "kind": "shape",
        "transform": {"position": {"keys": [[0, [0, 0]], [1, [48, 0]]]}},
        "contents": [{"type": "path", "closed": false, "vertices": [
          [10, 40], [25, 80], [40, 40], [55, 80], [70, 40], [85, 80], [100, 40], [115, 80], [130, 40]]}]},
       {"name": "Line", "kind": "shape",
        "contents": [{"type": "path", "closed": false, "vertices": [[0, 60], [160, 60]]}]}
     ]},
    {"name": "Outer", "width": 320, "height": 240, "fps": 24,
     "layers": [{"name": "Shown", "kind": "precomp", "source": "Main", "collapse": true,
                 "transform": {"position": [30, 20]}}]}
  ],
  "effect": {"comp": "Main", "layer": "Plate",
             "params": {"paths": [{"layer": "Zig"}, {"layer": "Line"}], "useAllPaths": true,
                        "compositeOnOriginal": true, "growBounds": 4, "dotSize": 5, "dotColor": [255, 40, 0]}},
  "render": {"time": 0.5, "depth": 8}
})";

struct RenderedFrame {
  PF_Err err = PF_Err_NONE;
  std::vector<unsigned char> pixels;
  std::vector<unsigned char> cacheKey;
};

RenderedFrame RenderOnce(sim::FrameDriver& driver, PF_PixelFormat format) {
  sim::FrameWorlds worlds = sim::MakeFrameWorlds(driver.host(), format, 160, 120);
  sim::FrameContext frame;
  sim::UseFrameWorlds(worlds, &frame);
  RenderedFrame out;
  out.err = sim::RunSmartFrame(driver, &frame);
  sim::ReleaseLeftoverCheckouts(&frame);
  const sim::OwnedWorld& w = *worlds.output;
  for (int y = 0; y < w.height(); ++y) {
    const auto* row = static_cast<const unsigned char*>(w.PixelAddress(0, y));
    out.pixels.insert(out.pixels.end(), row, row + w.width() * BytesPerPixelOf(format));
  }
  out.cacheKey = frame.guidBytes;
  return out;
}

class PreRenderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim::LoadSceneText(kScene, ".", host, &scene, &error)) << error;
    ASSERT_EQ(driver.Start(), PF_Err_NONE);
    ASSERT_TRUE(sim::ApplySceneParams(host, scene, &error)) << error;
    driver.settings.time_scale = 2400;
    driver.settings.time_step = 100;
    driver.settings.current_time = 1200;  // 0.5 s
    driver.settings.width = 160;
    driver.settings.height = 120;
  }

  sim::SimHost host;
  sim::FrameDriver driver{host, sim::PluginModule::Load(sim::DefaultPluginPath()).entryPoints()};
  sim::Scene scene;
};

TEST_F(PreRenderThreads, ManyThreadsRenderWhatOneThreadRenders) {
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128}) {
    const RenderedFrame reference = RenderOnce(driver, format);
    ASSERT_EQ(reference.err, PF_Err_NONE);
    // The crossings moved during the shutter: eight samples of eight hits went into the key.
    ASSERT_GE(reference.cacheKey.size(), 12u);
    int32_t head[3];
    std::memcpy(head, reference.cacheKey.data(), sizeof head);
    EXPECT_EQ(head[0], 1);
    EXPECT_EQ(head[1], 64);
    EXPECT_EQ(head[2], 8);
    // Marks were drawn: some pixels differ from the plate's corner.
    const size_t px = BytesPerPixelOf(format);
    size_t marked = 0;
    for (size_t i = px; i < reference.pixels.size(); i += px)
      marked += std::memcmp(&reference.pixels[i], reference.pixels.data(), px) != 0;
    EXPECT_GT(marked, 0u);

    constexpr int kThreads = 6;
    constexpr int kFramesEach = 3;
    std::vector<std::vector<RenderedFrame>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int k = 0; k < kFramesEach; ++k) results[t].push_back(RenderOnce(driver, format));
      });
    }
    for (std::thread& t : threads) t.join();

    for (int t = 0; t < kThreads; ++t) {
      for (const RenderedFrame& r : results[t]) {
        EXPECT_EQ(r.err, PF_Err_NONE);
        EXPECT_TRUE(r.pixels == reference.pixels) << "thread " << t << " format " << format;
        EXPECT_TRUE(r.cacheKey == reference.cacheKey) << "thread " << t << " format " << format;
      }
    }
  }
  EXPECT_TRUE(host.ledger().Problems().empty());
  EXPECT_TRUE(host.OpenSuites().empty());
}

}  // namespace
