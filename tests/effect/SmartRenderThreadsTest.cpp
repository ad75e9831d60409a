// Several frames rendered at once on different threads give the same pixels as one alone.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MaskBuilders.h"
#include "effect/Vantrel.h"
#include "host/FrameRender.h"
#include "host/Image.h"

namespace {

// Renders one reference frame, then six at once on separate threads through the same host and
// driver. Each thread must return no error and the same float pixels as the reference.
TEST(SmartRenderThreadsTest, ConcurrentFramesMatchASingleFrame) {
  sim::SimHost host;
  sim::FrameDriver driver{host, sim::PluginEntryPoints{&PluginDataEntryFunction2, &EffectMain}};
  sim::Comp* comp = host.project().AddComp("Comp", 48, 48, 24.0);
  sim::Layer* layer = host.project().AddLayer(comp, "Effect layer");
  host.effect().layer = layer;
  // Squares of side 20 at 4 and 12 cross at (24, 12) and (12, 24).
  for (double offset : {4.0, 12.0}) sim::AddMask(layer, SquareOutline(offset, offset, 20));
  ASSERT_EQ(driver.Start(), PF_Err_NONE);
  sim::PrepareFrameHost(driver);

  // Each call builds its own input and output worlds, so threads share only the host and driver.
  // The input is filled with alpha 1, red 0, green 0.25, blue 0.5.
  auto renderOne = [&](sim::Image* result, PF_Err* err) {
    sim::OwnedWorld input(PF_PixelFormat_ARGB128, 48, 48);
    sim::OwnedWorld output(PF_PixelFormat_ARGB128, 48, 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) input.SetRaw(x, y, 1.0, 0.0, 0.25, 0.5);
    sim::FrameContext frame;
    frame.input = input.def();
    frame.output = output.def();
    *err = sim::RunSmartRender(driver, &frame, nullptr);
    *result = sim::ImageFromWorld(*output.def(), PF_PixelFormat_ARGB128);
  };

  sim::Image reference;
  PF_Err referenceErr = -1;
  renderOne(&reference, &referenceErr);
  ASSERT_EQ(referenceErr, PF_Err_NONE);
  // The masks cross at (24, 12): a red dot over the input copy.
  EXPECT_DOUBLE_EQ(sim::ImageChannel(reference, 24, 12, 1), 1.0);
  // At (40, 40), away from any dot, the copied input's blue of 0.5 shows through.
  EXPECT_DOUBLE_EQ(sim::ImageChannel(reference, 40, 40, 3), 0.5);

  constexpr int kThreads = 6;
  std::vector<sim::Image> results(kThreads);
  // Starting at -1 makes a thread that never stored its result fail the check.
  std::vector<PF_Err> errs(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(renderOne, &results[t], &errs[t]);
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(errs[t], PF_Err_NONE);
    EXPECT_EQ(results[t].pixels, reference.pixels) << "thread " << t;
  }
  // Concurrent frames must leave no ledger problems and no open suites.
  EXPECT_TRUE(host.ledger().Problems().empty());
  EXPECT_TRUE(host.OpenSuites().empty());
}

}  // namespace
