// Small path builders and comparisons for the Offset Paths tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shapes/OpPath.h"

namespace offset_test {

struct Pt {
  double x, y;
};

// Both tangent handles sit on the anchor point, so the vertex carries no curve.
inline PF_PathVertex Sharp(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

inline std::vector<PF_PathVertex> Vertices(const std::vector<Pt>& pts) {
  std::vector<PF_PathVertex> v;
  for (const Pt& p : pts) v.push_back(Sharp(p.x, p.y));
  return v;
}

inline OpPath MakePath(const std::vector<Pt>& pts, bool closed) {
  OpPath p;
  p.vertices = Vertices(pts);
  // The flag is stored as the integer 0 or 1.
  p.closed = closed ? 1 : 0;
  return p;
}

// The 100 x 100 square at the origin, clockwise on screen (y down).
inline OpPath Square(double side = 100.0) {
  return MakePath({{0, 0}, {side, 0}, {side, side}, {0, side}}, true);
}

inline void ExpectPoints(const std::vector<PF_PathVertex>& got, const std::vector<Pt>& want, double tol = 1e-9) {
  // ASSERT_EQ returns from the function on a size mismatch, so the loop never reads past the end
  // of got.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

// Uses plain equality on all six fields, so a vertex holding NaN never matches itself, unlike in
// SamePath.
inline bool SameVertex(const PF_PathVertex& a, const PF_PathVertex& b) {
  return a.x == b.x && a.y == b.y && a.tan_in_x == b.tan_in_x && a.tan_in_y == b.tan_in_y &&
         a.tan_out_x == b.tan_out_x && a.tan_out_y == b.tan_out_y;
}

// Every field equal, NaN coordinates included (compared by bits through the same operation).
inline bool SamePath(const OpPath& a, const OpPath& b) {
  if (a.vertices.size() != b.vertices.size() || a.closed != b.closed || a.compoundMember != b.compoundMember ||
      a.excludePending != b.excludePending || a.reversed != b.reversed ||
      !(a.scale == b.scale || (std::isnan(a.scale) && std::isnan(b.scale))))
    return false;
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    const PF_PathVertex &u = a.vertices[i], &w = b.vertices[i];
    // Gathers the six fields so that one loop can apply the NaN-aware equality to each.
    const double fu[6] = {u.x, u.y, u.tan_in_x, u.tan_in_y, u.tan_out_x, u.tan_out_y};
    const double fw[6] = {w.x, w.y, w.tan_in_x, w.tan_in_y, w.tan_out_x, w.tan_out_y};
    for (int k = 0; k < 6; ++k) {
      if (!(fu[k] == fw[k] || (std::isnan(fu[k]) && std::isnan(fw[k])))) return false;
    }
  }
  return true;
}

inline double Area2(const std::vector<PF_PathVertex>& v) {
  double a = 0;
  // The shoelace sum gives twice the signed area, with the modulo wrapping the last vertex back to
  // the first. For example, Square() gives terms 0, 10000, 10000 and 0, which sum to +20000. An
  // empty vector gives 0.
  for (size_t i = 0; i < v.size(); ++i) a += v[i].x * v[(i + 1) % v.size()].y - v[i].y * v[(i + 1) % v.size()].x;
  return a;
}

}  // namespace offset_test
