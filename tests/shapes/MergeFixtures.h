// Paths and measures for the Merge Paths and exclude tests: polygons as OpPaths, outline
// areas and winding numbers computed here, independently of the operator's own code.
#pragma once

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "paths/PathRecords.h"
#include "shapes/OpPath.h"
#include "shapes/Primitives.h"

namespace merge_test {

inline PF_PathVertex Sharp(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

inline OpPath Polygon(const std::vector<Vec2>& points, bool closed = true) {
  OpPath p;
  p.closed = closed ? 1 : 0;
  for (const Vec2& v : points) p.vertices.push_back(Sharp(v.x, v.y));
  return p;
}

// Corners listed from the top-left, clockwise on screen (y down).
inline OpPath Rect(double x0, double y0, double x1, double y1) {
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A circle of four cubic segments, as the ellipse primitive builds it; its tangents make it a
// curved path.
inline OpPath Circle(double cx, double cy, double r) {
  const double h = r * kBezierCircleK;
  OpPath p;
  p.closed = 1;
  p.vertices = {PF_PathVertex{cx, cy - r, cx - h, cy - r, cx + h, cy - r},
                PF_PathVertex{cx + r, cy, cx + r, cy - h, cx + r, cy + h},
                PF_PathVertex{cx, cy + r, cx + h, cy + r, cx - h, cy + r},
                PF_PathVertex{cx - r, cy, cx - r, cy + h, cx - r, cy - h}};
  return p;
}

inline bool SameBits(const OpPath& a, const OpPath& b) {
  return a.vertices.size() == b.vertices.size() &&
         (a.vertices.empty() ||
          std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(PF_PathVertex)) == 0) &&
         a.closed == b.closed && a.compoundMember == b.compoundMember && a.excludePending == b.excludePending &&
         std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0 && a.reversed == b.reversed;
}

// Shoelace area of the polygon through the vertex positions (positive when clockwise on screen).
inline double SignedArea(const OpPath& p) {
  double twice = 0.0;
  const size_t n = p.vertices.size();
  for (size_t i = 0; i < n; ++i) {
    const PF_PathVertex& a = p.vertices[i];
    const PF_PathVertex& b = p.vertices[(i + 1) % n];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

// Winding number of the closed polygon through the vertex positions around (x, y), by
// signed crossings of the ray to the right.
inline int Winding(const OpPath& p, double x, double y) {
  int w = 0;
  const size_t n = p.vertices.size();
  for (size_t i = 0; i < n; ++i) {
    const PF_PathVertex& a = p.vertices[i];
    const PF_PathVertex& b = p.vertices[(i + 1) % n];
    if ((a.y <= y) == (b.y <= y)) continue;
    const double xCross = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
    if (xCross > x) w += b.y > a.y ? 1 : -1;
  }
  return w;
}

inline int TotalWinding(const std::vector<OpPath>& paths, double x, double y) {
  int w = 0;
  for (const OpPath& p : paths) w += Winding(p, x, y);
  return w;
}

inline bool HasVertex(const OpPath& p, double x, double y) {
  for (const PF_PathVertex& v : p.vertices)
    if (v.x == x && v.y == y) return true;
  return false;
}

inline bool AllFinite(const std::vector<OpPath>& paths) {
  for (const OpPath& p : paths)
    for (const PF_PathVertex& v : p.vertices)
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.tan_in_x) || !std::isfinite(v.tan_in_y) ||
          !std::isfinite(v.tan_out_x) || !std::isfinite(v.tan_out_y))
        return false;
  return true;
}

// The paths as an exclude merge leaves them: compound members awaiting the resolution. Built
// as marked copies instead of flagging a copied list in place: g++ 12 at -O3 inlines that loop
// into the tests and falsely reports -Wstringop-overflow past the list's end.
inline std::vector<OpPath> MarkedForExclude(const std::vector<OpPath>& given) {
  std::vector<OpPath> paths;
  paths.reserve(given.size());
  for (OpPath p : given) {
    p.compoundMember = 1;
    p.excludePending = 1;
    paths.push_back(std::move(p));
  }
  return paths;
}

}  // namespace merge_test
