// Operator chains that once stalled a frame for seconds to minutes, each timed through the
// operators as the Contents walk runs them (fast) and with the plain forms of the stage that
// stalled (plain: Offset Paths' ring resolution by the bucket-pair loop with an index per
// copy, the exclude resolution by one separate subtract per path). After the table it prints,
// for every chain, both times, their ratio and whether the two outputs are the same bit for bit.
// The plain forms take minutes on the largest chains: run them once each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CaseTimes.h"
#include "layers/LayerPaths.h"
#include "paths/Intersections.h"
#include "shapes/Offset.h"
#include "shapes/OpPath.h"
#include "shapes/Operators.h"
#include "shapes/WorkBudget.h"
#include "tests/shapes/MergeFixtures.h"

namespace {

using Paths = std::vector<OpPath>;

struct Chain {
  std::string name;
  std::function<Paths()> source;             // the list before the stage that stalled
  std::function<void(Paths*)> fast, plain;  // that stage and what follows it
};

OpPath Ellipse(double w, double h) {
  OpPath p = merge_test::Circle(0, 0, 1);
  for (PF_PathVertex& v : p.vertices)
    v = PF_PathVertex{v.x * w / 2, v.y * h / 2, v.tan_in_x * w / 2, v.tan_in_y * h / 2, v.tan_out_x * w / 2,
                      v.tan_out_y * h / 2};
  return p;
}

Paths Marked(Paths paths) {
  ApplyMergeOp(&paths, 5, false);
  return paths;
}

// An ellipse 83 x 300 placed by `place`, twisted twice round and zig-zagged: a coil whose
// offset folds over itself.
Paths Coil(const Affine2& place) {
  Paths p = {Ellipse(83, 300)};
  TransformOpPath(&p[0], place);
  ApplyTwistOp(&p, 720, 0, 0);
  ApplyZigZagOp(&p, 50, 40, true);
  return p;
}

std::vector<Chain> Chains() {
  std::vector<Chain> chains;
  // Ellipse 83 x 300 -> Twist 720 -> Zig Zag (size 50, 40 ridges, smooth) -> Offset Paths
  // (2 copies, copy offset -9, amount 0): the first copy is the 643,000-sample source itself.
  chains.push_back(Chain{"twisted_zigzag_offset", [] { return Coil(kAffine2Identity); },
                         [](Paths* p) { ApplyOffsetOp(p, 0, 1, 4, 2, -9); },
                         [](Paths* p) { OffsetPathsCorePlain(p, 0, 1, 4, 2, -9); }});
  // A path of 30 vertices scattered over 674 px -> Twist -359 -> Offset Paths (amount 15,
  // 64 copies).
  chains.push_back(Chain{"twisted_path_64_copies",
                         [] {
                           std::mt19937 rng(0);
                           std::uniform_real_distribution<double> unit(0, 1);
                           const double size = 200 + 800 * unit(rng);
                           std::vector<Vec2> points;
                           for (int i = 0; i < 30; ++i) points.push_back(Vec2{size * unit(rng), size * unit(rng)});
                           Paths p = {merge_test::Polygon(points)};
                           ApplyTwistOp(&p, -359, 0, 0);
                           return p;
                         },
                         [](Paths* p) { ApplyOffsetOp(p, 15, 1, 4, 64, 0); },
                         [](Paths* p) { OffsetPathsCorePlain(p, 15, 1, 4, 64, 0); }});
  // Ellipse 60 x 60 -> Repeater of N copies 1.8 px apart -> Merge Paths "Exclude
  // Intersections" -> Trim Paths (end 50).
  for (int n : {50, 100, 200}) {
    chains.push_back(Chain{"exclude_row" + std::to_string(n),
                           [n] {
                             Paths p = {Ellipse(60, 60)};
                             ApplyRepeaterOp(&p, n, 0, Vec2{0, 0}, Vec2{1.8, 0}, Vec2{100, 100}, 0, false);
                             return Marked(p);
                           },
                           [](Paths* p) { ApplyTrimOp(p, 0, 50, 0, false); },
                           [](Paths* p) {
                             ResolveExcludePiecesByMerges(p);
                             ApplyTrimOp(p, 0, 50, 0, false);
                           }});
  }
  // A hexagon 40 px wide marked for exclusion, then three Repeaters: 5 copies 40 px apart,
  // 10 rows 40 px apart, 10 copies stepping (4, 4): 500 paths of 6 vertices in 50 clusters of
  // 10 over one another -> Trim Paths (end 50).
  chains.push_back(Chain{"exclude_three_repeaters",
                         [] {
                           Paths p = {merge_test::Polygon({})};
                           for (int i = 0; i < 6; ++i)
                             p[0].vertices.push_back(
                                 merge_test::Sharp(20 * std::cos(M_PI * i / 3), 20 * std::sin(M_PI * i / 3)));
                           p = Marked(p);
                           ApplyRepeaterOp(&p, 5, 0, Vec2{0, 0}, Vec2{40, 0}, Vec2{100, 100}, 0, false);
                           ApplyRepeaterOp(&p, 10, 0, Vec2{0, 0}, Vec2{0, 40}, Vec2{100, 100}, 0, false);
                           ApplyRepeaterOp(&p, 10, 0, Vec2{0, 0}, Vec2{4, 4}, Vec2{100, 100}, 0, false);
                           return p;
                         },
                         [](Paths* p) { ApplyTrimOp(p, 0, 50, 0, false); },
                         [](Paths* p) {
                           ResolveExcludePiecesByMerges(p);
                           ApplyTrimOp(p, 0, 50, 0, false);
                         }});
  return chains;
}

bool SameOutput(const Paths& a, const Paths& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!merge_test::SameBits(a[i], b[i])) return false;
  return true;
}

