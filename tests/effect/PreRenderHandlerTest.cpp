// SmartPreRender as the host drives it: check-outs, the gate, the controls, the two locked
// sections and their failures, the output bounds, the block and the cache key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <vector>

#include "PreRenderRig.h"
#include "effect/PreRenderBlock.h"

namespace {

using prerender_test::PreRenderRig;

// Builds the 12-byte head that the handler mixes into the cache key first: three native-order
// int32 values, in the order anyLayer, hitCount, sampleCount. HeadBytes(1, 4, 1) is the head for
// four hits in one sample on a frame with a layer.
std::vector<uint8_t> HeadBytes(int32_t anyLayer, int32_t hitCount, int32_t sampleCount) {
  const int32_t head[3] = {anyLayer, hitCount, sampleCount};
  const auto* p = reinterpret_cast<const uint8_t*>(head);
  return std::vector<uint8_t>(p, p + sizeof(head));
}

// Copies the (x, y) of the first count hits and sorts them by x, then y. Tests can then compare
// crossings without depending on the order the handler stores them within a sample.
std::vector<std::pair<double, double>> SortedPositions(const Hit* hits, int count) {
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < count; ++i) out.emplace_back(hits[i].x, hits[i].y);
  std::sort(out.begin(), out.end());
  return out;
}

// The four expected crossings, already in the order SortedPositions produces, so they compare
// directly with its result.
const std::vector<std::pair<double, double>> kCrossings = {{90, 90}, {90, 110}, {110, 90}, {110, 110}};

// try_lock succeeds only if nothing holds S_aegp_mutex. The lock is dropped again at once, so this
// check leaves the mutex as it found it.
bool MutexIsFree() {
  if (!S_aegp_mutex.try_lock()) return false;
  S_aegp_mutex.unlock();
  return true;
}

// Expected bounds when no grow margin applies: the full 200 x 200 input area from the origin. Only
// the horizontal edges of result_rect are checked.
void ExpectBoundsWithoutMargin(const PreRenderRig& rig) {
  const PF_LRect& max = rig.output.max_result_rect;
  EXPECT_EQ(max.left, 0);
  EXPECT_EQ(max.top, 0);
  EXPECT_EQ(max.right, 200);
  EXPECT_EQ(max.bottom, 200);
  const PF_LRect& result = rig.output.result_rect;
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(result.right, 200);
}

TEST(SmartPreRender, FindsTheCrossingsAndHandsThemOver) {
  PreRenderRig rig;
  // The input's left and top (-10, -20) should come back as the block's origin offset.
  rig.inputResultRect = PF_LRect{-10, -20, 190, 180};
  ASSERT_EQ(rig.Run(), PF_Err_NONE);

  const PreRenderHits* block = rig.Block();
  ASSERT_NE(block, nullptr);
  // The host frees the block through this deleter, so it must be set whenever a block is handed
  // over.
  EXPECT_EQ(rig.output.delete_pre_render_data_func, &DeletePreRenderHits);
  EXPECT_EQ(block->hitCount, 4);
  EXPECT_EQ(block->sampleCount, 1);
  EXPECT_EQ(block->hitsPerSample[0], 4);
  EXPECT_EQ(block->anyLayer, 1);
  EXPECT_EQ(block->originOffset.x, -10);
  EXPECT_EQ(block->originOffset.y, -20);
  EXPECT_EQ(block->probeValid, 0);  // the effect layer is a plain layer
  EXPECT_EQ(SortedPositions(PreRenderHitArray(block), block->hitCount), kCrossings);

  // Cache key: the 12-byte head, then the hits exactly as stored.
  ASSERT_EQ(rig.mixes.size(), 2u);
  // The key is built in two chunks: the head, then the hit array byte for byte, with the same size
  // and contents as the stored hits.
  EXPECT_EQ(rig.mixes[0], HeadBytes(1, 4, 1));
  ASSERT_EQ(rig.mixes[1].size(), 4 * sizeof(Hit));
  EXPECT_EQ(std::memcmp(rig.mixes[1].data(), PreRenderHitArray(block), rig.mixes[1].size()), 0);

  // After a successful run the lock is released, every suite opened has been closed, and the
  // host's ledger has nothing to report.
  EXPECT_TRUE(MutexIsFree());
  EXPECT_TRUE(rig.host.OpenSuites().empty());
  EXPECT_TRUE(rig.host.ledger().Problems().empty());
}

