// Shape evaluation: densifying and classifying large paths, and walking a Contents tree of
// many grouped primitives through the simulated host.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "ShapeBuilder.h"
#include "SimHost.h"
#include "shapes/ContentsWalk.h"
#include "shapes/Operators.h"
#include "shapes/PathSampling.h"
#include "shapes/WorkBudget.h"

#if VANTREL_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

constexpr AEGP_PluginID kBenchPluginId = 1;

// A closed curved ring of n vertices on a circle of radius 500.
OpPath Ring(int n) {
  OpPath p;
  p.closed = 1;
  const double h = 500.0 * 4.0 / 3.0 * std::tan(M_PI / (2.0 * n));
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n, c = std::cos(a), s = std::sin(a);
    const double x = 500.0 * c, y = 500.0 * s;
    p.vertices.push_back(PF_PathVertex{x, y, x + h * s, y - h * c, x - h * s, y + h * c});
  }
  return p;
}

void BM_DensifyRing(benchmark::State& state) {
  const OpPath ring = Ring(static_cast<int>(state.range(0)));
  size_t samples = 0;
  for (auto _ : state) {
    OpPath p = ring;
    DensifyOpPath(&p, 2.0);
    samples = p.vertices.size();
    benchmark::DoNotOptimize(p.vertices.data());
  }
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_DensifyRing)->Arg(4)->Arg(64)->Arg(1024);

void BM_ClassifyDenseRing(benchmark::State& state) {
  OpPath p = Ring(static_cast<int>(state.range(0)));
  DensifyOpPath(&p, 2.0);
  std::vector<SampleKind> kinds;
  for (auto _ : state) {
    ClassifyPathSamples(p, &kinds);
    benchmark::DoNotOptimize(kinds.data());
  }
  state.counters["samples"] = static_cast<double>(p.vertices.size());
}
BENCHMARK(BM_ClassifyDenseRing)->Arg(64)->Arg(1024);

void BM_WalkGroupedPrimitives(benchmark::State& state) {
  sim::SimHost host;
  sim::Comp* comp = host.project().AddComp("Comp", 1920, 1080, 24.0);
  sim::Layer* layer = host.project().AddLayer(comp, "Shapes");
  sim::StreamNode* contents = sim::MakeShapeContents(layer);
  for (int64_t g = 0; g < state.range(0); ++g) {
    auto group = sim::MakeGroup(sim::GroupTransform{{0, 0}, {10.0 * g, 0}, {150, 150}, 15});
    sim::GroupItems(group.get())->Add(sim::MakeEllipse({40, 20}, {0, 0}));
    sim::GroupItems(group.get())->Add(sim::MakeRect({30, 30}, {5, 5}, 4));
    sim::GroupItems(group.get())->Add(sim::MakeStar(sim::StarShape{1, 7, {0, 0}, 0, 30, 10, 15, 0}));
    contents->Add(std::move(group));
  }
  AEGP_SuiteHandler suites(host.BasicSuite());
  AEGP_StreamRefH root = nullptr;
  suites.DynamicStreamSuite5()->AEGP_GetNewStreamRefForLayer(0, reinterpret_cast<AEGP_LayerH>(layer), &root);
  AEGP_StreamRefH list = FindChildStreamByMatchName(suites, kBenchPluginId, root, "ADBE Root Vectors Group");
  for (auto _ : state) {
    std::vector<OpPath> paths;
    CollectShapeGroup(suites, kBenchPluginId, list, A_Time{0, 24}, &paths);
    benchmark::DoNotOptimize(paths.data());
    host.ledger().Clear();
    host.ClearLog();
  }
  suites.StreamSuite11()->AEGP_DisposeStream(list);
  suites.StreamSuite11()->AEGP_DisposeStream(root);
}
BENCHMARK(BM_WalkGroupedPrimitives)->Arg(10)->Arg(100);

// --- Offset Paths, beside the Clipper library's offsetter --------------------------------
// Each case offsets the same ring both ways in every iteration and prints ratio = Vantrel's
// time / Clipper's time. Clipper works on integers: coordinates are scaled by 100, and its arc
// tolerance is a quarter pixel, about the chord error of round joins with a point every 2 px.

