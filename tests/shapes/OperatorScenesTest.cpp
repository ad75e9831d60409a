// Shape layers with Trim Paths, Repeater and Twist, loaded from scene text into the simulated
// host: the effect's per-time hit computation reads them through the host's stream suites,
// so these crossings show that the walk hands each operator its properties in the right
// places and that the effect sees the changed outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "PluginModule.h"
#include "SceneRender.h"
#include "SubjectProbeScene.h"

namespace {

struct Point {
  double x, y;
};

class OperatorScene : public ::testing::Test {
 protected:
  // The crossings between the Contents of a "Subject" and a "Probe" shape layer, sorted by x
  // then y. Both layers and the effect's plate sit untransformed in one composition.
  std::vector<Hit> Crossings(const std::string& subject, const std::string& probe) {
    std::vector<Hit> hits = SubjectProbeCrossings(subject, probe);
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return hits;
  }
};

void ExpectCrossingsAt(const std::vector<Hit>& hits, const std::vector<Point>& expected, double tolerance) {
  ASSERT_EQ(hits.size(), expected.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_NEAR(hits[i].x, expected[i].x, tolerance) << "crossing " << i;
    EXPECT_NEAR(hits[i].y, expected[i].y, tolerance) << "crossing " << i;
  }
}

std::string PathItem(const std::vector<Point>& points, bool closed = false) {
  std::string s = R"({"type": "path", "closed": )" + std::string(closed ? "true" : "false") + R"(, "vertices": [)";
  for (size_t i = 0; i < points.size(); ++i)
    s += (i ? ", [" : "[") + std::to_string(points[i].x) + ", " + std::to_string(points[i].y) + "]";
  return s + "]}";
}

// Vertical lines x = 5, 15, ..., 195 from y = 50 to y = 150.
std::string Comb() {
  std::string s = "[";
  for (int i = 0; i < 20; ++i) s += (i ? ", " : "") + PathItem({{5.0 + 10 * i, 50}, {5.0 + 10 * i, 150}});
  return s + "]";
}

// The comb lines that cross y = 100 between x0 and x1.
std::vector<Point> CombCrossings(double x0, double x1) {
  std::vector<Point> out;
  for (int i = 0; i < 20; ++i)
    if (5.0 + 10 * i > x0 && 5.0 + 10 * i < x1) out.push_back({5.0 + 10 * i, 100});
  return out;
}

}  // namespace

// A 200 px line along y = 100 (or two 100 px halves) trimmed, crossed by a comb.
TEST_F(OperatorScene, TrimPathsCutsTheStrokeTheEffectSees) {
  struct Case {
    const char* name;
    bool halves;
    double start, end, offset, type;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      // [0.1, 0.6] moved on by a fifth of the length: 60..160 px.
      {"start, end, offset", false, 10, 60, 72, 1, CombCrossings(60, 160)},
      // Each half for itself: 20..70 and 120..170.
      {"per path", true, 20, 70, 0, 1, [] {
         std::vector<Point> v = CombCrossings(20, 70), w = CombCrossings(120, 170);
         v.insert(v.end(), w.begin(), w.end());
         return v;
       }()},
      // The halves laid end to end: 40..140 of the whole.
      {"sequential", true, 20, 70, 0, 2, CombCrossings(40, 140)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lines = c.halves ? PathItem({{0, 100}, {100, 100}}) + ", " + PathItem({{100, 100}, {200, 100}})
                                       : PathItem({{0, 100}, {200, 100}});
    const std::string trim = R"({"type": "operator", "matchName": "ADBE Vector Filter - Trim", "props": {
        "ADBE Vector Trim Start": )" + std::to_string(c.start) + R"(, "ADBE Vector Trim End": )" +
                             std::to_string(c.end) + R"(, "ADBE Vector Trim Offset": )" + std::to_string(c.offset) +
                             R"(, "ADBE Vector Trim Type": )" + std::to_string(c.type) + "}}";
    ExpectCrossingsAt(Crossings("[" + lines + ", " + trim + "]", Comb()), c.expected, 1e-9);
  }
}

TEST_F(OperatorScene, RepeaterCopiesTheShapeTheEffectSees) {
  struct Case {
    const char* name;
    std::string path, repeater;
    double probeY;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      // Copy k of the line x = 100 lies at k·100 + 0.5^k·100 and keeps its height.
      {"scale", PathItem({{100, 100}, {100, 300}}),
       R"("ADBE Vector Repeater Copies": 3, "ADBE Vector Repeater Transform": {
           "ADBE Vector Repeater Position": [100, 0], "ADBE Vector Repeater Scale": [50, 100]})",
       250, {{100, 250}, {150, 250}, {225, 250}}},
      // Four quarter turns of the line x = 250, 120..200 about (200, 160): the middles of the
      // sides of the square 150..250 by 110..210, not touching each other.
      {"anchor and rotation", PathItem({{250, 120}, {250, 200}}),
       R"("ADBE Vector Repeater Copies": 4, "ADBE Vector Repeater Transform": {
           "ADBE Vector Repeater Anchor Point": [200, 160], "ADBE Vector Repeater Position": [0, 0],
           "ADBE Vector Repeater Rotation": 90})",
       130, {{150, 130}, {250, 130}}},
      // Two copies from step 1: shifted by 30 and 60.
      {"copies and offset", PathItem({{100, 100}, {100, 300}}),
       R"("ADBE Vector Repeater Copies": 2, "ADBE Vector Repeater Offset": 1, "ADBE Vector Repeater Transform": {
           "ADBE Vector Repeater Position": [30, 0]})",
       250, {{130, 250}, {160, 250}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string subject =
        "[" + c.path + R"(, {"type": "operator", "matchName": "ADBE Vector Filter - Repeater", "props": {)" +
        c.repeater + "}}]";
    const std::string probe = "[" + PathItem({{0, c.probeY}, {400, c.probeY}}) + "]";
    ExpectCrossingsAt(Crossings(subject, probe), c.expected, 1e-9);
  }
}

