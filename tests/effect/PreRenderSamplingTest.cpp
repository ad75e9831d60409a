// Shutter sample times and the choice between one pass and every sample, with a scripted
// hit computation standing in for the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "effect/MotionSamples.h"

namespace {

MotionBlurInfo Blur(int samples) {
  MotionBlurInfo blur;
  blur.enabled = true;
  blur.samples = samples;
  blur.frameTicks = 100;
  return blur;
}

// Records the times asked for; hits come from a function of the time.
struct ScriptedHits {
  explicit ScriptedHits(std::function<std::vector<Hit>(A_long)> f) : hitsAt(std::move(f)) {}

  std::function<std::vector<Hit>(A_long)> hitsAt;
  bool anyLayer = true;
  std::vector<A_long> calls;

  HitsAtTime Fn() {
    return [this](A_long t, std::vector<Hit>* hits, bool* any) {
      calls.push_back(t);
      const std::vector<Hit> h = hitsAt(t);
      hits->insert(hits->end(), h.begin(), h.end());
      *any = anyLayer;
    };
  }
};

std::vector<Hit> HitAtX(double x) { return {Hit{x, 5.0, 0.25, 1.5}}; }

const std::vector<A_long> kSpecTimes = {975,  978,  982,  985,  988,  992,  995,  998,
                                        1002, 1005, 1008, 1012, 1015, 1018, 1022, 1025};

TEST(ShutterSampleTime, HalfOpenShutterCentredOnTheFrame) {
  // Angle 180, phase -90, a span of 100 ticks, 16 samples around time 1000.
  const MotionBlurInfo blur = Blur(16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ShutterSampleTime(1000, 100, blur, i, 15), kSpecTimes[i]) << "sample " << i;
}

TEST(ShutterSampleTime, NoPositiveTimeStepUsesTheCompositionFrame) {
  MotionBlurInfo blur = Blur(16);
  blur.frameTicks = 100;
  for (A_long step : {0, -100}) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ShutterSampleTime(1000, step, blur, i, 15), kSpecTimes[i]);
  }
  // A time step, when there is one, wins over the frame length.
  EXPECT_EQ(ShutterSampleTime(1000, 200, blur, 0, 15), 950);
}

TEST(ShutterSampleTime, SaturatesInsteadOfOverflowing) {
  MotionBlurInfo blur = Blur(16);
  blur.shutterAngle = 1e12;
  EXPECT_EQ(ShutterSampleTime(2000000000, 2000000000, blur, 15, 15), INT32_MAX);
}

TEST(SampleHitsOverShutter, WithoutBlurOnePassAtTheCurrentTime) {
  ScriptedHits script([](A_long t) { return HitAtX(t); });
  script.anyLayer = true;
  SampledHits out;
  SampleHitsOverShutter(MotionBlurInfo{}, 1000, 100, script.Fn(), &out);
  EXPECT_EQ(script.calls, std::vector<A_long>{1000});
  EXPECT_EQ(out.sampleCount, 1);
  EXPECT_TRUE(out.anyLayer);
  ASSERT_EQ(out.hits.size(), 1u);
  EXPECT_EQ(out.hits[0].x, 1000.0);
  EXPECT_EQ(out.hitsPerSample[0], 1u);
}

TEST(SampleHitsOverShutter, NoLayerNamedStoresTheOpeningTimeOnly) {
  ScriptedHits script([](A_long t) { return HitAtX(t); });
  script.anyLayer = false;
  SampledHits out;
  SampleHitsOverShutter(Blur(16), 1000, 100, script.Fn(), &out);
  EXPECT_EQ(script.calls, std::vector<A_long>{975});
  EXPECT_EQ(out.sampleCount, 1);
  EXPECT_FALSE(out.anyLayer);
  ASSERT_EQ(out.hits.size(), 1u);
  EXPECT_EQ(out.hits[0].x, 975.0);
}

TEST(SampleHitsOverShutter, StillCrossingsCostThreeComputationsAndStoreOnePass) {
  ScriptedHits script([](A_long) { return HitAtX(7.0); });
  SampledHits out;
  SampleHitsOverShutter(Blur(16), 1000, 100, script.Fn(), &out);
  // Opening, closing, then middle (i = 7).
  EXPECT_EQ(script.calls, (std::vector<A_long>{975, 1025, 998}));
  EXPECT_EQ(out.sampleCount, 1);
  EXPECT_EQ(out.hits.size(), 1u);
  EXPECT_EQ(out.hitsPerSample[0], 1u);
}