TEST(SmartPreRender, ChecksOutTheInputAndTheFiveInstanceLayers) {
  PreRenderRig rig;
  rig.input.output_request.rect = PF_LRect{5, 6, 70, 80};
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  // One checkout for the input (index 0), then one for each of the instance layers 31 to 35, in
  // that order.
  ASSERT_EQ(rig.layerCheckouts.size(), 6u);

  const auto& in = rig.layerCheckouts[0];
  EXPECT_EQ(in.index, 0);
  EXPECT_EQ(in.id, 0);
  // The input is requested exactly as the host asked for the output.
  EXPECT_EQ(std::memcmp(&in.request, &rig.input.output_request, sizeof(PF_RenderRequest)), 0);
  for (int i = 0; i < 5; ++i) {
    const auto& c = rig.layerCheckouts[1 + i];
    EXPECT_EQ(c.index, 31 + i);
    EXPECT_EQ(c.id, 31 + i);
    // The instance layers are requested over a fixed ±30000 rectangle with zero-alpha RGB kept.
    // Field and channel mask are copied from the output request.
    EXPECT_EQ(c.request.rect.left, -30000);
    EXPECT_EQ(c.request.rect.top, -30000);
    EXPECT_EQ(c.request.rect.right, 30000);
    EXPECT_EQ(c.request.rect.bottom, 30000);
    EXPECT_TRUE(c.request.preserve_rgb_of_zero_alpha);
    EXPECT_EQ(c.request.field, rig.input.output_request.field);
    EXPECT_EQ(c.request.channel_mask, rig.input.output_request.channel_mask);
  }
  // Every checkout, the input included, uses the same time, time step and time scale.
  for (const auto& c : rig.layerCheckouts) {
    EXPECT_EQ(c.time, 1000);
    EXPECT_EQ(c.step, 100);
    EXPECT_EQ(c.scale, 2400u);
  }
}

TEST(SmartPreRender, ReadsEachControlOnceAndChecksItInAtOnce) {
  PreRenderRig rig;
  // Control 9 fails to check out, but the run still succeeds and the order of reads is unchanged.
  rig.failingParams = {9};
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  const std::vector<int> order = {4, 5, 9, 10, 14, 15, 19, 20, 24, 25, 27, 28, 44};
  EXPECT_EQ(rig.paramCheckouts, order);
  std::vector<int> checkedIn = order;
  // A control whose checkout failed is not checked in, so only 9 drops out of the expected
  // check-ins.
  checkedIn.erase(std::find(checkedIn.begin(), checkedIn.end(), 9));
  EXPECT_EQ(rig.paramCheckins, checkedIn);
}

TEST(SmartPreRender, UnreadableUseAllPathsCountsAsOff) {
  // Off with every popup at "None": the layer is named, but no path is picked.
  PreRenderRig rig;
  // A failed read of this checkbox must behave as if it were off, not as if it were on.
  rig.failingParams = {kParamUseAllPaths};
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  ASSERT_NE(rig.Block(), nullptr);
  EXPECT_EQ(rig.Block()->anyLayer, 1);
  EXPECT_EQ(rig.Block()->hitCount, 0);
}

TEST(SmartPreRender, PopupsPickPaths) {
  // Path 1 and Path 2 of the first group cross four times; an unreadable popup is "None",
  // and one rectangle alone has no self-crossing.
  for (const bool pathBReadable : {true, false}) {
    PreRenderRig rig;
    rig.SetCheckbox(kParamUseAllPaths, 0);
    rig.SetPopup(PathAParam(0), 2);
    rig.SetPopup(PathBParam(0), 3);
    // With path B unreadable only one path is picked. A single rectangle has no self-crossing, so
    // no hits are found.
    if (!pathBReadable) rig.failingParams = {PathBParam(0)};
    ASSERT_EQ(rig.Run(), PF_Err_NONE);
    EXPECT_EQ(rig.Block()->hitCount, pathBReadable ? 4 : 0);
  }
}