// A closed wavy circle of n sharp vertices about 2 px apart: radius n/pi plus a 12 px wave
// of 40 periods, so shrinking and growing fold its concave parts.
OpPath WavyRing(int n) {
  OpPath p;
  p.closed = 1;
  const double r = n / M_PI;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n, ri = r + 12.0 * std::sin(40.0 * a);
    const double x = ri * std::cos(a), y = ri * std::sin(a);
    p.vertices.push_back(PF_PathVertex{x, y, x, y, x, y});
  }
  return p;
}

OpPath BenchDumbbell() {
  OpPath p;
  p.closed = 1;
  const double pts[12][2] = {{0, 0},     {100, 0},   {100, 30},  {160, 30}, {160, 0}, {260, 0},
                             {260, 100}, {160, 100}, {160, 70}, {100, 70}, {100, 100}, {0, 100}};
  for (const auto& q : pts) p.vertices.push_back(PF_PathVertex{q[0], q[1], q[0], q[1], q[0], q[1]});
  return p;
}

struct OffsetCase {
  OpPath ring;
  double amount;
  int join;
  double copies;
};

void RunVantrelOffset(const OffsetCase& c, size_t* points) {
  std::vector<OpPath> paths = {c.ring};
  ApplyOffsetOp(&paths, c.amount, c.join, 4.0, c.copies, 0.0);
  *points = CountVertices(paths);
  benchmark::DoNotOptimize(paths.data());
}

#if VANTREL_HAVE_CLIPPER
void RunClipperOffset(const OffsetCase& c, const ClipperLib::Path& ring, size_t* points) {
  ClipperLib::ClipperOffset offsetter(4.0, 25.0);
  offsetter.AddPath(ring, c.join == 2 ? ClipperLib::jtRound : ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  *points = 0;
  const int copies = static_cast<int>(std::ceil(c.copies - 1e-4));
  for (int k = 1; k <= copies; ++k) {
    ClipperLib::Paths solution;
    offsetter.Execute(solution, 100.0 * k * c.amount);
    for (const ClipperLib::Path& p : solution) *points += p.size();
    benchmark::DoNotOptimize(solution.data());
  }
}
#endif

void BM_OffsetPaths(benchmark::State& state, const OffsetCase& c) {
  size_t ours = 0;
  double oursSeconds = 0;
#if VANTREL_HAVE_CLIPPER
  ClipperLib::Path ring;
  for (const PF_PathVertex& v : c.ring.vertices)
    ring.push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(v.x * 100)),
                                        static_cast<ClipperLib::cInt>(std::llround(v.y * 100))));
  size_t peer = 0;
  double peerSeconds = 0;
#endif
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    RunVantrelOffset(c, &ours);
    auto t1 = std::chrono::steady_clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
#if VANTREL_HAVE_CLIPPER
    RunClipperOffset(c, ring, &peer);
    peerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
#endif
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["points"] = static_cast<double>(ours);
#if VANTREL_HAVE_CLIPPER
  state.counters["clipper_points"] = static_cast<double>(peer);
  state.counters["ratio"] = peerSeconds > 0 ? oursSeconds / peerSeconds : 0.0;
#endif
}

BENCHMARK_CAPTURE(BM_OffsetPaths, grow10k_miter, OffsetCase{WavyRing(10000), 10, 1, 1})->UseManualTime();
BENCHMARK_CAPTURE(BM_OffsetPaths, shrink10k_miter, OffsetCase{WavyRing(10000), -10, 1, 1})->UseManualTime();
BENCHMARK_CAPTURE(BM_OffsetPaths, grow10k_round, OffsetCase{WavyRing(10000), 10, 2, 1})->UseManualTime();
BENCHMARK_CAPTURE(BM_OffsetPaths, shrink10k_round, OffsetCase{WavyRing(10000), -10, 2, 1})->UseManualTime();
BENCHMARK_CAPTURE(BM_OffsetPaths, copies64_1k, OffsetCase{WavyRing(1000), 3, 1, 64})->UseManualTime();
BENCHMARK_CAPTURE(BM_OffsetPaths, dumbbell, OffsetCase{BenchDumbbell(), -30, 1, 1})->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