TEST(SampleHitsOverShutter, OnlyTheThreeProbeTimesDecide) {
  // The crossings differ at 978 alone; the opening, middle and closing agree, so one pass
  // of the opening time's hits is stored and 978 is never asked for.
  ScriptedHits script([](A_long t) { return HitAtX(t == 978 ? 1.0 : 2.0); });
  SampledHits out;
  SampleHitsOverShutter(Blur(16), 1000, 100, script.Fn(), &out);
  EXPECT_EQ(script.calls.size(), 3u);
  EXPECT_EQ(out.sampleCount, 1);
  ASSERT_EQ(out.hits.size(), 1u);
  EXPECT_EQ(out.hits[0].x, 2.0);
}

TEST(SampleHitsOverShutter, StoresTheOpeningTimesHitsWhenTheyDoNotMove) {
  // Equal positions but a different angle at the current time: the stored pass is t0's.
  ScriptedHits script([](A_long t) { return std::vector<Hit>{Hit{1.0, 1.0, t == 1000 ? 9.0 : 0.5, 0.0}}; });
  SampledHits out;
  SampleHitsOverShutter(Blur(16), 1000, 100, script.Fn(), &out);
  ASSERT_EQ(out.hits.size(), 1u);
  EXPECT_EQ(out.hits[0].angleA, 0.5);
}

TEST(SampleHitsOverShutter, MovingCrossingsStoreEverySampleEachComputedOnce) {
  // Hit count varies too, so the per-sample counts are checked, not just the order.
  ScriptedHits script([](A_long t) {
    std::vector<Hit> h = HitAtX(t);
    if (t % 2 == 0) h.push_back(Hit{double(t), 1.0, 0, 0});
    return h;
  });
  SampledHits out;
  SampleHitsOverShutter(Blur(16), 1000, 100, script.Fn(), &out);

  ASSERT_EQ(script.calls.size(), 16u);
  EXPECT_EQ(script.calls[0], 975);
  EXPECT_EQ(script.calls[1], 1025);
  EXPECT_EQ(script.calls[2], 998);
  std::vector<A_long> sorted = script.calls;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, kSpecTimes);

  EXPECT_EQ(out.sampleCount, 16);
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    const size_t expected = kSpecTimes[i] % 2 == 0 ? 2u : 1u;
    EXPECT_EQ(out.hitsPerSample[i], expected) << "sample " << i;
    ASSERT_LT(at, out.hits.size());
    EXPECT_EQ(out.hits[at].x, double(kSpecTimes[i])) << "sample " << i;
    at += expected;
  }
  EXPECT_EQ(at, out.hits.size());
}

TEST(SampleHitsOverShutter, ClosingEqualButMiddleDifferentStillSamplesAll) {
  ScriptedHits script([](A_long t) { return HitAtX(t == 998 ? 1.0 : 0.0); });
  SampledHits out;
  SampleHitsOverShutter(Blur(16), 1000, 100, script.Fn(), &out);
  EXPECT_EQ(out.sampleCount, 16);
  EXPECT_EQ(script.calls.size(), 16u);
  EXPECT_EQ(out.hits[7].x, 1.0);
}

TEST(SampleHitsOverShutter, TwoSamplesCompareAgainstASecondOpeningComputation) {
  // S = 2: the middle time is the opening time; it is computed again but never stored.
  ScriptedHits script([](A_long t) { return HitAtX(t); });
  SampledHits out;
  SampleHitsOverShutter(Blur(2), 1000, 100, script.Fn(), &out);
  EXPECT_EQ(script.calls, (std::vector<A_long>{975, 1025, 975}));
  EXPECT_EQ(out.sampleCount, 2);
  ASSERT_EQ(out.hits.size(), 2u);
  EXPECT_EQ(out.hits[0].x, 975.0);
  EXPECT_EQ(out.hits[1].x, 1025.0);
  EXPECT_EQ(out.hitsPerSample[0], 1u);
  EXPECT_EQ(out.hitsPerSample[1], 1u);
}

TEST(SampleHitsOverShutter, SampleCountOutsideTheSlotsIsKeptWithinThem) {
  ScriptedHits script([](A_long t) { return HitAtX(t); });
  SampledHits out;
  SampleHitsOverShutter(Blur(1000), 1000, 100, script.Fn(), &out);
  EXPECT_EQ(out.sampleCount, kMaxTimeSamples);
  EXPECT_EQ(script.calls.size(), size_t(kMaxTimeSamples));
}

}  // namespace
