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

// --- Trim Paths, Repeater and Twist ------------------------------------------------------
// Each is linear in the vertices it reads and writes; items/s counts those vertices. Every
// call builds a fresh list, and on a machine where fresh memory is slow to fault in, that
// alone can dominate; "vs_copy" compares the operator with plain copies of its input list,
// as many as it makes (fresh memory too), timed in the same run.

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs op on a fresh copy of source every iteration and sets the ratio of its time to that
// of `copies` plain copies of source into a fresh list.
template <typename Op>
void RunAgainstPlainCopies(benchmark::State& state, const std::vector<OpPath>& source, size_t copies, Op op) {
  std::chrono::steady_clock::duration opTime{};
  for (auto _ : state) {
    std::vector<OpPath> paths = source;
    const auto t0 = std::chrono::steady_clock::now();
    op(&paths);
    opTime += std::chrono::steady_clock::now() - t0;
    benchmark::DoNotOptimize(paths.data());
  }
  const auto t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < state.iterations(); ++i) {
    std::vector<OpPath> out;
    out.reserve(source.size() * copies);
    for (size_t k = 0; k < copies; ++k) out.insert(out.end(), source.begin(), source.end());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["vs_copy"] = Seconds(opTime) / Seconds(std::chrono::steady_clock::now() - t0);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(CountVertices(source) * copies));
}

// A closed square of side 500 at (x, y): 1,000 samples once densified.
OpPath BigSquare(double x, double y) {
  OpPath p;
  p.closed = 1;
  for (const auto& c : {std::pair<double, double>{0, 0}, {500, 0}, {500, 500}, {0, 500}})
    p.vertices.push_back(PF_PathVertex{x + c.first, y + c.second, x + c.first, y + c.second, x + c.first,
                                       y + c.second});
  return p;
}

// 100 such squares, densified, per path (0), laid end to end (1) or as one compound (2). The
// range wraps past the start, so closed paths join their two pieces.
void BM_TrimHundredPaths(benchmark::State& state) {
  const int64_t mode = state.range(0);
  std::vector<OpPath> source;
  for (int i = 0; i < 100; ++i) {
    source.push_back(BigSquare(7.0 * i, 3.0 * i));
    DensifyOpPath(&source.back(), 2.0);
    source.back().compoundMember = mode == 2 ? 1 : 0;
  }
  RunAgainstPlainCopies(state, source, 1, [mode](std::vector<OpPath>* paths) {
    ApplyTrimOp(paths, 10, 60, 200, mode == 1);
  });
}
BENCHMARK(BM_TrimHundredPaths)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// 100 copies of a 1,000-vertex path, shifted, turned and scaled step by step.
void BM_RepeatHundredCopies(benchmark::State& state) {
  RunAgainstPlainCopies(state, {Ring(1000)}, 100, [](std::vector<OpPath>* paths) {
    ApplyRepeaterOp(paths, 100, 0, Vec2{0, 0}, Vec2{20, 5}, Vec2{99, 101}, 3.6, false);
  });
}
BENCHMARK(BM_RepeatHundredCopies)->Unit(benchmark::kMillisecond);

// A compound of ten 1,000-vertex polygons whose sides are 2 px, so densifying keeps their
// size: 10,000 vertices turned about one centre.
void BM_TwistCompound(benchmark::State& state) {
  std::vector<OpPath> source;
  const double radius = 1000 * 2.0 / (2 * M_PI);
  for (int k = 0; k < 10; ++k) {
    OpPath p;
    p.closed = 1;
    p.compoundMember = 1;
    for (int i = 0; i < 1000; ++i) {
      const double a = 2 * M_PI * i / 1000, x = 50.0 * k + radius * std::cos(a), y = radius * std::sin(a);
      p.vertices.push_back(PF_PathVertex{x, y, x, y, x, y});
    }
    source.push_back(p);
  }
  RunAgainstPlainCopies(state, source, 1,
                        [](std::vector<OpPath>* paths) { ApplyTwistOp(paths, 120, 10, -20); });
}
BENCHMARK(BM_TwistCompound)->Unit(benchmark::kMillisecond);

}  // namespace

