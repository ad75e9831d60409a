// Paths and comparisons shared by the operator tests.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "shapes/OpPath.h"

namespace optest {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline PF_PathVertex Sharp(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

inline OpPath PathOf(std::vector<PF_PathVertex> v, uint8_t closed) {
  OpPath p;
  p.vertices = std::move(v);
  p.closed = closed;
  return p;
}

// An open straight path of two sharp vertices.
inline OpPath Line(double x0, double y0, double x1, double y1) { return PathOf({Sharp(x0, y0), Sharp(x1, y1)}, 0); }

// A closed axis-aligned square of sharp corners, clockwise on screen from its top-left corner.
inline OpPath Square(double x, double y, double side) {
  return PathOf({Sharp(x, y), Sharp(x + side, y), Sharp(x + side, y + side), Sharp(x, y + side)}, 1);
}

// A closed circle of radius r about the origin: four vertices with handles, the first at the top.
inline OpPath Circle(double r) {
  const double k = r * 0.5522847498;
  return PathOf({PF_PathVertex{0, -r, -k, -r, k, -r}, PF_PathVertex{r, 0, r, -k, r, k},
                 PF_PathVertex{0, r, k, r, -k, r}, PF_PathVertex{-r, 0, -r, k, -r, -k}},
                1);
}

inline bool IsSharp(const PF_PathVertex& v) {
  return v.tan_in_x == v.x && v.tan_in_y == v.y && v.tan_out_x == v.x && v.tan_out_y == v.y;
}

// Every field equal, every coordinate bit for bit.
inline bool SamePath(const OpPath& a, const OpPath& b) {
  return a.closed == b.closed && a.compoundMember == b.compoundMember && a.excludePending == b.excludePending &&
         std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0 && a.reversed == b.reversed &&
         a.vertices.size() == b.vertices.size() &&
         (a.vertices.empty() ||
          std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(PF_PathVertex)) == 0);
}

inline bool SameList(const std::vector<OpPath>& a, const std::vector<OpPath>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SamePath(a[i], b[i])) return false;
  return true;
}

// The length of the polyline through the vertex positions (and back to vertex 0 when closed).
inline double PolylineLength(const OpPath& p) {
  const size_t n = p.vertices.size();
  double len = 0.0;
  for (size_t i = 1; i < n; ++i)
    len += std::hypot(p.vertices[i].x - p.vertices[i - 1].x, p.vertices[i].y - p.vertices[i - 1].y);
  if (p.closed && n > 1) len += std::hypot(p.vertices[0].x - p.vertices[n - 1].x, p.vertices[0].y - p.vertices[n - 1].y);
  return len;
}

}  // namespace optest
