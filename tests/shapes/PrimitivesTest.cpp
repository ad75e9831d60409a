/*
 * Tests how a shape walk turns ellipse, rectangle, star, polygon and path items into OpPaths,
 * checking vertex positions and absolute tangent points against hand-worked values. Each test
 * builds one stream item with the sim factories and passes it to WalkOne. WalkOne replaces the
 * fixture's contents with that item, walks, runs the fixture's order check and clears the host
 * ledger, so a test can call it many times in a loop. The y axis points down, so "clockwise" means
 * clockwise on screen.
 */
#include <cmath>
#include <limits>

#include "ShapeWalkFixture.h"
#include "shapes/Primitives.h"

using sim::MakeEllipse;
using sim::MakeRect;
using sim::MakeStar;
using sim::StarShape;

namespace {

// Handle length of a quarter-circle cubic arc as a fraction of its radius: an ellipse of half-size
// 50 by 25 gets handles 50·K and 25·K long.
constexpr double K = 0.5522847498307936;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares the position and both tangent points, all in absolute coordinates, within 1e-9; what
// labels any failure.
void ExpectVertex(const PF_PathVertex& v, double x, double y, double ix, double iy, double ox, double oy,
                  const std::string& what) {
  EXPECT_NEAR(v.x, x, 1e-9) << what;
  EXPECT_NEAR(v.y, y, 1e-9) << what;
  EXPECT_NEAR(v.tan_in_x, ix, 1e-9) << what;
  EXPECT_NEAR(v.tan_in_y, iy, 1e-9) << what;
  EXPECT_NEAR(v.tan_out_x, ox, 1e-9) << what;
  EXPECT_NEAR(v.tan_out_y, oy, 1e-9) << what;
}

// The midpoint of the cubic from a to b.
sim::Vec2d Midpoint(const PF_PathVertex& a, const PF_PathVertex& b) {
  // Bezier value at t = 1/2: (P0 + 3·P1 + 3·P2 + P3) / 8, with a's out handle and b's in handle as
  // the control points.
  return {(a.x + 3 * a.tan_out_x + 3 * b.tan_in_x + b.x) / 8, (a.y + 3 * a.tan_out_y + 3 * b.tan_in_y + b.y) / 8};
}

}  // namespace

class PrimitiveTest : public ShapeWalkTest {
 protected:
  // Clearing the children first makes each call walk only the new item, however many times a test
  // calls it.
  std::vector<OpPath> WalkOne(std::unique_ptr<sim::StreamNode> item) {
    contents->children.clear();
    contents->Add(std::move(item));
    std::vector<OpPath> paths = Walk().paths;
    ExpectInnermostFirst();
    // Clearing the ledger means the next walk starts from an empty ledger.
    host.ledger().Clear();
    return paths;
  }
};

TEST_F(PrimitiveTest, EllipseHasFourVerticesClockwiseFromTheTop) {
  // A negative size gives the same vertices, so the size's sign has no effect on the ellipse.
  for (double sign : {1.0, -1.0}) {
    const auto paths = WalkOne(MakeEllipse({100 * sign, 50 * sign}, {0, 0}));
    ASSERT_EQ(paths.size(), 1u);
    const OpPath& p = paths[0];
    EXPECT_EQ(p.closed, 1);
    EXPECT_EQ(p.scale, 1.0);
    EXPECT_EQ(p.reversed, 0);
    ASSERT_EQ(p.vertices.size(), 4u);
    // Size 100 by 50 gives half-axes 50 and 25; the top handles run horizontally, 50·K each side
    // of (0, -25).
    ExpectVertex(p.vertices[0], 0, -25, -50 * K, -25, 50 * K, -25, "top");
    ExpectVertex(p.vertices[1], 50, 0, 50, -25 * K, 50, 25 * K, "right");
    ExpectVertex(p.vertices[2], 0, 25, 50 * K, 25, -50 * K, 25, "bottom");
    ExpectVertex(p.vertices[3], -50, 0, -50, 25 * K, -50, -25 * K, "left");
  }
  // With zero size, every point collapses onto the position (7, 9), but four vertices are still
  // produced.
  const auto moved = WalkOne(MakeEllipse({0, 0}, {7, 9}));
  ASSERT_EQ(moved.size(), 1u);
  for (const PF_PathVertex& v : moved[0].vertices) ExpectVertex(v, 7, 9, 7, 9, 7, 9, "zero size");
}

TEST_F(PrimitiveTest, PrimitiveWithoutSizeAddsNothing) {
  auto ellipse = MakeEllipse({10, 10}, {0, 0});
  // Index 1 is the size stream; without it the walk yields no path at all.
  ellipse->children.erase(ellipse->children.begin() + 1);  // "ADBE Vector Ellipse Size"
  EXPECT_TRUE(WalkOne(std::move(ellipse)).empty());
  auto rect = MakeRect({10, 10}, {0, 0});
  rect->children.erase(rect->children.begin() + 1);  // "ADBE Vector Rect Size"
  EXPECT_TRUE(WalkOne(std::move(rect)).empty());
}

