/*
 * Builds the OpPaths of Contents items that create geometry. A path item's shape value is read
 * from the host as a mask outline whose relative tangents are made absolute; ellipse, rectangle
 * and star items compute a closed vertex list from their properties. Each builder checks its
 * vertex count against the shape vertex budget, with heldOutside, before pushing, and the
 * item-level appenders record the list size first so ApplyShapeDirection reverses only the path
 * that item added.
 */
#include "shapes/Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sdk/Saturate.h"
#include "shapes/ContentsWalk.h"
#include "shapes/OperatorTable.h"
#include "sdk/HostGuards.h"

namespace {

PF_PathVertex Vertex(double x, double y, double inX, double inY, double outX, double outY) {
  return PF_PathVertex{x, y, inX, inY, outX, outY};
}


bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Top, right, bottom, left: clockwise on screen with y down.
bool EllipseVertices(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const A_Time& t, std::vector<PF_PathVertex>* v) {
  double w = 0.0, h = 0.0, cx = 0.0, cy = 0.0;
  // No size, no ellipse; an unread position centers it on 0,0.
  if (!ReadShapeStream2D(suites, pluginId, item, "ADBE Vector Ellipse Size", t, &w, &h)) return false;
  ReadShapeStream2D(suites, pluginId, item, "ADBE Vector Ellipse Position", t, &cx, &cy);
  const double rx = std::fabs(w) / 2.0, ry = std::fabs(h) / 2.0;
  // Quarter-arc handles: width 100 gives rx 50 and handles about 27.6 long.
  const double hx = rx * kBezierCircleK, hy = ry * kBezierCircleK;
  *v = {Vertex(cx, cy - ry, cx - hx, cy - ry, cx + hx, cy - ry),
        Vertex(cx + rx, cy, cx + rx, cy - hy, cx + rx, cy + hy),
        Vertex(cx, cy + ry, cx + hx, cy + ry, cx - hx, cy + ry),
        Vertex(cx - rx, cy, cx - rx, cy + hy, cx - rx, cy - hy)};
  return true;
}

bool RectVertices(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const A_Time& t, std::vector<PF_PathVertex>* v) {
  double w = 0.0, h = 0.0, cx = 0.0, cy = 0.0, roundness = 0.0;
  if (!ReadShapeStream2D(suites, pluginId, item, "ADBE Vector Rect Size", t, &w, &h)) return false;
  ReadShapeStream2D(suites, pluginId, item, "ADBE Vector Rect Position", t, &cx, &cy);
  ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Rect Roundness", t, &roundness);
  if (std::isnan(roundness)) roundness = 0.0;  // no corner can be rounded by an unknown radius
  const double hw = std::fabs(w) / 2.0, hh = std::fabs(h) / 2.0;
  const double L = cx - hw, R = cx + hw, T = cy - hh, B = cy + hh;
  // Radius is clamped to half the shorter side: 100 by 40 with roundness 50 gives r = 20, and the
  // right and left straight sides shrink to zero length.
  const double r = std::min(hh, std::min(hw, roundness));
  // Below 0.01 the four sharp corners start at top right and go clockwise on screen.
  if (r < 0.01) {
    *v = {SharpVertex(R, T), SharpVertex(R, B), SharpVertex(L, B), SharpVertex(L, T)};
    return true;
  }
  // Straight sides 1-2, 3-4, 5-6, 7-8; a quarter arc rounds each corner 2-3, 4-5, 6-7, 8-1.
  const double g = r * kBezierCircleK;
  *v = {Vertex(R, T + r, R, T + r - g, R, T + r),     Vertex(R, B - r, R, B - r, R, B - r + g),
        Vertex(R - r, B, R - r + g, B, R - r, B),     Vertex(L + r, B, L + r, B, L + r - g, B),
        Vertex(L, B - r, L, B - r + g, L, B - r),     Vertex(L, T + r, L, T + r, L, T + r - g),
        Vertex(L + r, T, L + r - g, T, L + r, T),     Vertex(R - r, T, R - r, T, R - r + g, T)};
  return true;
}

bool StarVertices(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const A_Time& t, const std::vector<OpPath>& paths,
                  size_t heldOutside, std::vector<PF_PathVertex>* v) {
  double type = 1.0, points = 5.0, cx = 0.0, cy = 0.0, rotation = 0.0;
  double outerRadius = 0.0, outerRoundness = 0.0, innerRadius = 0.0, innerRoundness = 0.0;
  ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Star Type", t, &type);
  // Points is the one property whose failure drops the star.
  if (!ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Star Points", t, &points)) return false;
  ReadShapeStream2D(suites, pluginId, item, "ADBE Vector Star Position", t, &cx, &cy);
  ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Star Rotation", t, &rotation);
  ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Star Outer Radius", t, &outerRadius);
  ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Star Outer Roundess", t, &outerRoundness);
  // An unreadable type is the default star; a point count that is not a number draws nothing.
  const bool star = RoundTableValue(type, 1) == 1;
  // Inner radius and roundness matter only for stars; a polygon leaves them 0 and never reads
  // them.
  if (star) {
    ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Star Inner Radius", t, &innerRadius);
    ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Star Inner Roundess", t, &innerRoundness);
  }
  // Rounds the point count with a floor of 3: 4.6 gives 5, 1 gives 3; NaN gives 0 and returns.
  const int64_t n = SaturatingTrunc(points + 0.5, 3, std::numeric_limits<int32_t>::max(), 0);
  if (n == 0) return false;
  // A star alternates outer and inner vertices, so 5 points make 10 vertices.
  const int64_t count = star ? 2 * n : n;
  // Checked before reserve, since count can be as large as twice the int32 maximum.
  CheckShapeVertexBudget(paths, static_cast<size_t>(count), heldOutside);

  v->clear();
  v->reserve(static_cast<size_t>(count));
  const double step = 2.0 * M_PI / static_cast<double>(count);
  // Starting at -90° puts the first vertex straight above the center at rotation 0, with y down.
  double theta = rotation * M_PI / 180.0 - M_PI / 2.0;
  for (int64_t i = 0; i < count; ++i, theta += step) {
    const bool inner = star && (i % 2) == 1;
    const double rho = inner ? innerRadius : outerRadius;
    const double s = inner ? innerRoundness : outerRoundness;
    const double px = cx + rho * std::cos(theta), py = cy + rho * std::sin(theta);
    const double dx = px - cx, dy = py - cy;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The handle divisor is 2n for polygons too.
    const double H = rho * M_PI / (2.0 * static_cast<double>(n)) * s / 100.0;
    // The unit tangent is the radius rotated by 90°, so handles lie along the circle; a zero
    // radius gets zero-length handles.
    const double ux = len > 1e-4 ? -dy / len : 0.0, uy = len > 1e-4 ? dx / len : 0.0;
    // Radius 100, 5 points and roundness 100 give H = 100·π/10 ≈ 31.4 for both handles, the out
    // handle pointing the way theta grows.
    v->push_back(Vertex(px, py, px - H * ux, py - H * uy, px + H * ux, py + H * uy));
  }
  return true;
}

}  // namespace

void AppendPathItem(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH property, AEGP_StreamRefH item, const A_Time& layerTime,
                    std::vector<OpPath>* paths, size_t heldOutside) {
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  AEGP_StreamValue2 value;
  std::memset(&value, 0, sizeof value);
  // A failed read appends nothing and skips the direction too.
  if (streams->AEGP_GetNewStreamValue(pluginId, property, AEGP_LTimeMode_LayerTime, &layerTime, 0, &value) !=
      PF_Err_NONE)
    return;
  // Paths from index m on are this item's, the only ones the direction may reverse.
  const size_t m = paths->size();
  {
    // The outline belongs to value, so it is read only inside the guard's scope; the path keeps
    // copies of its coordinates.
    ShapeValueGuard guard(streams, &value);
    AppendOutlinePath(suites, value.val.mask, paths, heldOutside);
  }
  ApplyShapeDirection(suites, pluginId, item, layerTime, paths, m);
}

void AppendOutlinePath(AEGP_SuiteHandler& suites, AEGP_MaskOutlineValH outline, std::vector<OpPath>* paths,
                       size_t heldOutside) {
  if (!outline) return;
  const AEGP_MaskOutlineSuite5* suite = suites.MaskOutlineSuite5();
  A_Boolean open = 1;
  if (suite->AEGP_IsMaskOutlineOpen(outline, &open) != PF_Err_NONE) return;
  A_long segments = 0;
  // Zero or negative segment counts, or a failed query, give no path.
  if (suite->AEGP_GetMaskOutlineNumSegments(outline, &segments) != PF_Err_NONE || segments < 1) return;
  // An open outline lists one vertex past its segments: 2 segments, 3 vertices; a closed triangle
  // has 3 of each.
  const size_t count = static_cast<size_t>(segments) + (open ? 1 : 0);
  CheckShapeVertexBudget(*paths, count, heldOutside);

  OpPath path;
  path.vertices.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    AEGP_MaskVertex mv{};
    // A failed vertex read discards the partial path; nothing is appended.
    if (suite->AEGP_GetMaskOutlineVertexInfo(outline, static_cast<A_long>(i), &mv) != PF_Err_NONE) return;
    // Mask tangents are offsets from the vertex, added here to make absolute control points.
    path.vertices.push_back(
        Vertex(mv.x, mv.y, mv.x + mv.tan_in_x, mv.y + mv.tan_in_y, mv.x + mv.tan_out_x, mv.y + mv.tan_out_y));
  }
  path.closed = open ? 0 : 1;
  paths->push_back(std::move(path));
}

