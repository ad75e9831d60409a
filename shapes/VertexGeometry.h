// Small vector helpers on the vertices of an OpPath and on points, shared by the shape
// operators.
#pragma once

#include <cmath>

#include "HostInterface.h"
#include "paths/PathRecords.h"
#include "shapes/OpPath.h"

inline Vec2 PositionOf(const PF_PathVertex& v) { return Vec2{v.x, v.y}; }
inline Vec2 InPointOf(const PF_PathVertex& v) { return Vec2{v.tan_in_x, v.tan_in_y}; }
inline Vec2 OutPointOf(const PF_PathVertex& v) { return Vec2{v.tan_out_x, v.tan_out_y}; }

// A vertex with both control points on its position.
inline PF_PathVertex SharpVertex(const Vec2& p) { return SharpVertex(p.x, p.y); }

inline PF_PathVertex VertexWith(const Vec2& p, const Vec2& in, const Vec2& out) {
  return PF_PathVertex{p.x, p.y, in.x, in.y, out.x, out.y};
}

inline Vec2 Add(const Vec2& a, const Vec2& b) { return Vec2{a.x + b.x, a.y + b.y}; }
inline Vec2 Sub(const Vec2& a, const Vec2& b) { return Vec2{a.x - b.x, a.y - b.y}; }
inline Vec2 Scaled(const Vec2& a, double s) { return Vec2{a.x * s, a.y * s}; }
inline double Distance(const Vec2& a, const Vec2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// a + t·(b − a).
inline Vec2 Lerp(const Vec2& a, const Vec2& b, double t) { return Vec2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

// The nonzero-winding contribution of the edge (x1, y1) → (x2, y2) for the point (px, py):
// +1 where an upward edge has the point on its left, −1 where a downward edge has it on its
// right. The half-open y test counts a vertex on the ray once.
inline int EdgeWinding(double x1, double y1, double x2, double y2, double px, double py) {
  const double isLeft = (py - y1) * (x2 - x1) - (y2 - y1) * (px - x1);
  if (y1 <= py && py < y2) return isLeft > 0.0 ? 1 : 0;
  if (y2 <= py && py < y1) return isLeft < 0.0 ? -1 : 0;
  return 0;
}

// The box of the positions of one or more paths (control points left out), empty until a
// position is added.
struct PositionBox {
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
};

// Coordinates that are not numbers never widen the box.
inline void AddPositionsToBox(const OpPath& path, PositionBox* box) {
  for (const PF_PathVertex& v : path.vertices) {
    if (v.x < box->minX) box->minX = v.x;
    if (v.x > box->maxX) box->maxX = v.x;
    if (v.y < box->minY) box->minY = v.y;
    if (v.y > box->maxY) box->maxY = v.y;
  }
}

inline Vec2 PositionBoxCentre(const PositionBox& box) {
  return Vec2{(box.minX + box.maxX) / 2.0, (box.minY + box.maxY) / 2.0};
}