TEST_F(PrimitiveTest, RectangleCornersFollowTheRoundnessThreshold) {
  struct Case {
    double roundness;
    size_t vertices;
  };
  // The cases put the switch to rounded corners between 0.005 and 0.01; negative and NaN roundness
  // stay sharp, and a huge one still rounds.
  for (const Case& c : {Case{0.0, 4}, Case{0.005, 4}, Case{0.01, 8}, Case{-5, 4}, Case{kNaN, 4}, Case{1e9, 8}}) {
    const auto paths = WalkOne(MakeRect({100, 100}, {0, 0}, c.roundness));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].vertices.size(), c.vertices) << c.roundness;
    EXPECT_EQ(paths[0].closed, 1);
  }
  // Width -100 counts as 100, so with centre (10, 0) the x edges are 60 and -40 and the y edges
  // are ±20; the order starts at the top right and runs clockwise.
  const auto sharp = WalkOne(MakeRect({-100, 40}, {10, 0}));
  ASSERT_EQ(sharp[0].vertices.size(), 4u);
  ExpectVertex(sharp[0].vertices[0], 60, -20, 60, -20, 60, -20, "R,T");
  ExpectVertex(sharp[0].vertices[1], 60, 20, 60, 20, 60, 20, "R,B");
  ExpectVertex(sharp[0].vertices[2], -40, 20, -40, 20, -40, 20, "L,B");
  ExpectVertex(sharp[0].vertices[3], -40, -20, -40, -20, -40, -20, "L,T");
}

TEST_F(PrimitiveTest, RoundedRectangleSidesAreStraightAndCornersQuarterCircles) {
  // Corner radius 10 on a 100 by 100 box leaves straight sides from -40 to 40, each corner being a
  // quarter circle with handles g = 10·K long.
  const double r = 10, g = r * K;
  const auto paths = WalkOne(MakeRect({100, 100}, {0, 0}, r));
  ASSERT_EQ(paths[0].vertices.size(), 8u);
  const auto& v = paths[0].vertices;
  // Each side vertex has one handle on its arc side and the other on its own position, so the span
  // between a side's two vertices is straight.
  ExpectVertex(v[0], 50, -40, 50, -40 - g, 50, -40, "1");
  ExpectVertex(v[1], 50, 40, 50, 40, 50, 40 + g, "2");
  ExpectVertex(v[2], 40, 50, 40 + g, 50, 40, 50, "3");
  ExpectVertex(v[3], -40, 50, -40, 50, -40 - g, 50, "4");
  ExpectVertex(v[4], -50, 40, -50, 40 + g, -50, 40, "5");
  ExpectVertex(v[5], -50, -40, -50, -40, -50, -40 - g, "6");
  ExpectVertex(v[6], -40, -50, -40 - g, -50, -40, -50, "7");
  ExpectVertex(v[7], 40, -50, 40, -50, 40 + g, -50, "8");
  // Each corner arc's midpoint lies on the circle of radius r about its corner centre.
  const sim::Vec2d centres[] = {{40, 40}, {-40, 40}, {-40, -40}, {40, -40}};
  for (int c = 0; c < 4; ++c) {
    // Corner c spans v[1 + 2c] to v[2 + 2c]; for c = 3 that is v[7] to v[0], hence the modulo.
    const sim::Vec2d m = Midpoint(v[1 + 2 * c], v[(2 + 2 * c) % 8]);
    // The tolerance allows for the small radial error of a cubic quarter-circle at its midpoint.
    EXPECT_NEAR(std::hypot(m.x - centres[c].x, m.y - centres[c].y), r, r * 3e-4) << "corner " << c;
  }
}

TEST_F(PrimitiveTest, RoundnessIsLimitedByTheShortSide) {
  // Roundness 50 is cut to 20, half the short side of 40, so each short side shrinks to a
  // zero-length span at y = 0.
  const auto paths = WalkOne(MakeRect({100, 40}, {0, 0}, 50));
  const auto& v = paths[0].vertices;
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[0].x, 50.0);
  EXPECT_EQ(v[0].y, 0.0);
  EXPECT_EQ(v[1].y, 0.0);
  EXPECT_EQ(v[4].x, -50.0);
  EXPECT_EQ(v[4].y, 0.0);
  EXPECT_EQ(v[5].y, 0.0);
  EXPECT_NEAR(v[2].x, 30.0, 1e-12);  // R - r with r = 20
}

