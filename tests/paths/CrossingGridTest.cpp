// The grid search against the plain loop: seeded random and adversarial scenes, hit lists
// compared bit for bit (and with HitsIdentical where no hit is NaN), for the search between
// paths with and without the self search, for a path's own search, and through the public
// entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "paths/CrossingScenes.h"

namespace {

using namespace crossing_scenes;

// A path through vertices with random handles (or none), flattened as the readers do.
FetchedPath CurvedPath(Rng& rng, const std::vector<Vec2>& at, double handle, double straightShare, bool integral,
                       bool closed) {
  const auto h = [&] {
    const double v = Draw(rng, -handle, handle);
    return integral ? std::round(v) : v;
  };
  std::vector<PF_PathVertex> v;
  for (const Vec2& p : at) {
    if (Chance(rng, straightShare)) {
      v.push_back(Corner(p.x, p.y));
    } else {
      v.push_back(PF_PathVertex{p.x, p.y, p.x + h(), p.y + h(), p.x + h(), p.y + h()});
    }
  }
  return FlattenedPath(v, closed);
}

// Vertices within reach of a centre; some repeat the one before (zero-length edges).
std::vector<Vec2> Vertices(Rng& rng, int count, Vec2 centre, double reach, bool integral) {
  std::vector<Vec2> v;
  for (int i = 0; i < count; ++i) {
    if (!v.empty() && Chance(rng, 0.1)) {
      v.push_back(v.back());
      continue;
    }
    Vec2 p{centre.x + Draw(rng, -reach, reach), centre.y + Draw(rng, -reach, reach)};
    if (integral) p = Vec2{std::round(p.x), std::round(p.y)};
    v.push_back(p);
  }
  return v;
}

// Curved paths of a few segments spread over an area: sparse when the area is wide for their
// reach, dense when it is not. Offset and scale move the whole scene far out or shrink it.
Scene CurveScene(Rng& rng, int paths, double area, double reach, double offset, double scale,
                 double straightShare = 0.2) {
  Scene scene;
  for (int i = 0; i < paths; ++i) {
    const Vec2 centre{offset + scale * Draw(rng, 0, area), offset + scale * Draw(rng, 0, area)};
    const std::vector<Vec2> at = Vertices(rng, DrawInt(rng, 2, 7), centre, scale * reach, false);
    scene.paths.push_back(CurvedPath(rng, at, scale * reach / 2, straightShare, false, Chance(rng, 0.5)));
  }
  AddHitsBefore(rng, Vec2{offset + scale * area / 2, offset + scale * area / 2}, scale * area / 2, &scene);
  return scene;
}

// Whole-pixel vertices and handles in a small square: edges touch at end points, run along
// each other and cross exactly at vertices.
Scene LatticeScene(Rng& rng) {
  Scene scene;
  const int paths = DrawInt(rng, 2, 8);
  for (int i = 0; i < paths; ++i) {
    const std::vector<Vec2> at = Vertices(rng, DrawInt(rng, 2, 8), Vec2{10, 10}, 10, true);
    scene.paths.push_back(CurvedPath(rng, at, 4, 0.7, true, Chance(rng, 0.5)));
  }
  // Long axis-parallel polylines on whole pixels, overlapping the others.
  for (int i = DrawInt(rng, 0, 3); i > 0; --i) {
    std::vector<Vec2> pts;
    for (int k = 0; k < 6; ++k) pts.push_back(Vec2{double(DrawInt(rng, 0, 20)), double(DrawInt(rng, 0, 20))});
    for (size_t k = 1; k < pts.size(); k += 2) pts[k].y = pts[k - 1].y;
    scene.paths.push_back(Polyline(pts, Chance(rng, 0.5)));
  }
  AddHitsBefore(rng, Vec2{10, 10}, 12, &scene);
  return scene;
}

// Edges a whisker from parallel, placed end to end, side by side or overlapping, at lengths
// where the edge test's rounding is largest next to its 1e-12 threshold; some pieces are long
// single edges, the others chains of short ones.
Scene NearlyParallelScene(Rng& rng) {
  Scene scene;
  const double base = Chance(rng, 0.5) ? 0 : Draw(rng, -1e6, 1e6);
  const int groups = DrawInt(rng, 1, 4);
  for (int g = 0; g < groups; ++g) {
    const Vec2 origin{base + Draw(rng, -20, 20), base + Draw(rng, -20, 20)};
    const double angle = Draw(rng, -3.2, 3.2);
    const int pieces = DrawInt(rng, 2, 5);
    for (int k = 0; k < pieces; ++k) {
      const double length = std::pow(2.0, Draw(rng, -2, 7));
      const double tilt = angle + Draw(rng, -1, 1) * (Chance(rng, 0.5) ? 1e-12 / (length * length) : 1e-9);
      const double along = Draw(rng, -length, 2 * length);
      const double side = Chance(rng, 0.5) ? 0 : Draw(rng, -0.02, 0.02) * (Chance(rng, 0.5) ? 1 : 1e-9);
      const Vec2 dir{std::cos(angle), std::sin(angle)};
      const Vec2 start{origin.x + along * dir.x - side * dir.y, origin.y + along * dir.y + side * dir.x};
      const int edges = Chance(rng, 0.5) ? 1 : DrawInt(rng, 2, 40);
      std::vector<Vec2> pts;
      for (int e = 0; e <= edges; ++e) {
        const double d = length * e / edges;
        pts.push_back(Vec2{start.x + d * std::cos(tilt), start.y + d * std::sin(tilt)});
      }
      FetchedPath path;
      path.segments.push_back(RawSegment(pts));
      scene.paths.push_back(path);
    }
  }
  AddHitsBefore(rng, Vec2{base, base}, 20, &scene);
  return scene;
}

// Edges on nearly one line, end to end with a gap of a fraction of a pixel, turned by just
// enough that D clears its 1e-12 threshold. There the test's rounding moves t and s by a few
// hundredths, so now and then it accepts two edges that lie apart: the plain loop reports such
// a crossing, and so must the grid. The two edges sit on two paths or, with a detour between
// them, on one.
Scene GapScene(Rng& rng) {
  Scene scene;
  for (int k = DrawInt(rng, 2, 6); k > 0; --k) {
    // Mostly lengths the grid takes (|dx| + |dy| <= 16) and long enough for the rounding to
    // reach past 0.02 px.
    const double longest = Chance(rng, 0.8) ? 11 : 16;
    const double la = Draw(rng, 8, longest), lb = Draw(rng, 8, longest), angle = Draw(rng, -3.2, 3.2);
    const Vec2 d{std::cos(angle), std::sin(angle)};
    const Vec2 a0{Draw(rng, -100, 100), Draw(rng, -100, 100)};
    const Vec2 a1{a0.x + la * d.x, a0.y + la * d.y};
    const double gap = Chance(rng, 0.7) ? Draw(rng, 0.021, 0.1) : Draw(rng, 0.0, 0.5);
    const double turn = Draw(rng, 1, 1.5) * 1e-12 / (la * lb) * (Chance(rng, 0.5) ? -1 : 1);
    const Vec2 b0{a1.x + gap * d.x, a1.y + gap * d.y};
    const Vec2 b1{b0.x + lb * std::cos(angle + turn), b0.y + lb * std::sin(angle + turn)};
    if (Chance(rng, 0.3)) {
      const Vec2 away{a1.x - 20 * d.y, a1.y + 20 * d.x};
      FetchedPath path;
      path.segments.push_back(RawSegment({a0, a1, away, b0, b1}));
      path.open = Chance(rng, 0.5) ? 1 : 0;
      if (path.open == 0) path.segments.push_back(RawSegment({b1, a0}));
      scene.paths.push_back(path);
      continue;
    }
    FetchedPath first, second;
    first.segments.push_back(RawSegment({Vec2{a0.x - d.y, a0.y + d.x}, a0, a1}));
    second.segments.push_back(RawSegment({b0, b1}));
    if (Chance(rng, 0.5)) std::swap(first, second);
    scene.paths.push_back(first);
    scene.paths.push_back(second);
  }
  AddHitsBefore(rng, Vec2{0, 0}, 110, &scene);
  return scene;
}

// Curves mixed with points that are not finite, boxes that are not finite or lie, and
// coordinates whose products overflow.
Scene WildScene(Rng& rng) {
  Scene scene = CurveScene(rng, DrawInt(rng, 2, 6), 100, 40, 0, 1);
  const double wild[] = {kNaN, kInf, -kInf, 1e300, -1e300, 1e154, 1e18};
  for (FetchedPath& path : scene.paths) {
    for (FlatSegment& s : path.segments) {
      if (Chance(rng, 0.15)) {
        Vec2& p = s.points[static_cast<size_t>(DrawInt(rng, 0, static_cast<int>(s.points.size()) - 1))];
        (Chance(rng, 0.5) ? p.x : p.y) = wild[DrawInt(rng, 0, 6)];
        if (Chance(rng, 0.5)) s = RawSegment(s.points);
      }
      if (Chance(rng, 0.05)) s.loX = wild[DrawInt(rng, 0, 2)];
      if (Chance(rng, 0.05)) std::swap(s.loY, s.hiY);
    }
  }
  return scene;
}

// Long straight edges crossing short curved ones, so the grid and the edges it leaves out meet.
Scene LongEdgeScene(Rng& rng) {
  Scene scene = CurveScene(rng, DrawInt(rng, 2, 6), 200, 50, 0, 1);
  for (int i = DrawInt(rng, 1, 4); i > 0; --i) {
    std::vector<Vec2> pts;
    for (int k = DrawInt(rng, 2, 5); k > 0; --k) pts.push_back(Vec2{Draw(rng, -50, 250), Draw(rng, -50, 250)});
    scene.paths.insert(scene.paths.begin() + DrawInt(rng, 0, static_cast<int>(scene.paths.size())),
                       Polyline(pts, Chance(rng, 0.5)));
  }
  return scene;
}

struct Style {
  const char* name;
  Scene (*make)(Rng&);
  int cases;
  bool mayHoldNaN;
  bool findsHits = true;  // edges of 1e-300 px never reach the 1e-12 threshold
};

const Style kStyles[] = {
    {"sparse", [](Rng& r) { return CurveScene(r, DrawInt(r, 2, 12), 1000, 30, 0, 1); }, 600, false},
    {"dense", [](Rng& r) { return CurveScene(r, DrawInt(r, 2, 10), 40, 30, 0, 1); }, 600, false},
    {"lattice", LatticeScene, 800, false},
    {"nearly parallel", NearlyParallelScene, 1500, false},
    {"gaps", GapScene, 2000, false},
    {"far 5e9", [](Rng& r) { return CurveScene(r, DrawInt(r, 2, 6), 60, 30, 5e9, 1); }, 300, false},
    {"far 1e12", [](Rng& r) { return CurveScene(r, DrawInt(r, 2, 6), 60, 30, 1e12, 1); }, 300, false},
    // Every curve edge here is far longer than the grid takes: mostly straight, to stay quick.
    {"huge 1e150", [](Rng& r) { return CurveScene(r, DrawInt(r, 2, 4), 60, 30, 0, 1e150, 0.9); }, 100, false},
    {"small 1e-4", [](Rng& r) { return CurveScene(r, DrawInt(r, 2, 6), 60, 30, 0, 1e-4); }, 100, false},
    {"tiny 1e-300", [](Rng& r) { return CurveScene(r, DrawInt(r, 2, 6), 60, 30, 0, 1e-300); }, 100, false, false},
    {"long edges", LongEdgeScene, 500, false},
    {"wild", WildScene, 500, true},
};

void PrintTo(const Style& st, std::ostream* os) { *os << st.name; }

class CrossingGridScenes : public ::testing::TestWithParam<Style> {};

TEST_P(CrossingGridScenes, GiveThePlainHits) {
  const Style& st = GetParam();
  FamilyCounts counts;
  ASSERT_TRUE(CompareFamily(st.name, st.cases, 1000003u, st.make, st.mayHoldNaN, &counts));
  // A style that should find crossings must, or it compares nothing.
  EXPECT_EQ(counts.hits > 0, st.findsHits);
  std::printf("%zu hits, %zu self hits\n", counts.hits, counts.selfHits);
}

std::string StyleName(const ::testing::TestParamInfo<Style>& info) { return TestNameOf(info.param.name); }

INSTANTIATE_TEST_SUITE_P(Seeded, CrossingGridScenes, ::testing::ValuesIn(kStyles), StyleName);

// A zigzag of `lines` rows and one of as many columns, spacing apart, from (x, y): the turns
// and the closing edge lie outside the others, so each row crosses each column once.
std::vector<FetchedPath> Zigzags(int lines, double spacing, double x, double y) {
  const double extent = spacing * (lines + 1);
  std::vector<Vec2> rows, columns;
  for (int i = 0; i < lines; ++i) {
    const double at = spacing * (i + 0.5);
    const bool even = i % 2 == 0;
    rows.push_back(Vec2{x + (even ? 0 : extent), y + at});
    rows.push_back(Vec2{x + (even ? extent : 0), y + at});
    columns.push_back(Vec2{x + at, y + (even ? 0 : extent)});
    columns.push_back(Vec2{x + at, y + (even ? extent : 0)});
  }
  return {Polyline(rows, false), Polyline(columns, true)};
}

// Two zigzags across each other, 600 rows by 600 columns 1.7 px apart: 360,000 crossings
// between one pair of paths, all in one chunk of the plain order.
TEST(CrossingGrid, ChunkOfHundredsOfThousandsOfCrossingsGivesThePlainHits) {
  const int lines = 600;
  Scene scene;
  scene.paths = Zigzags(lines, 1.7, 0, 0);
  std::vector<Hit> want;
  FindAllIntersectionsPlain(scene.paths, true, &want);
  ASSERT_EQ(want.size(), size_t(lines) * lines);  // the turns and the closing edge lie outside the others
  for (const GridOrder order : kBothOrders) EXPECT_TRUE(Same(GridAll(scene, true, order), want, 0, false));
}

// Tens of thousands of crossings found at once, where the search looks for points found more
// than once in a few stretches of them before it drops them all: every point found by four
// pairs (each zigzag drawn twice), and a lattice without repeats but for a small corner of
// doubled lines, whose repeats the stretches miss and the duplicate rule drops.
TEST(CrossingGrid, ManyCrossingsWithAndWithoutRepeatedPointsGiveThePlainHits) {
  std::vector<Scene> scenes(2);
  for (const FetchedPath& p : Zigzags(120, 2, 0, 0)) scenes[0].paths.insert(scenes[0].paths.end(), 2, p);
  scenes[1].paths = Zigzags(200, 2, 0, 0);
  for (const FetchedPath& p : Zigzags(6, 3, 500, 0)) scenes[1].paths.insert(scenes[1].paths.end(), 2, p);
  for (const Scene& scene : scenes) {
    std::vector<Hit> want;
    FindAllIntersectionsPlain(scene.paths, true, &want);
    EXPECT_GT(want.size(), 14000u);
    for (const GridOrder order : kBothOrders) EXPECT_TRUE(Same(GridAll(scene, true, order), want, 0, false));
  }
}

// Thousands of crossings in one chunk between segments of many edges each, and as many in one
// path's own chunk: the order within a chunk by segment of A, segment of B, then edge of A and
// edge of B, however those are numbered.
TEST(CrossingGrid, ChunksOfThousandsOfCrossingsOnSegmentsOfManyEdgesGiveThePlainHits) {
  const auto inSegments = [](const FetchedPath& polyline, size_t edges) {
    std::vector<Vec2> pts;
    for (const FlatSegment& seg : polyline.segments) pts.push_back(seg.points.front());
    pts.push_back(polyline.segments.back().points.back());
    FetchedPath path;
    for (size_t from = 0; from + 1 < pts.size(); from += edges) {
      const size_t to = std::min(from + edges, pts.size() - 1);
      path.segments.push_back(RawSegment(std::vector<Vec2>(pts.begin() + static_cast<std::ptrdiff_t>(from),
                                                           pts.begin() + static_cast<std::ptrdiff_t>(to) + 1)));
    }
    path.open = 1;
    return path;
  };
  const std::vector<FetchedPath> zigzags = Zigzags(90, 2, 0, 0), apart = Zigzags(90, 2, 1000, 0);
  Scene scene;
  scene.paths = {inSegments(zigzags[0], 7), inSegments(zigzags[1], 5)};
  // Another two as one path, for its own crossings.
  FetchedPath both = inSegments(apart[0], 6);
  const FetchedPath columns = inSegments(apart[1], 9);
  both.segments.push_back(RawSegment({both.segments.back().points.back(), columns.segments[0].points[0]}));
  both.segments.insert(both.segments.end(), columns.segments.begin(), columns.segments.end());
  scene.paths.push_back(both);
  std::vector<Hit> want;
  FindAllIntersectionsPlain(scene.paths, true, &want);
  EXPECT_GE(want.size(), 2u * 90 * 90);
  for (const GridOrder order : kBothOrders) EXPECT_TRUE(Same(GridAll(scene, true, order), want, 0, false));
}

}  // namespace