TEST(SmartPreRender, GateSkipsControlsLockAndHits) {
  for (int variant = 0; variant < 2; ++variant) {
    PreRenderRig rig;
    // Variant 0: the AEGP side is not registered. Variant 1: the host is Premiere. Both must take
    // the gated path.
    if (variant == 0) S_aegp_registered = false;
    else rig.in.appl_id = kPremiereApplId;

    // The test holds the mutex: a handler that took it would not finish.
    S_aegp_mutex.lock();
    // The handler runs on its own thread. The mutex is unlocked before get(), so a handler that
    // wrongly waits on it can still finish instead of hanging the test.
    auto done = std::async(std::launch::async, [&] { return rig.Run(); });
    const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    S_aegp_mutex.unlock();
    EXPECT_EQ(done.get(), PF_Err_NONE);
    EXPECT_TRUE(finished) << "variant " << variant << " waited for the mutex";

    // Only the grow-bounds control is read, and no AEGP call is made at all.
    EXPECT_EQ(rig.paramCheckouts, std::vector<int>{kParamGrowBounds}) << variant;
    EXPECT_EQ(rig.AegpCalls(), 0) << variant;
    const PreRenderHits* block = rig.Block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->hitCount, 0);
    EXPECT_EQ(block->sampleCount, 1);
    EXPECT_EQ(block->hitsPerSample[0], 0);
    EXPECT_EQ(block->anyLayer, 0);
    // With zero hits the key gets only the head, with anyLayer 0, and no hit chunk.
    ASSERT_EQ(rig.mixes.size(), 1u);
    EXPECT_EQ(rig.mixes[0], HeadBytes(0, 0, 1));
  }
}

// Installed as the prior deleter to catch a handler that calls it or reports it for a block that
// was never created.
void NeverCalled(void*) { ADD_FAILURE() << "deleter of a block that was never made"; }

TEST(SmartPreRender, FailedCheckOutStillSetsBoundsAndKey) {
  const struct {
    A_long failingId;
    size_t checkouts;
  } cases[] = {{0, 1}, {31, 2}, {33, 4}, {35, 6}};
  for (const auto& c : cases) {
    PreRenderRig rig;
    rig.failingCheckoutIds[c.failingId] = 77;
    // A non-null value is planted to prove that the handler clears pre_render_data on failure.
    rig.output.pre_render_data = &rig;  // must come back null
    rig.output.delete_pre_render_data_func = &NeverCalled;
    // The host's error code (77) is passed back unchanged. The controls and AEGP calls are
    // skipped, but bounds and the key head are still written.
    EXPECT_EQ(rig.Run(), 77) << c.failingId;
    EXPECT_EQ(rig.layerCheckouts.size(), c.checkouts) << c.failingId;
    EXPECT_EQ(rig.output.pre_render_data, nullptr);
    EXPECT_EQ(rig.output.delete_pre_render_data_func, &NeverCalled);
    EXPECT_EQ(rig.paramCheckouts, std::vector<int>{kParamGrowBounds});
    EXPECT_EQ(rig.AegpCalls(), 0);
    ExpectBoundsWithoutMargin(rig);
    ASSERT_EQ(rig.mixes.size(), 1u);
    EXPECT_EQ(rig.mixes[0], HeadBytes(0, 0, 1));
  }
}