TEST_F(PrimitiveTest, StarAndPolygonVertexTables) {
  StarShape s;
  s.points = 5;
  s.outerRadius = 100;
  s.innerRadius = 50;
  auto star = WalkOne(MakeStar(s));
  ASSERT_EQ(star.size(), 1u);
  ASSERT_EQ(star[0].vertices.size(), 10u);
  EXPECT_EQ(star[0].closed, 1);
  for (size_t i = 0; i < 10; ++i) {
    // Vertices start at the top (-π/2) and step π/5 clockwise, alternating outer radius 100 on
    // even indices and inner radius 50 on odd ones.
    const double theta = -M_PI / 2 + static_cast<double>(i) * M_PI / 5;
    const double rho = i % 2 ? 50.0 : 100.0;
    ExpectVertex(star[0].vertices[i], rho * std::cos(theta), rho * std::sin(theta), rho * std::cos(theta),
                 rho * std::sin(theta), rho * std::cos(theta), rho * std::sin(theta), "star " + std::to_string(i));
  }

  // This type gives one vertex per point on the outer radius only.
  s.type = 2;
  s.outerRoundness = 50;
  s.innerRoundness = 80;  // not used by a polygon
  s.position = {10, 20};
  auto polygon = WalkOne(MakeStar(s));
  ASSERT_EQ(polygon[0].vertices.size(), 5u);
  // H = R·π/(2n)·roundness/100 = 100·π/10·0.5 ≈ 15.71.
  const double H = 100 * M_PI / 10 * 0.5;
  ExpectVertex(polygon[0].vertices[0], 10, -80, 10 - H, -80, 10 + H, -80, "polygon top");
  for (const PF_PathVertex& v : polygon[0].vertices) {
    EXPECT_NEAR(std::hypot(v.x - 10, v.y - 20), 100.0, 1e-9);
    // Handles are tangent to the circle, clockwise on screen, and H long.
    EXPECT_NEAR(std::hypot(v.tan_out_x - v.x, v.tan_out_y - v.y), H, 1e-9);
    // A zero dot product of the handle with the radius vector shows the handle is tangent to the
    // circle.
    EXPECT_NEAR((v.tan_out_x - v.x) * (v.x - 10) + (v.tan_out_y - v.y) * (v.y - 20), 0.0, 1e-9);
  }

  s.type = 1;
  // Rotating by 90 moves the top vertex to the right of the centre, (10 + 100, 20); its tangent
  // now points down.
  s.rotation = 90;
  s.innerRadius = 0;
  auto rotated = WalkOne(MakeStar(s));
  ExpectVertex(rotated[0].vertices[0], 110, 20, 110, 20 - H, 110, 20 + H, "rotated first vertex");
  // With inner radius 0, H is 0 whatever the inner roundness, so the inner vertices sit on the
  // centre with no handles.
  ExpectVertex(rotated[0].vertices[1], 10, 20, 10, 20, 10, 20, "inner vertex at the centre");
}

// Each star vertex takes the roundness of its own radius: H = rho pi / (2n) s / 100 along the
// clockwise tangent (-sin theta, cos theta), outer on even vertices and inner on odd ones.
TEST_F(PrimitiveTest, StarVerticesTakeTheRoundnessOfTheirRadius) {
  const struct {
    double outerRoundness, innerRoundness;
  } cases[] = {{50, 25}, {25, 50}, {0, 80}, {80, 0}, {-30, 60}};
  for (const auto& c : cases) {
    StarShape s;
    s.points = 4;
    s.position = {5, -5};
    s.outerRadius = 100;
    s.innerRadius = 40;
    s.outerRoundness = c.outerRoundness;
    s.innerRoundness = c.innerRoundness;
    const auto paths = WalkOne(MakeStar(s));
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].vertices.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
      const double theta = -M_PI / 2 + static_cast<double>(i) * M_PI / 4;
      const bool inner = i % 2 == 1;
      const double rho = inner ? 40.0 : 100.0;
      // For example, outer roundness 50 gives h = 100·π/8·0.5 ≈ 19.63; a negative roundness gives
      // a negative h, turning both handles round.
      const double h = rho * M_PI / 8 * (inner ? c.innerRoundness : c.outerRoundness) / 100;
      const double x = 5 + rho * std::cos(theta), y = -5 + rho * std::sin(theta);
      const double ux = -std::sin(theta), uy = std::cos(theta);
      ExpectVertex(paths[0].vertices[i], x, y, x - h * ux, y - h * uy, x + h * ux, y + h * uy,
                   "roundness " + std::to_string(c.outerRoundness) + "/" + std::to_string(c.innerRoundness) +
                       " vertex " + std::to_string(i));
    }
  }
}

