// Round Corners, Pucker & Bloat and Zig Zag on a shape layer of the simulated host: the
// effect's per-time hit computation reads the layer, the walk hands the operator its
// properties, and a probe line on a second layer crosses the changed outline where the
// operator's own rules put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect/CrossLayerHits.h"
#include "layers/LayerPathsTestScene.h"

namespace {

struct Crossing {
  double x, y;
};

class ReshapeScene : public layer_test::LayerScene {
 protected:
  // A shape layer holding outline followed by one operator, and a probe layer whose mask is
  // the open line from (x0, y0) to (x1, y1). Returns the crossings, sorted by x then y.
  std::vector<Crossing> Cross(const sim::Outline& outline, const std::string& op,
                              const std::vector<sim::ShapeProp>& props, sim::Vec2d from, sim::Vec2d to) {
    sim::Layer* shapes = AddLayer("Shapes");
    sim::StreamNode* contents = sim::MakeShapeContents(shapes);
    contents->Add(sim::MakePathItem(outline));
    contents->Add(sim::MakeOperator(op, props));
    sim::Layer* probe = AddLayer("Probe");
    sim::AddMask(probe, sim::MakeOutline({from, to}, false));
    NameLayer(0, shapes);
    NameLayer(1, probe);

    const PF_InData in = InData();
    const int none[kPathsLayerCount] = {1, 1, 1, 1, 1};
    std::vector<Hit> hits;
    bool anyLayer = false;
    ComputeCrossLayerHits(&in, none, none, true, false, 0, &hits, &anyLayer);
    std::vector<Crossing> out;
    for (const Hit& h : hits) out.push_back(Crossing{h.x, h.y});
    std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) {
      return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    return out;
  }
};

void ExpectCrossings(const std::vector<Crossing>& got, const std::vector<Crossing>& expected, double tol) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, tol) << "crossing " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, tol) << "crossing " << i;
  }
}

sim::Outline SquareOutline100() { return sim::MakeOutline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true); }

}  // namespace

// Radius 30 rounds the corner at (100, 100) into a quarter circle about (70, 70); the
// diagonal meets it at its middle, 30/√2 from that centre.
TEST_F(ReshapeScene, RoundCornersArcOnTheDiagonal) {
  const double m = 70 + 30 / std::sqrt(2.0);
  ExpectCrossings(Cross(SquareOutline100(), "ADBE Vector Filter - RC", {{"ADBE Vector RoundCorner Radius", {30}}},
                        {60, 60}, {150, 150}),
                  {{m, m}}, 0.02);
}

// Amount 50 pulls the corners halfway to (50, 50) and pushes their handles out as far again:
// each side becomes a cubic from (25, 25) over (−25, −25) and (125, −25) to (75, 25), whose
// middle (1/8 of 25 − 75 − 75 + 25 in y) bulges to y = −12.5; the bottom likewise to 112.5.
TEST_F(ReshapeScene, PuckerBloatBulgesTheSides) {
  ExpectCrossings(Cross(SquareOutline100(), "ADBE Vector Filter - PB", {{"ADBE Vector PuckerBloat Amount", {50}}},
                        {50, -60}, {50, 160}),
                  {{50, -12.5}, {50, 112.5}}, 0.02);
}

// Size 10 with 3 ridges on the line (0, 0)-(100, 0): points every 25 px, alternately 10 px
// below and above (y down). The probe y = 5 crosses each of the four legs a quarter of the
// way from its lower end. With smooth points (handles 100/8 along the line) each leg is
// y = 10·(1 − 2·(3t² − 2t³)), x = 37.5·t(1 − t) + 25·t³ from its start, so it crosses
// y = 5 where 3t² − 2t³ = 1/4.
TEST_F(ReshapeScene, ZigZagLegsCrossTheProbe) {
  double lo = 0, hi = 0.5;
  for (int i = 0; i < 100; ++i) {
    const double t = (lo + hi) / 2;
    (3 * t * t - 2 * t * t * t < 0.25 ? lo : hi) = t;
  }
  const double s = 37.5 * lo * (1 - lo) + 25 * lo * lo * lo;  // ≈ 9.11

  struct Case {
    double points;
    double first;  // x of the first crossing; the others follow by symmetry
  };
  for (const Case& c : {Case{1, 6.25}, Case{2, s}}) {
    SCOPED_TRACE(c.points);
    const std::vector<Crossing> got = Cross(
        sim::MakeOutline({{0, 0}, {100, 0}}, false), "ADBE Vector Filter - Zigzag",
        {{"ADBE Vector Zigzag Size", {10}}, {"ADBE Vector Zigzag Detail", {3}}, {"ADBE Vector Zigzag Points", {c.points}}},
        {-10, 5}, {110, 5});
    ExpectCrossings(got, {{c.first, 5}, {50 - c.first, 5}, {50 + c.first, 5}, {100 - c.first, 5}}, 0.02);
  }
}