// The line 101..301 along y = 200 twisted by 45 degrees about its middle moved 49 px right:
// C = (250, 200), R = 149. C stays where it is, and left of it the point first r px away
// turns up by 45·(1 − r/149) degrees.
TEST_F(OperatorScene, TwistTurnsTheShapeTheEffectSees) {
  const std::string subject = "[" + PathItem({{101, 200}, {301, 200}}) +
                              R"(, {"type": "operator", "matchName": "ADBE Vector Filter - Twist", "props": {
          "ADBE Vector Twist Angle": 45, "ADBE Vector Twist Center": [49, 0]}}])";
  const std::string probe = "[" + PathItem({{150, 0}, {150, 400}}) + ", " + PathItem({{250, 0}, {250, 400}}) + "]";
  // Where the turned left arm reaches x = 150: r·cos θ(r) = 100, which grows with r.
  double lo = 0, hi = 149;
  for (int i = 0; i < 100; ++i) {
    const double r = (lo + hi) / 2, theta = M_PI / 4 * (1 - r / 149);
    (r * std::cos(theta) < 100 ? lo : hi) = r;
  }
  const double r = lo, theta = M_PI / 4 * (1 - r / 149);
  const std::vector<Hit> hits = Crossings(subject, probe);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].x, 150, 1e-9);
  EXPECT_NEAR(hits[0].y, 200 - r * std::sin(theta), 0.02);
  EXPECT_NEAR(hits[1].x, 250, 1e-9);
  EXPECT_NEAR(hits[1].y, 200, 1e-9);
}

// Values that overflow or are not finite in the middle of a shape (scale powers beyond the
// largest double, |0| to a negative step, a huge twist, a huge trim offset, copies beyond 32
// bits) reach the effect as infinite or NaN coordinates or not at all; the frame still renders.
TEST(OperatorSceneRender, BrokenValuesStillRender) {
  const char* kScene = R"({"comps": [{"name": "Main", "width": 160, "height": 120, "fps": 24, "layers": [
      {"name": "Plate", "kind": "solid", "color": [0.1, 0.1, 0.1]},
      {"name": "Odd", "kind": "shape", "contents": [
        {"type": "group", "items": [{"type": "rect", "size": [20, 20], "position": [40, 60]},
          {"type": "operator", "matchName": "ADBE Vector Filter - Repeater", "props": {
            "ADBE Vector Repeater Copies": 30, "ADBE Vector Repeater Transform": {"ADBE Vector Repeater Scale": [1e20, 1e20]}}}]},
        {"type": "group", "items": [{"type": "ellipse", "size": [30, 30], "position": [80, 60]},
          {"type": "operator", "matchName": "ADBE Vector Filter - Repeater", "props": {
            "ADBE Vector Repeater Offset": -1, "ADBE Vector Repeater Transform": {"ADBE Vector Repeater Scale": [0, 100]}}},
          {"type": "operator", "matchName": "ADBE Vector Filter - Twist", "props": {"ADBE Vector Twist Angle": 1e300}},
          {"type": "operator", "matchName": "ADBE Vector Filter - Trim", "props": {
            "ADBE Vector Trim End": 60, "ADBE Vector Trim Offset": -1e300}}]}]},
      {"name": "Huge", "kind": "shape", "contents": [
        {"type": "star", "points": 5, "position": [120, 60], "outerRadius": 20, "innerRadius": 8},
        {"type": "operator", "matchName": "ADBE Vector Filter - Repeater", "props": {"ADBE Vector Repeater Copies": 1e15}}]},
      {"name": "Line", "kind": "shape", "contents": [{"type": "path", "closed": false, "vertices": [[0, 60], [160, 60]]}]}]}],
    "effect": {"comp": "Main", "layer": "Plate",
               "params": {"paths": [{"layer": "Odd"}, {"layer": "Huge"}, {"layer": "Line"}], "dotSize": 4}},
    "render": {"time": 0, "depth": 8}})";
  const std::string path = testing::TempDir() + "broken-operator-values.json";
  std::ofstream(path) << kScene;
  sim::SceneFrame frame;
  std::string error;
  ASSERT_TRUE(sim::RenderSceneFile(path, sim::DefaultPluginPath(), &frame, nullptr, &error)) << error;
  EXPECT_EQ(frame.err, PF_Err_NONE);
  EXPECT_EQ(frame.image.width, 160);
  EXPECT_EQ(frame.image.height, 120);
  // The unscaled first copy of the square still crosses the line (at x = 30 and 50): marks
  // are drawn over the transparent frame.
  size_t marked = 0;
  for (int y = 0; y < frame.image.height; ++y)
    for (int x = 0; x < frame.image.width; ++x) marked += sim::ImageChannel(frame.image, x, y, 0) > 0.5;
  EXPECT_GT(marked, 0u);
}