TEST_F(PrimitiveTest, StarTypeAndPointsAreRounded) {
  struct Case {
    double type, points;
    size_t vertices;  // 0: no path
  };
  // Points round half up with a floor of 3 (2.4 gives 6 vertices, 0 gives 6, 3.5 gives 8), and NaN
  // points give no path. Types 1.4 and NaN give a star; 1.5, 2 and 0.3 give a polygon.
  const Case cases[] = {
      {1, 2.4, 6},  {1, 3.5, 8},   {1, 0, 6},   {1.4, 5, 10}, {1.5, 5, 5},
      {2, 5, 5},    {0.3, 5, 5},   {kNaN, 5, 10}, {1, kNaN, 0}, {2, 6.49, 6},
  };
  for (const Case& c : cases) {
    StarShape s;
    s.type = c.type;
    s.points = c.points;
    s.outerRadius = 10;
    const auto paths = WalkOne(MakeStar(s));
    if (c.vertices == 0) {
      EXPECT_TRUE(paths.empty()) << c.type << " " << c.points;
    } else {
      ASSERT_EQ(paths.size(), 1u) << c.type << " " << c.points;
      EXPECT_EQ(paths[0].vertices.size(), c.vertices) << c.type << " " << c.points;
    }
  }
  auto noPoints = MakeStar(StarShape{});
  // Index 2 is the points stream; without it no path is produced.
  noPoints->children.erase(noPoints->children.begin() + 2);  // "ADBE Vector Star Points"
  EXPECT_TRUE(WalkOne(std::move(noPoints)).empty());
}

TEST_F(PrimitiveTest, PathItemOutlinesBecomeAbsolutePaths) {
  sim::Outline open = sim::MakeOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  // Vertex 1 gets tangents relative to its position; the walk must add them to (10, 20), giving
  // (9, 18) and (13, 24).
  open.vertices[1] = AEGP_MaskVertex{10, 20, -1, -2, 3, 4};
  auto paths = WalkOne(sim::MakePathItem(open));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].closed, 0);
  ASSERT_EQ(paths[0].vertices.size(), 4u);
  ExpectVertex(paths[0].vertices[1], 10, 20, 9, 18, 13, 24, "relative tangents made absolute");

  paths = WalkOne(sim::MakePathItem(sim::MakeOutline({{0, 0}, {10, 0}, {10, 10}}, true)));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].closed, 1);
  EXPECT_EQ(paths[0].vertices.size(), 3u);

  // An outline with one vertex, or none, yields no path whether it is open or closed.
  EXPECT_TRUE(WalkOne(sim::MakePathItem(sim::MakeOutline({{0, 0}}, false))).empty());
  EXPECT_TRUE(WalkOne(sim::MakePathItem(sim::MakeOutline({}, true))).empty());
}

TEST_F(PrimitiveTest, UnreadablePathItemsAddNothing) {
  // Added without clearing, so the same item is walked once for each failing host call.
  contents->Add(sim::MakePathItem(sim::MakeOutline({{0, 0}, {10, 0}, {10, 10}}, true)));
  for (const char* call : {"AEGP_GetNewStreamValue", "AEGP_IsMaskOutlineOpen", "AEGP_GetMaskOutlineNumSegments"}) {
    EXPECT_TRUE(Walk([&] { host.FailCall(call); }).paths.empty()) << call;
    ExpectInnermostFirst();
  }
  EXPECT_TRUE(Walk([&] { host.FailCall("AEGP_GetMaskOutlineVertexInfo", 3); }).paths.empty());
  ExpectInnermostFirst();
  // With no call failing, the same item yields its path, so none of the earlier failures left
  // lasting state behind.
  EXPECT_EQ(Walk().paths.size(), 1u);
}

TEST_F(PrimitiveTest, ShapeDirectionReversesFromThreeOn) {
  struct Case {
    double direction;
    bool reversed;
  };
  // Direction is rounded, so 2.5 and above reverse; NaN does not.
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{2.49, false}, Case{2.5, true}, Case{3, true},
                        Case{kNaN, false}}) {
    const auto ellipse = WalkOne(MakeEllipse({100, 50}, {0, 0}, c.direction));
    ASSERT_EQ(ellipse.size(), 1u);
    EXPECT_EQ(ellipse[0].reversed, c.reversed ? 1 : 0) << c.direction;
    // A reversed ellipse keeps its top vertex first and runs the other way round, left before
    // right.
    EXPECT_EQ(ellipse[0].vertices[0].y, -25.0);                       // the top stays first
    EXPECT_EQ(ellipse[0].vertices[1].x, c.reversed ? -50.0 : 50.0);  // then left when reversed

    const auto item =
        WalkOne(sim::MakePathItem(sim::MakeOutline({{1, 0}, {2, 0}, {3, 0}}, false), c.direction));
    ASSERT_EQ(item.size(), 1u);
    // A reversed path item has its vertex order turned round, so its last vertex (3, 0) comes
    // first.
    EXPECT_EQ(item[0].vertices[0].x, c.reversed ? 3.0 : 1.0) << c.direction;
  }
}
