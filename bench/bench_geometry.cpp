// Flattening and the crossing search on inputs of growing size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "paths/Intersections.h"
#include "paths/Flatten.h"

namespace {

double Draw(std::mt19937_64& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// A closed path through `segments` random vertices within `reach` px of a random centre in
// a 1920 x 1080 frame, every vertex with random handles up to reach / 4 px long.
FetchedPath RandomCurvedPath(std::mt19937_64& rng, int segments, double reach) {
  const double cx = Draw(rng, 0, 1920), cy = Draw(rng, 0, 1080), h = reach / 4;
  std::vector<PF_PathVertex> v;
  for (int i = 0; i < segments; ++i) {
    const double x = cx + Draw(rng, -reach, reach), y = cy + Draw(rng, -reach, reach);
    v.push_back(
        PF_PathVertex{x, y, x + Draw(rng, -h, h), y + Draw(rng, -h, h), x + Draw(rng, -h, h), y + Draw(rng, -h, h)});
  }
  FetchedPath path;
  path.segments.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) FlattenBezierSegment(v[i], v[(i + 1) % v.size()], 0, 0, &path.segments[i]);
  path.open = 0;
  return path;
}

void BM_FlattenCurve(benchmark::State& state) {
  const double length = static_cast<double>(state.range(0));
  const PF_PathVertex start{0, 0, 0, 0, length / 3, length / 3};
  const PF_PathVertex end{length / 3, 0, 0, length / 3, 0, 0};
  FlatSegment segment;
  for (auto _ : state) {
    FlattenBezierSegment(start, end, 0.5, 0.5, &segment);
    benchmark::DoNotOptimize(segment.points.data());
  }
  state.counters["points"] = static_cast<double>(segment.points.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlattenCurve)->Arg(20)->Arg(200)->Arg(1000);

// Times the crossing search over paths and reports the hits it finds.
void SearchAndCountHits(benchmark::State& state, const std::vector<FetchedPath>& paths) {
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<Hit> out;
    FindAllIntersections(paths, false, &out);
    hits = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
}

// Paths of 8 curved segments: args are the number of paths and their reach, 600 px paths
// spanning most of the frame, 120 px ones the size of a mask around an object.
void BM_CrossingsBetweenRandomPaths(benchmark::State& state) {
  std::mt19937_64 rng(42);
  std::vector<FetchedPath> paths;
  for (int64_t i = 0; i < state.range(0); ++i)
    paths.push_back(RandomCurvedPath(rng, 8, static_cast<double>(state.range(1))));
  SearchAndCountHits(state, paths);
}
BENCHMARK(BM_CrossingsBetweenRandomPaths)->ArgsProduct({{10, 50, 200}, {120, 600}})->Unit(benchmark::kMillisecond);

// A star polygon {n/k} with curved edges crosses itself at many places.
void BM_SelfCrossingsOfOneStar(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int step = n / 2 - 1;
  std::vector<PF_PathVertex> v;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.141592653589793 * ((i * step) % n) / n;
    const double x = 960 + 500 * std::cos(a), y = 540 + 500 * std::sin(a);
    v.push_back(
        PF_PathVertex{x, y, x + 30 * std::sin(a), y - 30 * std::cos(a), x - 30 * std::sin(a), y + 30 * std::cos(a)});
  }
  std::vector<FlatSegment> segments(v.size());
  for (size_t i = 0; i < v.size(); ++i) FlattenBezierSegment(v[i], v[(i + 1) % v.size()], 0, 0, &segments[i]);
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<Hit> out;
    FindSelfIntersections(segments, 0, &out);
    hits = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SelfCrossingsOfOneStar)->Arg(31)->Arg(101)->Unit(benchmark::kMillisecond);

// A lattice of straight lines: every horizontal crosses every vertical, spacing apart. At
// spacing 1 most crossings fall within 1.5 px of an earlier one and are dropped.
void BM_LatticeOfThousandsOfHits(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const double spacing = static_cast<double>(state.range(1));
  std::vector<FetchedPath> paths;
  const auto line = [](double x0, double y0, double x1, double y1) {
    FetchedPath p;
    p.segments.resize(1);
    FlattenBezierSegment(PF_PathVertex{x0, y0, x0, y0, x0, y0}, PF_PathVertex{x1, y1, x1, y1, x1, y1}, 0, 0,
                         &p.segments[0]);
    return p;
  };
  const double extent = spacing * (lines + 1);
  for (int i = 0; i < lines; ++i) paths.push_back(line(0, spacing * (i + 0.5), extent, spacing * (i + 0.5)));
  for (int i = 0; i < lines; ++i) paths.push_back(line(spacing * (i + 0.5), 0, spacing * (i + 0.5), extent));
  SearchAndCountHits(state, paths);
}
BENCHMARK(BM_LatticeOfThousandsOfHits)->Args({80, 3})->Args({200, 3})->Args({200, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
