// Flattening and the crossing search on what users draw: curves, polygon and rectangle grids
// (also turned, so that edges collinear across paths differ by rounding), lattices of long and
// of short straight edges, a mixed scene, one long path's own crossings and a dense Repeater
// spirograph. Each crossing scene runs in its plain form (every edge pair of overlapping
// segments) and through the search's entry point; the two times and their ratio from the same
// run are printed after the table (the largest spirograph without its plain time, which would
// take hours), and for the scenes of fixed crossing density the time per edge, which stays
// flat when the growth is linear.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "paths/Flatten.h"
#include "paths/Intersections.h"
#include "paths/PathRecords.h"
#include "paths/PlainIntersections.h"
#include "shapes/OpPath.h"
#include "shapes/Primitives.h"
#include "shapes/Repeater.h"

namespace {

double Draw(std::mt19937_64& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// A path through the vertices, each segment flattened; a closed path gets the segment back to
// the first vertex.
FetchedPath FlattenedPath(const std::vector<PF_PathVertex>& v, bool closed) {
  FetchedPath path;
  path.segments.resize(closed ? v.size() : v.size() - 1);
  for (size_t i = 0; i < path.segments.size(); ++i)
    FlattenBezierSegment(v[i], v[(i + 1) % v.size()], 0, 0, &path.segments[i]);
  path.open = closed ? 0 : 1;
  return path;
}

// A closed path through `segments` random vertices within `reach` px of (cx, cy), every
// vertex with random handles up to reach / 4 px long.
FetchedPath CurvedPathAround(std::mt19937_64& rng, double cx, double cy, int segments, double reach) {
  const double h = reach / 4;
  std::vector<PF_PathVertex> v;
  for (int i = 0; i < segments; ++i) {
    const double x = cx + Draw(rng, -reach, reach), y = cy + Draw(rng, -reach, reach);
    v.push_back(
        PF_PathVertex{x, y, x + Draw(rng, -h, h), y + Draw(rng, -h, h), x + Draw(rng, -h, h), y + Draw(rng, -h, h)});
  }
  return FlattenedPath(v, true);
}

// The same around a random centre in a 1920 x 1080 frame.
FetchedPath RandomCurvedPath(std::mt19937_64& rng, int segments, double reach) {
  const double cx = Draw(rng, 0, 1920), cy = Draw(rng, 0, 1080);
  return CurvedPathAround(rng, cx, cy, segments, reach);
}

FetchedPath StraightLine(double x0, double y0, double x1, double y1) {
  FetchedPath p;
  p.segments.resize(1);
  FlattenBezierSegment(PF_PathVertex{x0, y0, x0, y0, x0, y0}, PF_PathVertex{x1, y1, x1, y1, x1, y1}, 0, 0,
                       &p.segments[0]);
  return p;
}

// A path of straight segments through the points, closed or open.
FetchedPath Polyline(const std::vector<Vec2>& pts, bool closed) {
  std::vector<PF_PathVertex> v;
  for (const Vec2& p : pts) v.push_back(PF_PathVertex{p.x, p.y, p.x, p.y, p.x, p.y});
  return FlattenedPath(v, closed);
}

FetchedPath RegularPolygon(double cx, double cy, double radius, int sides, double turn) {
  std::vector<Vec2> pts;
  for (int i = 0; i < sides; ++i) {
    const double a = turn + 2 * M_PI * i / sides;
    pts.push_back(Vec2{cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return Polyline(pts, true);
}

// Flattens editable paths as the layer reader does with no transform.
std::vector<FetchedPath> FlattenOpPaths(const std::vector<OpPath>& ops) {
  std::vector<FetchedPath> out;
  for (const OpPath& op : ops) out.push_back(FlattenedPath(op.vertices, op.closed != 0));
  return out;
}

// An ellipse of w x h about (cx, cy) as the ellipse primitive builds it, repeated `copies`
// times, each copy turned `degrees` further about the centre: a spirograph.
std::vector<FetchedPath> Spirograph(int copies, double degrees) {
  const double cx = 960, cy = 540, rx = 100, ry = 50, hx = rx * kBezierCircleK, hy = ry * kBezierCircleK;
  OpPath ellipse;
  ellipse.vertices = {PF_PathVertex{cx, cy - ry, cx - hx, cy - ry, cx + hx, cy - ry},
                      PF_PathVertex{cx + rx, cy, cx + rx, cy - hy, cx + rx, cy + hy},
                      PF_PathVertex{cx, cy + ry, cx + hx, cy + ry, cx - hx, cy + ry},
                      PF_PathVertex{cx - rx, cy, cx - rx, cy + hy, cx - rx, cy - hy}};
  ellipse.closed = 1;
  std::vector<OpPath> ops{ellipse};
  ApplyRepeaterOp(&ops, copies, 0, Vec2{cx, cy}, Vec2{0, 0}, Vec2{100, 100}, degrees, false);
  return FlattenOpPaths(ops);
}

// Rectangles of w x h side by side in a grid, as two Repeaters make them, so their edges are
// collinear across paths; turned by `degrees` about the grid's corner, those edges differ by
// rounding.
std::vector<FetchedPath> RectangleGrid(int across, int down, double w, double h, double degrees) {
  OpPath rect;
  rect.vertices = {SharpVertex(w, 0), SharpVertex(w, h), SharpVertex(0, h), SharpVertex(0, 0)};
  rect.closed = 1;
  std::vector<OpPath> ops{rect};
  ApplyRepeaterOp(&ops, across, 0, Vec2{0, 0}, Vec2{w, 0}, Vec2{100, 100}, 0, false);
  ApplyRepeaterOp(&ops, down, 0, Vec2{0, 0}, Vec2{0, h}, Vec2{100, 100}, 0, false);
  const Affine2 turn = Affine2AboutAnchor(Vec2{0, 0}, Vec2{200, 100}, 1, 1, degrees * M_PI / 180);
  for (OpPath& op : ops) TransformOpPath(&op, turn);
  return FlattenOpPaths(ops);
}

// Straight polylines across and down, `count` each, `edges` edges of `step` px, `gap` px apart.
std::vector<FetchedPath> PolylineLattice(int count, int edges, double step, double gap) {
  std::vector<FetchedPath> out;
  for (int down = 0; down < 2; ++down) {
    for (int i = 0; i < count; ++i) {
      std::vector<Vec2> pts;
      for (int k = 0; k <= edges; ++k) {
        const double along = step * k, across = gap * (i + 0.5);
        pts.push_back(down ? Vec2{across, along} : Vec2{along, across});
      }
      out.push_back(Polyline(pts, false));
    }
  }
  return out;
}

size_t CountEdges(const std::vector<FetchedPath>& paths) {
  size_t edges = 0;
  for (const FetchedPath& p : paths) {
    for (const FlatSegment& s : p.segments) edges += s.points.size() - 1;
  }
  return edges;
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

// A lattice of straight lines: every horizontal crosses every vertical, spacing apart. At
// spacing 1 most crossings fall within 1.5 px of an earlier one and are dropped.
void BM_LatticeOfThousandsOfHits(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const double spacing = static_cast<double>(state.range(1));
  std::vector<FetchedPath> paths;
  const double extent = spacing * (lines + 1);
  for (int i = 0; i < lines; ++i) paths.push_back(StraightLine(0, spacing * (i + 0.5), extent, spacing * (i + 0.5)));
  for (int i = 0; i < lines; ++i) paths.push_back(StraightLine(spacing * (i + 0.5), 0, spacing * (i + 0.5), extent));
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<Hit> out;
    FindAllIntersections(paths, false, &out);
    hits = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_LatticeOfThousandsOfHits)->Args({80, 3})->Args({200, 3})->Args({200, 1})->Unit(benchmark::kMillisecond);

// One input of the crossing search: paths searched against each other, or one path's own
// crossings.
struct CrossingScene {
  std::string name;
  std::vector<FetchedPath> paths;
  bool self = false;
  bool density = false;  // one of the scenes of fixed crossing density
  bool plain = true;     // small enough for the plain form
};

void BM_Crossings(benchmark::State& state, const CrossingScene* scene, bool plain) {
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<Hit> out;
    if (scene->self) {
      const FetchedPath& p = scene->paths[0];
      plain ? FindSelfIntersectionsPlain(p.segments, p.open, &out) : FindSelfIntersections(p.segments, p.open, &out);
    } else {
      plain ? FindAllIntersectionsPlain(scene->paths, false, &out) : FindAllIntersections(scene->paths, false, &out);
    }
    hits = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["edges"] = static_cast<double>(CountEdges(scene->paths));
}

std::vector<CrossingScene> MakeScenes() {
  std::vector<CrossingScene> scenes;
  const auto randomPaths = [](const char* name, int count, int segments, double reach) {
    std::mt19937_64 rng(42);
    CrossingScene s{name, {}};
    for (int i = 0; i < count; ++i) s.paths.push_back(RandomCurvedPath(rng, segments, reach));
    return s;
  };
  // Curved paths across the frame, and curved masks the size of an object spread over it.
  scenes.push_back(randomPaths("curves50/across", 50, 3, 700));
  scenes.push_back(randomPaths("curves50/objects", 50, 8, 120));
  // Small masks scattered over the frame, few of them touching.
  scenes.push_back(randomPaths("sparse200x15", 200, 8, 15));
  scenes.push_back(randomPaths("sparse20x15", 20, 8, 15));
  // About 20,000 edges crowded into 400 x 400 px: thousands of crossings.
  {
    std::mt19937_64 rng(7);
    CrossingScene s{"crowded20k", {}};
    for (int i = 0; i < 40; ++i) s.paths.push_back(CurvedPathAround(rng, 960, 540, 4, 200));
    scenes.push_back(s);
  }
  // Fixed crossing density: tiles of 300 x 300 px, each with the same kind of content, side by
  // side, so edges and crossings grow together.
  for (int tiles : {1, 4, 16}) {
    std::mt19937_64 rng(11);
    CrossingScene s{"density/tiles:" + std::to_string(tiles), {}};
    s.density = true;
    for (int t = 0; t < tiles; ++t) {
      for (int i = 0; i < 8; ++i) s.paths.push_back(CurvedPathAround(rng, 150 + 300.0 * t, 150, 4, 120));
    }
    scenes.push_back(s);
  }
  // Hexagons of radius 20 at random over the frame.
  {
    std::mt19937_64 rng(3);
    CrossingScene s{"hexagons5000", {}};
    for (int i = 0; i < 5000; ++i)
      s.paths.push_back(RegularPolygon(Draw(rng, 0, 1920), Draw(rng, 0, 1080), 20, 6, Draw(rng, 0, 1)));
    scenes.push_back(s);
  }
  // 40-gons of radius 100 at random over the frame.
  {
    std::mt19937_64 rng(5);
    CrossingScene s{"polygons1000x40", {}};
    for (int i = 0; i < 1000; ++i)
      s.paths.push_back(RegularPolygon(Draw(rng, 0, 1920), Draw(rng, 0, 1080), 100, 40, Draw(rng, 0, 1)));
    scenes.push_back(s);
  }
  // Rectangles side by side as Repeaters make them, straight and turned.
  scenes.push_back(CrossingScene{"rectangles60x40", RectangleGrid(60, 40, 30, 25, 0)});
  scenes.push_back(CrossingScene{"rectangles60x40/turned30", RectangleGrid(60, 40, 30, 25, 30)});
  // Lattices of straight polylines: long edges (44 px) and short ones (5.6 px), 22 px apart.
  scenes.push_back(CrossingScene{"lattice/long120x60", PolylineLattice(120, 60, 44, 22)});
  scenes.push_back(CrossingScene{"lattice/short50x200", PolylineLattice(50, 200, 5.6, 22)});
  // Polygons of 3 to 12 sides and radii 10 to 300 with a few curves among them.
  {
    std::mt19937_64 rng(9);
    CrossingScene s{"mixed400+20", {}};
    for (int i = 0; i < 400; ++i) {
      const int sides = std::uniform_int_distribution<int>(3, 12)(rng);
      s.paths.push_back(RegularPolygon(Draw(rng, 0, 1920), Draw(rng, 0, 1080), Draw(rng, 10, 300), sides, Draw(rng, 0, 1)));
    }
    for (int i = 0; i < 20; ++i) s.paths.push_back(RandomCurvedPath(rng, 4, 200));
    scenes.push_back(s);
  }
  // One long straight-edged path's own crossings: a random walk of 20,000 steps of 8 px that
  // turns back at the frame's sides.
  {
    std::mt19937_64 rng(13);
    std::vector<Vec2> pts{Vec2{960, 540}};
    for (int i = 0; i < 20000; ++i) {
      const double a = Draw(rng, 0, 2 * M_PI);
      Vec2 next{pts.back().x + 8 * std::cos(a), pts.back().y + 8 * std::sin(a)};
      if (next.x < 0 || next.x > 1920) next.x = pts.back().x - 8 * std::cos(a);
      if (next.y < 0 || next.y > 1080) next.y = pts.back().y - 8 * std::sin(a);
      pts.push_back(next);
    }
    CrossingScene s{"walk20000self", {Polyline(pts, false)}};
    s.self = true;
    scenes.push_back(s);
  }
  // Repeater spirographs: copies of a 200 x 100 ellipse, each turned about the centre.
  scenes.push_back(CrossingScene{"spirograph100x3.6", Spirograph(100, 3.6)});
  {
    CrossingScene s{"spirograph3600x0.1", Spirograph(3600, 0.1)};
    s.plain = false;
    scenes.push_back(s);
  }
  // A star polygon {101/49} with curved edges crosses itself at many places.
  {
    const int n = 101, step = n / 2 - 1;
    std::vector<PF_PathVertex> v;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * 3.141592653589793 * ((i * step) % n) / n;
      const double x = 960 + 500 * std::cos(a), y = 540 + 500 * std::sin(a);
      v.push_back(
          PF_PathVertex{x, y, x + 30 * std::sin(a), y - 30 * std::cos(a), x - 30 * std::sin(a), y + 30 * std::cos(a)});
    }
    CrossingScene s{"star101self", {FlattenedPath(v, true)}};
    s.self = true;
    scenes.push_back(s);
  }
  return scenes;
}

// After the table, from the same run: each scene's plain and search times side by side with
// their ratio, in the order of the scenes, and the search's time per edge at fixed density.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(const std::vector<CrossingScene>* scenes) : scenes_(scenes) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.aggregate_name.empty() && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.str();
      times_[name] = run.GetAdjustedRealTime();
      for (const char* counter : {"edges", "hits"}) {
        const auto found = run.counters.find(counter);
        if (found != run.counters.end()) counters_[name + "#" + counter] = found->second.value;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nCrossing search against the plain loop (same run):\n");
    std::printf("  %-28s %9s %9s %11s %11s %9s\n", "scene", "edges", "hits", "plain ms", "search ms", "ratio");
    for (const CrossingScene& scene : *scenes_) {
      const std::string base = "Crossings/" + scene.name;
      const auto search = times_.find(base + "/search");
      if (search == times_.end()) continue;
      const auto plain = times_.find(base + "/plain");
      std::printf("  %-28s %9.0f %9.0f ", scene.name.c_str(), counters_[base + "/search#edges"],
                  counters_[base + "/search#hits"]);
      if (plain == times_.end()) {
        std::printf("%11s %11.2f %9s\n", "-", search->second, "-");
      } else {
        std::printf("%11.2f %11.2f %8.1fx\n", plain->second, search->second, plain->second / search->second);
      }
    }
    std::printf("\nSearch time per edge at fixed crossing density:\n");
    for (const CrossingScene& scene : *scenes_) {
      if (!scene.density) continue;
      const std::string name = "Crossings/" + scene.name + "/search";
      const auto time = times_.find(name);
      const double edges = counters_[name + "#edges"];
      if (time != times_.end() && edges > 0)
        std::printf("  %-28s %9.0f edges %9.1f ns per edge\n", scene.name.c_str(), edges, time->second * 1e6 / edges);
    }
  }

 private:
  const std::vector<CrossingScene>* scenes_;
  std::map<std::string, double> times_;     // in the benchmarks' unit, milliseconds
  std::map<std::string, double> counters_;  // by case name and counter
};

}  // namespace

int main(int argc, char** argv) {
  static const std::vector<CrossingScene> scenes = MakeScenes();
  for (const CrossingScene& s : scenes) {
    for (bool plain : {true, false}) {
      if (plain && !s.plain) continue;
      benchmark::RegisterBenchmark(("Crossings/" + s.name + (plain ? "/plain" : "/search")).c_str(), BM_Crossings,
                                   &s, plain)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(&scenes);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