// --- Round Corners, Pucker & Bloat, Zig Zag ---------------------------------------------------
// Each operator on 100 paths: densified star outlines of about 1,000 samples each, or Bezier
// stars of 20 points (40 vertices, the inner ones smooth). Every iteration copies the list
// and applies the operator, each timed apart: "vs_copy" is the operator's time over the
// copy's (the ratio to judge by: a linear operator stays a small multiple of copying its
// input), "ns_per_vertex" the operator's time per input vertex.
namespace reshape_bench {

// A star of `points` points about (cx, cy), radii 300 and 150; inner vertices get handles
// of length `handle` across their radius when it is above 0.
OpPath StarPath(int points, double cx, double cy, double handle) {
  OpPath p;
  p.closed = 1;
  for (int i = 0; i < 2 * points; ++i) {
    const double a = M_PI * i / points, c = std::cos(a), s = std::sin(a);
    const double r = i % 2 == 0 ? 300.0 : 150.0;
    const double x = cx + r * c, y = cy + r * s;
    const double h = i % 2 == 0 ? 0.0 : handle;
    p.vertices.push_back(PF_PathVertex{x, y, x + h * s, y - h * c, x - h * s, y + h * c});
  }
  return p;
}

std::vector<OpPath> StarList(bool densified) {
  std::vector<OpPath> list;
  for (int i = 0; i < 100; ++i) {
    OpPath p = densified ? StarPath(5, 7.0 * i, 3.0 * i, 0.0) : StarPath(20, 7.0 * i, 3.0 * i, 20.0);
    if (densified) DensifyOpPath(&p, 2.0);
    list.push_back(std::move(p));
  }
  return list;
}

enum class Reshape { RoundCorners, PuckerBloat, ZigZag };

void ApplyReshape(Reshape op, std::vector<OpPath>* list) {
  switch (op) {
    case Reshape::RoundCorners: ApplyRoundCornersOp(list, 12.0); break;
    case Reshape::PuckerBloat: ApplyPuckerBloatOp(list, 40.0); break;
    case Reshape::ZigZag: ApplyZigZagOp(list, 6.0, 10.0, true); break;
  }
}

void BM_Reshape(benchmark::State& state, Reshape op, bool densified) {
  using Clock = std::chrono::steady_clock;
  const std::vector<OpPath> source = StarList(densified);
  const size_t vertices = CountVertices(source);
  double copySeconds = 0.0, opSeconds = 0.0;
  size_t out = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    std::vector<OpPath> list = source;
    benchmark::DoNotOptimize(list.data());
    const Clock::time_point t1 = Clock::now();
    ApplyReshape(op, &list);
    benchmark::DoNotOptimize(list.data());
    const Clock::time_point t2 = Clock::now();
    copySeconds += std::chrono::duration<double>(t1 - t0).count();
    opSeconds += std::chrono::duration<double>(t2 - t1).count();
    out = CountVertices(list);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["in_vertices"] = static_cast<double>(vertices);
  state.counters["out_vertices"] = static_cast<double>(out);
  state.counters["ns_per_vertex"] = opSeconds / iterations / static_cast<double>(vertices) * 1e9;
  state.counters["vs_copy"] = opSeconds / copySeconds;
}

BENCHMARK_CAPTURE(BM_Reshape, RoundCorners/dense, Reshape::RoundCorners, true);
BENCHMARK_CAPTURE(BM_Reshape, RoundCorners/stars, Reshape::RoundCorners, false);
BENCHMARK_CAPTURE(BM_Reshape, PuckerBloat/dense, Reshape::PuckerBloat, true);
BENCHMARK_CAPTURE(BM_Reshape, PuckerBloat/stars, Reshape::PuckerBloat, false);
BENCHMARK_CAPTURE(BM_Reshape, ZigZag/dense, Reshape::ZigZag, true);
BENCHMARK_CAPTURE(BM_Reshape, ZigZag/stars, Reshape::ZigZag, false);

}  // namespace reshape_bench

// --- Offset Paths, beside the Clipper library's offsetter --------------------------------
// Each case offsets the same ring both ways in every iteration and prints ratio = Vantrel's
// time / Clipper's time. Clipper works on integers: coordinates are scaled by 100, and its arc
// tolerance is a quarter pixel, about the chord error of round joins with a point every 2 px.

namespace offset_bench {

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

}  // namespace offset_bench

BENCHMARK_MAIN();