// Margin = grow value × the mean of the two downsample factors, rounded half up. For example 10 ×
// (1 + 0.5) / 2 = 7.5, which becomes 8; 0.4 gives 0 and 0.5 gives 1. Negative and NaN values give
// 0, and 1e12 stops at 4000. A factor with a zero numerator or denominator counts as 1, so the
// last case is 10.
TEST(SmartPreRender, GrowBoundsMargin) {
  const struct {
    double value;
    PF_RationalScale dsx, dsy;
    A_long margin;
  } cases[] = {
      {10.0, {1, 2}, {1, 2}, 5},
      {0.4, {1, 1}, {1, 1}, 0},
      {0.5, {1, 1}, {1, 1}, 1},
      {10.0, {1, 1}, {1, 2}, 8},  // 10 x 0.75 + 0.5 = 8
      {-3.0, {1, 1}, {1, 1}, 0},
      {std::numeric_limits<double>::quiet_NaN(), {1, 1}, {1, 1}, 0},
      {1e12, {1, 1}, {1, 1}, 4000},  // the control's own range
      {10.0, {1, 0}, {0, 1}, 10},    // unusable factors count as full size
  };
  // A flag the host already set (0x40). A non-zero margin replaces the flags with
  // RETURNS_EXTRA_PIXELS; with no margin they stay as the host left them.
  const PF_RenderOutputFlags hostFlags = 0x40;
  for (const auto& c : cases) {
    PreRenderRig rig;
    rig.SetFloat(kParamGrowBounds, c.value);
    rig.in.downsample_x = c.dsx;
    rig.in.downsample_y = c.dsy;
    // A request far larger than the image, so result_rect clips to exactly the grown
    // max_result_rect.
    rig.input.output_request.rect = PF_LRect{-50000, -50000, 50000, 50000};
    rig.output.flags = hostFlags;
    ASSERT_EQ(rig.Run(), PF_Err_NONE);
    const A_long g = c.margin;
    const PF_LRect& max = rig.output.max_result_rect;
    EXPECT_EQ(max.left, -g) << c.value;
    EXPECT_EQ(max.top, -g) << c.value;
    EXPECT_EQ(max.right, 200 + g) << c.value;
    EXPECT_EQ(max.bottom, 200 + g) << c.value;
    EXPECT_EQ(std::memcmp(&rig.output.result_rect, &max, sizeof(PF_LRect)), 0) << c.value;
    EXPECT_EQ(rig.output.flags, g != 0 ? PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS : hostFlags) << c.value;
  }
}

TEST(SmartPreRender, UnreadableGrowBoundsIsNoMargin) {
  PreRenderRig rig;
  rig.SetFloat(kParamGrowBounds, 25.0);
  // A failed read gives no margin, even though the stored value is 25.
  rig.failingParams = {kParamGrowBounds};
  EXPECT_EQ(rig.Run(), PF_Err_NONE);
  ExpectBoundsWithoutMargin(rig);
}

TEST(SmartPreRender, RequestIsClippedNotRepaired) {
  PreRenderRig rig;
  rig.SetFloat(kParamGrowBounds, 10.0);
  // The max rect is -10..210 with margin 10. Clipping gives left 500, top -10, right 210 and
  // bottom 20; left stays beyond right, because nothing is swapped or emptied.
  rig.input.output_request.rect = PF_LRect{500, -400, 600, 20};
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  const PF_LRect& r = rig.output.result_rect;
  EXPECT_EQ(r.left, 500);
  EXPECT_EQ(r.top, -10);
  EXPECT_EQ(r.right, 210);
  EXPECT_EQ(r.bottom, 20);
  // The offset is taken against the clipped output rectangle.
  EXPECT_EQ(rig.Block()->originOffset.x, -500);
  // Offset is the negated clipped left and top: -500 and +10.
  EXPECT_EQ(rig.Block()->originOffset.y, 10);
}