void AppendPrimitiveItem(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const char* matchName,
                         const A_Time& layerTime, std::vector<OpPath>* paths, size_t heldOutside) {
  const size_t m = paths->size();
  AppendShapePrimitive(suites, pluginId, item, matchName, layerTime, paths, heldOutside);
  ApplyShapeDirection(suites, pluginId, item, layerTime, paths, m);
}

void AppendShapePrimitive(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const char* matchName,
                          const A_Time& layerTime, std::vector<OpPath>* paths, size_t heldOutside) {
  std::vector<PF_PathVertex> v;
  bool built = false;
  if (Is(matchName, "ADBE Vector Shape - Ellipse"))
    built = EllipseVertices(suites, pluginId, item, layerTime, &v);
  else if (Is(matchName, "ADBE Vector Shape - Rect"))
    built = RectVertices(suites, pluginId, item, layerTime, &v);
  else if (Is(matchName, "ADBE Vector Shape - Star"))
    built = StarVertices(suites, pluginId, item, layerTime, *paths, heldOutside, &v);
  if (!built || v.empty()) return;
  // The star was checked already; this covers the ellipse's 4 and the rectangle's 4 or 8 vertices.
  CheckShapeVertexBudget(*paths, v.size(), heldOutside);
  OpPath path;
  path.vertices = std::move(v);
  path.closed = 1;
  paths->push_back(std::move(path));
}

void ApplyShapeDirection(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const A_Time& layerTime,
                         std::vector<OpPath>* paths, size_t from) {
  double direction = 1.0;
  ReadShapeStream1D(suites, pluginId, item, "ADBE Vector Shape Direction", layerTime, &direction);
  if (!(direction >= 2.5)) return;  // 1, 2 and a value that is not a number keep the path as built
  // Each path added since from is reversed, with reversed toggled on those of 2 or more vertices.
  for (size_t i = from; i < paths->size(); ++i) ReverseOpPath(&(*paths)[i]);
}
