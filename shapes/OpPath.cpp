/*
 * In-place edits of an OpPath's vertex list: an affine map, a change of direction, and a
 * finiteness check over every stored coordinate.
 */
#include "shapes/OpPath.h"

#include <algorithm>
#include <cmath>
#include <utility>

void TransformOpPath(OpPath* path, const Affine2& m) {
  for (PF_PathVertex& v : path->vertices) {
    const Vec2 p = Affine2Apply(m, v.x, v.y);
    // Tangents are absolute points, so they take the full map, translation included, just like the
    // position.
    const Vec2 in = Affine2Apply(m, v.tan_in_x, v.tan_in_y);
    const Vec2 out = Affine2Apply(m, v.tan_out_x, v.tan_out_y);
    v = PF_PathVertex{p.x, p.y, in.x, in.y, out.x, out.y};
  }
}

void ReverseOpPath(OpPath* path) {
  std::vector<PF_PathVertex>& v = path->vertices;
  if (v.size() < 2) return;
  path->reversed = path->reversed ? 0 : 1;
  // Closed A B C D becomes A D C B, so vertex 0 stays first while every segment runs backward.
  if (path->closed)
    std::reverse(v.begin() + 1, v.end());  // n = 2 leaves the order as it is
  else
    std::reverse(v.begin(), v.end());
  for (PF_PathVertex& p : v) {
    std::swap(p.tan_in_x, p.tan_out_x);
    std::swap(p.tan_in_y, p.tan_out_y);
  }
}

bool OpPathAllFinite(const OpPath& path) {
  for (const PF_PathVertex& v : path.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.tan_in_x) || !std::isfinite(v.tan_in_y) ||
        !std::isfinite(v.tan_out_x) || !std::isfinite(v.tan_out_y))
      return false;
  }
  return true;
}