TEST(SmartPreRender, MovingCrossingsStoreEveryShutterSample) {
  PreRenderRig rig;
  rig.EnableMotionBlur();
  // One pixel per frame to the right.
  rig.pathsLayer->transform.position.Add(0.0, sim::Vec2d{0, 0});
  // 24 px over one second of 2400 ticks is 0.01 px a tick. At 1000 ticks the layer has moved 10
  // px.
  rig.pathsLayer->transform.position.Add(1.0, sim::Vec2d{24, 0});
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  const PreRenderHits* block = rig.Block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->sampleCount, 16);
  EXPECT_EQ(block->hitCount, 64);
  // Hits are stored sample by sample, four per sample. hits[0..3] is sample 0 and hits[60..63] is
  // sample 15.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block->hitsPerSample[i], 4) << i;
  // Sample 0 lies at 975 ticks, sample 15 at 1025: the layer has moved half a pixel.
  const Hit* hits = PreRenderHitArray(block);
  const double x0 = std::min({hits[0].x, hits[1].x, hits[2].x, hits[3].x});
  const double x15 = std::min({hits[60].x, hits[61].x, hits[62].x, hits[63].x});
  EXPECT_NEAR(x0, 90 + 975.0 / 100.0, 1e-9);
  EXPECT_NEAR(x15, 90 + 1025.0 / 100.0, 1e-9);
  EXPECT_EQ(rig.mixes[0], HeadBytes(1, 64, 16));
  EXPECT_EQ(rig.mixes[1].size(), 64 * sizeof(Hit));
}

TEST(SmartPreRender, ShutterSpansTheTimeStepOrElseOneCompositionFrame) {
  // The composition's frame is 100 ticks (2400 at 24 fps); the layer moves 0.01 px a tick.
  // The half-open shutter starts a quarter span early: 950 with a step of 200, 975 without one.
  const struct {
    A_long timeStep;
    double firstX, lastX;
  } cases[] = {{200, 90 + 9.50, 90 + 10.50}, {0, 90 + 9.75, 90 + 10.25}, {-100, 90 + 9.75, 90 + 10.25}};
  for (const auto& c : cases) {
    PreRenderRig rig;
    rig.EnableMotionBlur();
    rig.in.time_step = c.timeStep;
    rig.pathsLayer->transform.position.Add(0.0, sim::Vec2d{0, 0});
    rig.pathsLayer->transform.position.Add(1.0, sim::Vec2d{24, 0});
    ASSERT_EQ(rig.Run(), PF_Err_NONE);
    const PreRenderHits* block = rig.Block();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->sampleCount, 16) << c.timeStep;
    ASSERT_EQ(block->hitCount, 64) << c.timeStep;
    const Hit* hits = PreRenderHitArray(block);
    // The smallest x of the first and of the last sample, taken after sorting so storage order
    // inside a sample does not matter.
    EXPECT_NEAR(SortedPositions(hits, 4)[0].first, c.firstX, 1e-9) << c.timeStep;
    EXPECT_NEAR(SortedPositions(hits + 60, 4)[0].first, c.lastX, 1e-9) << c.timeStep;
  }
}

TEST(SmartPreRender, StillCrossingsUnderMotionBlurAreOnePass) {
  PreRenderRig rig;
  rig.EnableMotionBlur();
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  // When the paths do not move, the samples are merged into one pass with four hits.
  EXPECT_EQ(rig.Block()->sampleCount, 1);
  EXPECT_EQ(rig.Block()->hitCount, 4);
  // Three computations: each reads the five layer parameters once.
  EXPECT_EQ(rig.host.CallCount("AEGP_GetNewEffectForEffect"), 3);
}

TEST(SmartPreRender, FailedHitComputationLeavesAFrameWithoutLayers) {
  PreRenderRig rig;
  rig.effectLayer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
  // Without the stream suite the hit computation fails, yet the run still succeeds with an empty
  // frame marked as having no layer.
  rig.host.Withhold(kAEGPStreamSuite);
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  const PreRenderHits* block = rig.Block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->hitCount, 0);
  EXPECT_EQ(block->sampleCount, 1);
  EXPECT_EQ(block->anyLayer, 0);
  // After the failure the gathering section never starts.
  EXPECT_EQ(rig.host.CallCount("AEGP_GetItemFromComp"), 0);  // second section skipped
  EXPECT_EQ(rig.mixes[0], HeadBytes(0, 0, 1));
  EXPECT_TRUE(MutexIsFree());
  EXPECT_TRUE(rig.host.OpenSuites().empty());
  EXPECT_TRUE(rig.host.ledger().Problems().empty());
}

