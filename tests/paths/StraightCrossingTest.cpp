// The grid search against the plain loop on straight-edged scenes, bit for bit: rectangle and
// hexagon grids whose edges are collinear across paths (also turned, so that they differ by
// rounding), nearly collinear long edges end to end, long edges near the grid's coordinate
// bound, tiny and not finite, long straight paths searched for their own crossings, and a
// dense scene where most crossings are duplicates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "paths/CrossingScenes.h"

namespace {

using namespace crossing_scenes;

constexpr double kPi = 3.141592653589793;

Vec2 Turned(const Vec2& origin, double angle, double x, double y) {
  return Vec2{origin.x + std::cos(angle) * x - std::sin(angle) * y, origin.y + std::sin(angle) * x + std::cos(angle) * y};
}

// A closed path through the points, each side one straight segment or, now and then, two
// collinear ones.
FetchedPath SplitPolygon(Rng& rng, const std::vector<Vec2>& at, bool split) {
  std::vector<Vec2> pts;
  for (size_t i = 0; i < at.size(); ++i) {
    pts.push_back(at[i]);
    const Vec2& next = at[(i + 1) % at.size()];
    if (split && Chance(rng, 0.3)) pts.push_back(Vec2{(at[i].x + next.x) / 2, (at[i].y + next.y) / 2});
  }
  return Polyline(pts, true);
}

double DrawTurn(Rng& rng) {
  switch (DrawInt(rng, 0, 5)) {
    case 0: return 0;
    case 1: return kPi / 2;
    case 2: return kPi / 6;
    case 3: return kPi / 4;
    case 4: return 1e-9 * Draw(rng, -1, 1);
    default: return Draw(rng, 0, 2 * kPi);
  }
}

// Rectangles side by side as a Repeater makes them, the corner of each copy worked out on its
// own so that shared sides are collinear exactly, or up to rounding when the grid is turned;
// the gaps between them lie around the prefilter's 0.01 px.
Scene RectangleGridScene(Rng& rng) {
  Scene scene;
  const int across = DrawInt(rng, 2, 6), down = DrawInt(rng, 2, 5);
  const double w = Chance(rng, 0.5) ? DrawInt(rng, 4, 60) : Draw(rng, 4, 60);
  const double h = Chance(rng, 0.5) ? DrawInt(rng, 4, 60) : Draw(rng, 4, 60);
  const double gaps[] = {0, 0, 0, 0.004, 0.01, 0.0141, 0.02, Draw(rng, 0, 0.05)};
  const double gap = gaps[DrawInt(rng, 0, 7)];
  const double angle = DrawTurn(rng);
  const Vec2 origin{Chance(rng, 0.8) ? Draw(rng, -200, 200) : Draw(rng, -1e6, 1e6), Draw(rng, -200, 200)};
  const bool split = Chance(rng, 0.3);
  for (int j = 0; j < down; ++j) {
    for (int i = 0; i < across; ++i) {
      const double x0 = i * (w + gap), y0 = j * (h + gap);
      scene.paths.push_back(SplitPolygon(rng,
                                         {Turned(origin, angle, x0 + w, y0), Turned(origin, angle, x0 + w, y0 + h),
                                          Turned(origin, angle, x0, y0 + h), Turned(origin, angle, x0, y0)},
                                         split));
    }
  }
  AddHitsBefore(rng, origin, across * w, &scene);
  return scene;
}

// Hexagons sharing their sides, turned as a whole.
Scene HexagonGridScene(Rng& rng) {
  Scene scene;
  const double r = Draw(rng, 3, 40), angle = DrawTurn(rng);
  const Vec2 origin{Draw(rng, -100, 100), Draw(rng, -100, 100)};
  const int across = DrawInt(rng, 2, 5), down = DrawInt(rng, 2, 4);
  for (int j = 0; j < down; ++j) {
    for (int i = 0; i < across; ++i) {
      const double cx = i * 1.5 * r, cy = (j + (i % 2) * 0.5) * std::sqrt(3.0) * r;
      std::vector<Vec2> corners;
      for (int k = 0; k < 6; ++k) {
        corners.push_back(Turned(origin, angle, cx + r * std::cos(k * kPi / 3), cy + r * std::sin(k * kPi / 3)));
      }
      scene.paths.push_back(SplitPolygon(rng, corners, Chance(rng, 0.2)));
    }
  }
  AddHitsBefore(rng, origin, across * r * 1.5, &scene);
  return scene;
}

// How far B turns away from A's line: not at all (the two differ by rounding), by about the
// rounding of a direction, around the angle where a pair stops counting as nearly parallel
// (2^-45), a little more (where the rounding still moves the crossing by a pixel along long
// edges), or just enough for D to clear its threshold.
double DrawLineTurn(Rng& rng, double la, double lb) {
  const double sign = Chance(rng, 0.5) ? -1 : 1;
  switch (DrawInt(rng, 0, 4)) {
    case 0: return 0;
    case 1: return sign * Draw(rng, 1e-17, 1e-15);
    case 2: return sign * std::ldexp(Draw(rng, 1, 2), DrawInt(rng, -47, -42));
    case 3: return sign * std::ldexp(Draw(rng, 1, 2), DrawInt(rng, -41, -34));
    default: return sign * Draw(rng, 1, 1.5) * 1e-12 / (la * lb);
  }
}

// Long edges on nearly one line, end to end with gaps from a hundredth of a pixel to the
// length of an edge, at lengths from 16 to 4,096 px. Where the edge test's rounding rules, it
// accepts edges far apart along the line whenever their segments' boxes pass the prefilter: a
// single edge's box only passes next to it, but a curve's segment or a box wider than its edge
// reaches further, and so do the accepted pairs.
Scene LongGapScene(Rng& rng) {
  Scene scene;
  // Groups far from the scene's middle, where a small turn moves a line's distance from it most.
  const double spread = Chance(rng, 0.3) ? 1e6 : 300;
  for (int g = DrawInt(rng, 1, 3); g > 0; --g) {
    const double angle = Chance(rng, 0.3) ? DrawInt(rng, 0, 7) * kPi / 4 : Draw(rng, 0, 2 * kPi);
    Vec2 d{std::cos(angle), std::sin(angle)};
    Vec2 n{-d.y, d.x};
    const double la = std::ldexp(Draw(rng, 1, 2), DrawInt(rng, 4, 11));
    const double lb = std::ldexp(Draw(rng, 1, 2), DrawInt(rng, 4, 11));
    const double gaps[] = {Draw(rng, 0, 0.02), Draw(rng, 0.02, 1), Draw(rng, 0, 0.07) * (la + lb), Draw(rng, 0, la),
                           Draw(rng, 0, 1e-4) * (la + lb)};
    const double gap = gaps[DrawInt(rng, 0, 4)];
    const double turn = DrawLineTurn(rng, la, lb);
    std::vector<Vec2> pa, pb;
    const Vec2 a0{Draw(rng, -spread, spread), Draw(rng, -spread, spread)};
    const Vec2 a1{a0.x + la * d.x, a0.y + la * d.y};
    const Vec2 b0{a1.x + gap * d.x, a1.y + gap * d.y};
    Vec2 b1{b0.x + lb * std::cos(angle + turn), b0.y + lb * std::sin(angle + turn)};
    // A vertical line whose edges lean either way by one unit in the last place: their
    // directions lie at the two ends of the range the collinear index keys.
    if (Chance(rng, 0.1)) {
      const double x = std::round(a0.x);
      pa = {Vec2{x, a0.y}, Vec2{x, a0.y + la}};
      b1 = Vec2{std::nextafter(x, Chance(rng, 0.5) ? -1e300 : 1e300), a0.y + la + gap + lb};
      pb = {Vec2{x, a0.y + la + gap}, b1};
      d = Vec2{0, 1};
      n = Vec2{-1, 0};
    } else {
      pa = {a0, a1};
      pb = {b0, b1};
    }
    if (Chance(rng, 0.3)) std::swap(pa[0], pa[1]);
    if (Chance(rng, 0.3)) std::swap(pb[0], pb[1]);
    // A point off the line past the other edge's far end makes a segment's box reach over it.
    const double off = Draw(rng, 0.5, 5) * (Chance(rng, 0.5) ? 1 : -1);
    const Vec2 pastB{b1.x + 2 * d.x + off * n.x, b1.y + 2 * d.y + off * n.y};
    const Vec2 beforeA{a0.x - 2 * d.x + off * n.x, a0.y - 2 * d.y + off * n.y};
    FlatSegment sa = RawSegment(pa), sb = RawSegment(pb);
    switch (DrawInt(rng, 0, 3)) {
      case 0: break;  // single edges
      case 1: sa = RawSegment({pa[0], pa[1], pastB}); break;
      case 2: sb = RawSegment({beforeA, pb[0], pb[1]}); break;
      default:  // a box wider than its one edge
        sa.loX = std::min(sa.loX, pastB.x);
        sa.hiX = std::max(sa.hiX, pastB.x);
        sa.loY = std::min(sa.loY, pastB.y);
        sa.hiY = std::max(sa.hiY, pastB.y);
    }
    if (Chance(rng, 0.25)) {
      // Both on one path, a detour between them.
      FetchedPath path;
      path.segments = {sa, RawSegment({sa.points.back(), Vec2{a1.x + 30 * n.x, a1.y + 30 * n.y}, sb.points.front()}),
                       sb};
      path.open = Chance(rng, 0.5) ? 1 : 0;
      if (path.open == 0) path.segments.push_back(RawSegment({sb.points.back(), sa.points.front()}));
      scene.paths.push_back(path);
      continue;
    }
    FetchedPath first, second;
    first.segments.push_back(sa);
    second.segments.push_back(sb);
    if (Chance(rng, 0.5)) std::swap(first, second);
    scene.paths.push_back(first);
    scene.paths.push_back(second);
  }
  AddHitsBefore(rng, Vec2{0, 0}, spread, &scene);
  return scene;
}

// Many pairs of long edges, each pair on its own line, turned from each other by 2^-40 to
// 2^-35 and end to end with gaps of up to 2e-4 of their lengths: so little turned that the
// edge test's rounding moves their crossing by up to a pixel or two along the line, and still
// too much for neighbouring keys of the collinear index. One edge of each pair sits in a
// segment whose box reaches over the other, so the prefilter passes; only the lengthened
// regions of the grid bring such a pair together. With inRuns set, both edges sit in segments
// of two edges, which the grid takes as runs, so the boxes that a run's edges are paired by
// must be lengthened too. (Along the axes such pairs never cross across a gap: one of the two
// products of D is then near 0, so the test computes t and s almost exactly.)
Scene LengthenedGapScene(Rng& rng, bool inRuns) {
  Scene scene;
  for (int g = 0; g < 20; ++g) {
    const double angle = Draw(rng, 0, 2 * kPi);
    const Vec2 d{std::cos(angle), std::sin(angle)}, n{-d.y, d.x};
    const double la = Draw(rng, 1000, 4000), lb = Draw(rng, 1000, 4000);
    const double turn = std::ldexp(Draw(rng, 1, 2), DrawInt(rng, -40, -36)) * (Chance(rng, 0.5) ? -1 : 1);
    const double gap = Draw(rng, 0, 2e-4) * (la + lb);
    // In runs, spread over a square, so that edges lie far apart for their length (which is
    // where the grid takes runs) while coordinates stay small enough for the rounding to rule.
    const Vec2 spot = inRuns ? Vec2{(g % 5 - 2) * 40000.0, (g / 5 - 2) * 40000.0} : Vec2{g * 10000.0, 0};
    const Vec2 a0{spot.x + Draw(rng, -100, 100), spot.y + Draw(rng, -100, 100)};
    const Vec2 a1{a0.x + la * d.x, a0.y + la * d.y};
    const Vec2 b0{a1.x + gap * d.x, a1.y + gap * d.y};
    const Vec2 b1{b0.x + lb * std::cos(angle + turn), b0.y + lb * std::sin(angle + turn)};
    const Vec2 pastB{b1.x + 2 * d.x + 3 * n.x, b1.y + 2 * d.y + 3 * n.y};
    const Vec2 beforeA{a0.x - 2 * d.x - 3 * n.x, a0.y - 2 * d.y - 3 * n.y};
    FetchedPath first, second;
    first.segments.push_back(RawSegment({a0, a1, pastB}));
    second.segments.push_back(inRuns ? RawSegment({beforeA, b0, b1}) : RawSegment({b0, b1}));
    if (Chance(rng, 0.5)) std::swap(first, second);
    scene.paths.push_back(first);
    scene.paths.push_back(second);
  }
  return scene;
}

// Long straight polylines crossing, placed around a coordinate: near the grid's bound of 2^32
// (on both sides of it), at tiny scale, or at the origin; some points are not finite.
Scene FarAndTinyScene(Rng& rng) {
  Scene scene;
  const double bound = 4294967296.0;
  const double centres[] = {bound - Draw(rng, 0, 3000), -bound + Draw(rng, 0, 3000), bound + Draw(rng, 0, 3000), 0};
  const double centre = centres[DrawInt(rng, 0, 3)];
  const double scale = Chance(rng, 0.25) ? 1e-6 : 1;
  const double wild[] = {kNaN, kInf, -kInf, 1e300};
  for (int i = DrawInt(rng, 2, 6); i > 0; --i) {
    std::vector<Vec2> pts;
    for (int k = DrawInt(rng, 2, 6); k > 0; --k) {
      pts.push_back(Vec2{centre + scale * Draw(rng, -2000, 2000), centre + scale * Draw(rng, -2000, 2000)});
      if (Chance(rng, 0.05)) (Chance(rng, 0.5) ? pts.back().x : pts.back().y) = wild[DrawInt(rng, 0, 3)];
    }
    scene.paths.push_back(Polyline(pts, Chance(rng, 0.5)));
  }
  AddHitsBefore(rng, Vec2{centre, centre}, 2000 * scale, &scene);
  return scene;
}

// One long path of straight edges along a few directions, turning back along its own line now
// and then, so that its edges overlap collinearly, cross and touch.
Scene StraightSelfScene(Rng& rng) {
  Scene scene;
  std::vector<Vec2> pts{Vec2{0, 0}};
  const double dirs[] = {0, kPi / 2, kPi / 4, kPi, 3 * kPi / 2, Draw(rng, 0, 2 * kPi)};
  for (int k = DrawInt(rng, 4, 40); k > 0; --k) {
    const double angle = dirs[DrawInt(rng, 0, 5)];
    const double length = std::ldexp(Draw(rng, 1, 2), DrawInt(rng, 2, 10));
    const Vec2 p = pts.back();
    pts.push_back(Vec2{p.x + length * std::cos(angle), p.y + length * std::sin(angle)});
    if (Chance(rng, 0.2)) pts.push_back(Vec2{p.x + 0.5 * length * std::cos(angle), p.y + 0.5 * length * std::sin(angle)});
  }
  scene.paths.push_back(Polyline(pts, Chance(rng, 0.5)));
  if (Chance(rng, 0.3)) scene.paths.push_back(Polyline({pts[1], pts[pts.size() / 2]}, false));
  AddHitsBefore(rng, Vec2{0, 0}, 500, &scene);
  return scene;
}

// Copies of a small ellipse turned about its centre: thousands of crossings, most of them
// within 1.5 px of an earlier one, so the search drops them by the cover of earlier hits.
Scene TurnedEllipsesScene(Rng& rng) {
  Scene scene;
  const int copies = DrawInt(rng, 50, 64);
  const double rx = Draw(rng, 15, 25), ry = Draw(rng, 6, 12), k = 0.5522847498307936;
  const double step = Draw(rng, 1, 7) * kPi / 180;
  for (int c = 0; c < copies; ++c) {
    const double a = c * step;
    const auto at = [a](double x, double y) { return Turned(Vec2{0, 0}, a, x, y); };
    const auto vertex = [&at](Vec2 p, Vec2 in, Vec2 out) {
      const Vec2 q = at(p.x, p.y), i = at(in.x, in.y), o = at(out.x, out.y);
      return PF_PathVertex{q.x, q.y, i.x, i.y, o.x, o.y};
    };
    scene.paths.push_back(FlattenedPath({vertex({0, -ry}, {-rx * k, -ry}, {rx * k, -ry}),
                                         vertex({rx, 0}, {rx, -ry * k}, {rx, ry * k}),
                                         vertex({0, ry}, {rx * k, ry}, {-rx * k, ry}),
                                         vertex({-rx, 0}, {-rx, ry * k}, {-rx, -ry * k})},
                                        true));
  }
  return scene;
}

struct Family {
  const char* name;
  Scene (*make)(Rng&);
  int cases;
};

const Family kFamilies[] = {
    {"rectangle grids", RectangleGridScene, 120},
    {"hexagon grids", HexagonGridScene, 80},
    {"long gaps", LongGapScene, 1500},
    {"lengthened gaps", [](Rng& rng) { return LengthenedGapScene(rng, false); }, 300},
    {"lengthened gaps in runs", [](Rng& rng) { return LengthenedGapScene(rng, true); }, 300},
    {"far and tiny", FarAndTinyScene, 300},
    {"straight self", StraightSelfScene, 400},
    {"turned ellipses", TurnedEllipsesScene, 2},
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

class StraightCrossingScenes : public ::testing::TestWithParam<Family> {};

TEST_P(StraightCrossingScenes, GiveThePlainHits) {
  const Family& f = GetParam();
  FamilyCounts counts;
  ASSERT_TRUE(CompareFamily(f.name, f.cases, 7919u, f.make, false, &counts));
  EXPECT_GT(counts.hits + counts.selfHits, 0u);
  std::printf("%zu hits, %zu self hits\n", counts.hits, counts.selfHits);
}

std::string FamilyName(const ::testing::TestParamInfo<Family>& info) { return TestNameOf(info.param.name); }

INSTANTIATE_TEST_SUITE_P(Seeded, StraightCrossingScenes, ::testing::ValuesIn(kFamilies), FamilyName);

// Rows 4 px apart and columns 1.505 px apart, each line doubled 0.3 px away and made of short
// edges, with a hit from before the search 1.51 px from every lattice point (and from the
// next one along its row): of the 6,400 crossings only the 1,600 on the lattice are kept, the
// doubled lines' all fall within 1.4 px of a kept one or of a hit from before. Once most
// crossings found are duplicates, the search drops them by the cover of earlier hits, which
// reaches over most of each row's edges but must leave the lattice points, just beyond 1.5 px.
TEST(StraightCrossing, CoverOfEarlierHitsLeavesCrossingsJustBeyondReach) {
  const int lines = 40;
  const double across = 4, down = 1.505, rise = std::sqrt(1.51 * 1.51 - 0.75 * 0.75);
  const auto line = [](double at, double length, bool horizontal) {
    std::vector<Vec2> pts;
    for (double d = -1; d <= length; d += 1.6) pts.push_back(horizontal ? Vec2{d, at} : Vec2{at, d});
    return Polyline(pts, false);
  };
  Scene scene;
  for (int i = 0; i < lines; ++i) {
    scene.paths.push_back(line(i * across, down * lines + 2, true));
    scene.paths.push_back(line(i * across + 0.3, down * lines + 2, true));
  }
  for (int j = 0; j < lines; ++j) {
    scene.paths.push_back(line(j * down, across * lines + 2, false));
    scene.paths.push_back(line(j * down + 0.3, across * lines + 2, false));
  }
  for (int i = 0; i < lines; ++i) {
    for (int j = 0; j < lines; ++j) scene.before.push_back(Hit{j * down + 0.75, i * across + rise, 0, 0});
  }
  std::vector<Hit> want = scene.before;
  FindAllIntersectionsPlain(scene.paths, false, &want);
  ASSERT_EQ(want.size(), scene.before.size() + size_t(lines) * lines);
  // Chunk by chunk, the order in which the cover of earlier hits is kept.
  EXPECT_TRUE(Same(GridAll(scene, false, GridOrder::kChunkByChunk), want, scene.before.size(), false));
}

}  // namespace
