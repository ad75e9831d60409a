// Operator chains that once stalled a frame, rendered through the simulated host at sizes
// within every budget: the effect's marks are exactly those of the same chain computed with
// the plain forms of its slow stage (one separate subtract per path for the exclude
// resolution, the bucket-pair loop for Offset Paths' rings), flattened and searched alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MergeFixtures.h"
#include "SubjectProbeScene.h"
#include "layers/LayerPaths.h"
#include "paths/Intersections.h"
#include "shapes/Offset.h"
#include "shapes/Operators.h"

namespace {

bool HitLess(const Hit& a, const Hit& b) { return std::memcmp(&a, &b, sizeof(Hit)) < 0; }

std::vector<Hit> SceneCrossings(const std::string& subject, const std::string& probe) {
  std::vector<Hit> hits = SubjectProbeCrossings(subject, probe);
  std::sort(hits.begin(), hits.end(), HitLess);
  return hits;
}

// The crossings of the subject's and the probe's paths, flattened and searched as the effect
// does it.
std::vector<Hit> ReferenceCrossings(const std::vector<OpPath>& subject, const std::vector<OpPath>& probe) {
  std::vector<FetchedPath> paths;
  size_t edges = 0;
  for (const std::vector<OpPath>* list : {&subject, &probe})
    for (const OpPath& p : *list) FlattenOpPath(p, kAffine2Identity, 1, 1, &paths, &edges);
  std::vector<Hit> hits;
  FindAllIntersections(paths, false, &hits);
  std::sort(hits.begin(), hits.end(), HitLess);
  return hits;
}

void ExpectSameHits(const std::vector<Hit>& got, const std::vector<Hit>& want) {
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(Hit)), 0) << "hit " << i << " at " << got[i].x << "," << got[i].y;
}

// Lines y = 185, 200, 215 from x = 140 to 260, and x = 205 from y = 160 to 240.
const char* kProbeText = R"([{"type": "path", "closed": false, "vertices": [[140, 185], [260, 185]]},
    {"type": "path", "closed": false, "vertices": [[140, 200], [260, 200]]},
    {"type": "path", "closed": false, "vertices": [[140, 215], [260, 215]]},
    {"type": "path", "closed": false, "vertices": [[205, 160], [205, 240]]}])";

std::vector<OpPath> ProbePaths() {
  using merge_test::Polygon;
  return {Polygon({{140, 185}, {260, 185}}, false), Polygon({{140, 200}, {260, 200}}, false),
          Polygon({{140, 215}, {260, 215}}, false), Polygon({{205, 160}, {205, 240}}, false)};
}

// Ellipse 60 x 60 -> Repeater (12 copies 1.8 px apart) -> Merge Paths "Exclude
// Intersections" -> Trim Paths (end 50).
TEST(ChainScenes, ExcludeThenTrimMarksAsSeparateSubtractsGive) {
  const std::string subject = R"([{"type": "ellipse", "size": [60, 60], "position": [200, 200]},
      {"type": "operator", "matchName": "ADBE Vector Filter - Repeater", "props": {"ADBE Vector Repeater Copies": 12,
       "ADBE Vector Repeater Transform": {"ADBE Vector Repeater Position": [1.8, 0]}}},
      {"type": "operator", "matchName": "ADBE Vector Filter - Merge", "props": {"ADBE Vector Merge Type": 5}},
      {"type": "operator", "matchName": "ADBE Vector Filter - Trim", "props": {"ADBE Vector Trim End": 50}}])";
  std::vector<OpPath> reference = {merge_test::Circle(200, 200, 30)};
  ApplyRepeaterOp(&reference, 12, 0, Vec2{0, 0}, Vec2{1.8, 0}, Vec2{100, 100}, 0, false);
  ApplyMergeOp(&reference, 5, false);
  ResolveExcludePiecesByMerges(&reference);
  ApplyTrimOp(&reference, 0, 50, 0, false);
  ExpectSameHits(SceneCrossings(subject, kProbeText), ReferenceCrossings(reference, ProbePaths()));
}

// Ellipse 24 x 60 -> Twist 540 -> Zig Zag (size 10, 2 ridges, smooth) -> Offset Paths (two
// copies, copy offset -3, amount 0): the first copy resolves the folded source itself.
TEST(ChainScenes, FoldedOffsetMarksAsThePlainRingResolutionGives) {
  const std::string subject = R"([{"type": "ellipse", "size": [24, 60], "position": [200, 200]},
      {"type": "operator", "matchName": "ADBE Vector Filter - Twist", "props": {"ADBE Vector Twist Angle": 540}},
      {"type": "operator", "matchName": "ADBE Vector Filter - Zigzag", "props": {"ADBE Vector Zigzag Size": 10,
       "ADBE Vector Zigzag Detail": 2, "ADBE Vector Zigzag Points": 2}},
      {"type": "operator", "matchName": "ADBE Vector Filter - Offset", "props": {"ADBE Vector Offset Amount": 0,
       "ADBE Vector Offset Copies": 2, "ADBE Vector Offset Copy Offset": -3}}])";
  OpPath ellipse = merge_test::Circle(0, 0, 1);
  for (PF_PathVertex& v : ellipse.vertices)
    v = PF_PathVertex{200 + 12 * v.x, 200 + 30 * v.y, 200 + 12 * v.tan_in_x, 200 + 30 * v.tan_in_y,
                      200 + 12 * v.tan_out_x, 200 + 30 * v.tan_out_y};
  std::vector<OpPath> reference = {ellipse};
  ApplyTwistOp(&reference, 540, 0, 0);
  ApplyZigZagOp(&reference, 10, 2, true);
  OffsetPathsCorePlain(&reference, 0, 1, 4, 2, -3);
  ExpectSameHits(SceneCrossings(subject, kProbeText), ReferenceCrossings(reference, ProbePaths()));
}

}  // namespace