TEST(SmartPreRender, FailedProbeMeansNoBlurAndFailedGatheringNoCandidates) {
  // Without the comp suite the blur probe throws (one pass at the current time) and so does
  // the search for collapsed instances; the crossings themselves need no comp suite.
  PreRenderRig rig;
  rig.EnableMotionBlur();
  rig.effectLayer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
  AddRectMask(rig.effectLayer, 0, 0, 100, 50);
  rig.pathsLayer->transform.position.Add(0.0, sim::Vec2d{0, 0});
  rig.pathsLayer->transform.position.Add(1.0, sim::Vec2d{24, 0});
  // The comp suite is missing: blur is off and there are no candidates, but the crossings are
  // still computed.
  rig.host.Withhold(kAEGPCompSuite);
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  const PreRenderHits* block = rig.Block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->sampleCount, 1);
  EXPECT_EQ(block->anyLayer, 1);
  // The crossings at 1000 ticks, ten pixels along: not a shutter time.
  ASSERT_EQ(block->hitCount, 4);
  // The crossings are taken at 1000 ticks: 90 + 10 = 100.
  EXPECT_DOUBLE_EQ(SortedPositions(PreRenderHitArray(block), 4)[0].first, 100.0);
  EXPECT_EQ(block->probeValid, 0);
  EXPECT_EQ(block->candidateCount, 0);
  EXPECT_TRUE(MutexIsFree());
  EXPECT_TRUE(rig.host.OpenSuites().empty());
}

TEST(SmartPreRender, FailedGatheringKeepsTheHits) {
  PreRenderRig rig;
  rig.effectLayer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
  // Without the item suite only the gathering fails. The hits and anyLayer from the first section
  // are kept.
  rig.host.Withhold(kAEGPItemSuite);
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  EXPECT_EQ(rig.Block()->hitCount, 4);
  EXPECT_EQ(rig.Block()->anyLayer, 1);
  EXPECT_EQ(rig.Block()->probeValid, 0);
  EXPECT_EQ(rig.Block()->candidateCount, 0);
  EXPECT_TRUE(MutexIsFree());
  EXPECT_TRUE(rig.host.OpenSuites().empty());
}

TEST(SmartPreRender, CollapsedInstanceGivesACandidate) {
  PreRenderRig rig;
  rig.effectLayer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
  AddRectMask(rig.effectLayer, 0, 0, 100, 50);
  sim::Comp* outer = rig.host.project().AddComp("Outer", 400, 400, 24.0);
  sim::Layer* instance = rig.host.project().AddLayer(outer, "instance");
  instance->sourceItemId = rig.comp->itemId;
  instance->flags |= AEGP_LayerFlag_COLLAPSE;
  // The collapsed instance sits 40 px along in the outer composition. That translation comes back
  // as the single candidate's tx, together with a valid set of 8 probes.
  instance->transform.position.Set(sim::Vec2d{40, 0});
  ASSERT_EQ(rig.Run(), PF_Err_NONE);
  const PreRenderHits* block = rig.Block();
  EXPECT_EQ(block->probeValid, 1);
  EXPECT_EQ(block->probeCount, 8);
  ASSERT_EQ(block->candidateCount, 1);
  EXPECT_DOUBLE_EQ(block->candidates[0].tx, 40.0);
  // Probes and candidates stay out of the cache key.
  ASSERT_EQ(rig.mixes.size(), 2u);
  // The second key chunk covers the hits only, so probes and candidates can change without
  // changing the key.
  EXPECT_EQ(rig.mixes[1].size(), block->hitCount * sizeof(Hit));
  EXPECT_TRUE(MutexIsFree());
}

TEST(SmartPreRender, MissingCallbacksAreRefused) {
  PreRenderRig rig;
  // With no checkout callback the handler refuses the call with PF_Err_BAD_CALLBACK_PARAM and
  // hands over no block.
  rig.cb.checkout_layer = nullptr;
  EXPECT_EQ(rig.Run(), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(rig.output.pre_render_data, nullptr);
}

}  // namespace