// Each form's output, kept to compare the two forms of a chain after the run.
std::map<std::string, Paths> S_outputs;

// The chain's stage in one form: the source is built outside the timing.
void BM_Chain(benchmark::State& state, const Chain& chain, bool fast) {
  const Paths source = chain.source();
  Paths out;
  for (auto _ : state) {
    state.PauseTiming();
    out = source;
    state.ResumeTiming();
    (fast ? chain.fast : chain.plain)(&out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["in_vertices"] = static_cast<double>(CountVertices(source));
  state.counters["out_paths"] = static_cast<double>(out.size());
  S_outputs[chain.name + (fast ? "/fast" : "/plain")] = std::move(out);
}

// The crossing search over the first chain's output as the effect runs it on a layer at
// (240, 135): 55 paths of about 614,000 tiny edges folded over one another. The paths are
// flattened outside the timing.
void BM_SearchTwistedZigzagOffset(benchmark::State& state) {
  Paths p = Coil(Affine2{1, 0, 0, 1, 240, 135});
  ApplyOffsetOp(&p, 0, 1, 4, 2, -9);
  std::vector<FetchedPath> paths;
  size_t edges = 0;
  for (const OpPath& path : p) FlattenOpPath(path, kAffine2Identity, 1, 1, &paths, &edges);
  std::vector<Hit> hits;
  for (auto _ : state) {
    hits.clear();
    FindAllIntersections(paths, false, &hits);
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["paths"] = static_cast<double>(paths.size());
  state.counters["edges"] = static_cast<double>(edges);
  state.counters["hits"] = static_cast<double>(hits.size());
}

class ChainReporter : public CaseTimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-26s %12s %12s %10s  %s\n", "chain", "fast (s)", "plain (s)", "plain/fast", "identical");
    // Case names read "Chain/<chain>/<form>/iterations:<n>".
    std::map<std::string, double> fast, plain;
    for (const auto& [name, time] : times_) {
      if (name.rfind("Chain/", 0) != 0) continue;
      const size_t form = name.find('/', 6);
      const std::string chain = name.substr(6, form - 6);
      (name.compare(form, 6, "/fast/") == 0 ? fast : plain)[chain] = time;
    }
    for (const auto& [chain, time] : fast) {
      auto p = plain.find(chain);
      auto fastOut = S_outputs.find(chain + "/fast"), plainOut = S_outputs.find(chain + "/plain");
      if (p == plain.end() || plainOut == S_outputs.end()) {
        std::printf("%-26s %12.3f %12s\n", chain.c_str(), time / 1e3, "-");
        continue;
      }
      std::printf("%-26s %12.3f %12.3f %10.1f  %s\n", chain.c_str(), time / 1e3, p->second / 1e3, p->second / time,
                  SameOutput(fastOut->second, plainOut->second) ? "yes" : "NO");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  static const std::vector<Chain> chains = Chains();
  for (const Chain& c : chains) {
    benchmark::RegisterBenchmark(("Chain/" + c.name + "/fast").c_str(), BM_Chain, c, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("Chain/" + c.name + "/plain").c_str(), BM_Chain, c, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::RegisterBenchmark("Search/twisted_zigzag_offset", BM_SearchTwistedZigzagOffset)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  ChainReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
