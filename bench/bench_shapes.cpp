// Shape evaluation: densifying and classifying large paths, and walking a Contents tree of
// many grouped primitives through the simulated host.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ShapeBuilder.h"
#include "SimHost.h"
#include "shapes/ContentsWalk.h"
#include "shapes/PathSampling.h"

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

}  // namespace

BENCHMARK_MAIN();
