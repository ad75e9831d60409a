// Merge Paths on large and many rings, each case beside the same boolean computed by the
// Clipper library (version 6), a widely used polygon clipper, where it is installed. The ratio
// printed at the end is Merge Paths' time over Clipper's for the same case. Clipper gets the
// rings already densified (and scaled to its integer grid of 1/1000 px); Merge Paths densifies
// its paths (circles as the ellipse primitive gives them) itself inside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CaseTimes.h"
#include "shapes/Operators.h"
#include "shapes/PathSampling.h"
#include "tests/shapes/MergeFixtures.h"

#if VANTREL_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

// A polygon of n sharp vertices on a circle, clockwise on screen.
OpPath PolygonCircle(double cx, double cy, double r, int n) {
  std::vector<Vec2> corners;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n;
    corners.push_back(Vec2{cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return merge_test::Polygon(corners);
}

struct MergeCase {
  std::vector<OpPath> paths;
  int32_t mode;
};

// Two rings of 10,000 points 2 px apart (radius 3183), their centres one radius apart.
MergeCase TwoLargeRings() {
  const double r = 10000.0 * 2.0 / (2.0 * M_PI);
  return {{PolygonCircle(0, 0, r, 10000), PolygonCircle(r, 0, r, 10000)}, 2};
}

// 50 circles of radius 100 at seeded random places in a 600 x 600 square.
MergeCase FiftyCircles() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> at(0.0, 600.0);
  MergeCase c{{}, 2};
  for (int i = 0; i < 50; ++i) {
    const double x = at(rng), y = at(rng);
    c.paths.push_back(merge_test::Circle(x, y, 100.0));
  }
  return c;
}

// A ring of 10,000 points minus 20 circles of radius 40 sitting on its outline.
MergeCase RingMinusTwentyCircles() {
  const double r = 10000.0 * 2.0 / (2.0 * M_PI);
  MergeCase c{{PolygonCircle(0, 0, r, 10000)}, 3};
  for (int i = 0; i < 20; ++i) {
    const double a = 2.0 * M_PI * (i + 0.3) / 20.0;
    c.paths.push_back(merge_test::Circle(r * std::cos(a), r * std::sin(a), 40.0));
  }
  return c;
}

void BM_Merge(benchmark::State& state, MergeCase (*make)()) {
  const MergeCase c = make();
  size_t outputs = 0, vertices = 0;
  for (auto _ : state) {
    std::vector<OpPath> paths = c.paths;
    ApplyMergeOp(&paths, c.mode, false);
    outputs = paths.size();
    vertices = 0;
    for (const OpPath& p : paths) vertices += p.vertices.size();
    benchmark::DoNotOptimize(paths.data());
  }
  state.counters["outputs"] = static_cast<double>(outputs);
  state.counters["vertices"] = static_cast<double>(vertices);
}

#if VANTREL_HAVE_CLIPPER
ClipperLib::Path ClipperRing(const OpPath& path) {
  OpPath dense = path;
  DensifyOpPath(&dense, 2.0);
  ClipperLib::Path out;
  for (const PF_PathVertex& v : dense.vertices)
    out.push_back(ClipperLib::IntPoint(std::llround(v.x * 1000.0), std::llround(v.y * 1000.0)));
  return out;
}

void BM_Clipper(benchmark::State& state, MergeCase (*make)()) {
  const MergeCase c = make();
  ClipperLib::Paths subject, clip;
  for (size_t i = 0; i < c.paths.size(); ++i) {
    // Subtract takes the first ring minus the others; union takes them all as subject.
    if (c.mode == 3 && i > 0)
      clip.push_back(ClipperRing(c.paths[i]));
    else
      subject.push_back(ClipperRing(c.paths[i]));
  }
  const ClipperLib::ClipType type = c.mode == 3 ? ClipperLib::ctDifference : ClipperLib::ctUnion;
  size_t outputs = 0, vertices = 0;
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    if (!clip.empty()) clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(type, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    outputs = solution.size();
    vertices = 0;
    for (const ClipperLib::Path& p : solution) vertices += p.size();
    benchmark::DoNotOptimize(solution.data());
  }
  state.counters["outputs"] = static_cast<double>(outputs);
  state.counters["vertices"] = static_cast<double>(vertices);
}
#endif

// Prints each Merge case's time as a multiple of Clipper's time for the same case.
class RatioReporter : public CaseTimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nMerge Paths time / Clipper time, same case:\n");
    for (const auto& [name, time] : times_) {
      if (name.rfind("Merge/", 0) != 0) continue;
      auto peer = times_.find("Clipper/" + name.substr(6));
      if (peer != times_.end() && peer->second > 0)
        std::printf("  %-28s %8.2f\n", name.substr(6).c_str(), time / peer->second);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, MergeCase (*)()> cases[] = {{"TwoRings10000", TwoLargeRings},
                                                            {"FiftyCircles", FiftyCircles},
                                                            {"RingMinus20", RingMinusTwentyCircles}};
  for (const auto& [name, make] : cases) {
    benchmark::RegisterBenchmark((std::string("Merge/") + name).c_str(), BM_Merge, make)
        ->Unit(benchmark::kMillisecond);
#if VANTREL_HAVE_CLIPPER
    benchmark::RegisterBenchmark((std::string("Clipper/") + name).c_str(), BM_Clipper, make)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
