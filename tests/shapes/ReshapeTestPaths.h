// Paths and checks shared by the tests of Round Corners, Pucker & Bloat and Zig Zag.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shapes/OpPath.h"
#include "shapes/Operators.h"
#include "shapes/PathSampling.h"

namespace reshape_test {

inline PF_PathVertex Sharp(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

inline PF_PathVertex Smooth(double x, double y, double inX, double inY, double outX, double outY) {
  return PF_PathVertex{x, y, inX, inY, outX, outY};
}

inline OpPath PathOf(std::vector<PF_PathVertex> v, uint8_t closed, double scale = 1.0) {
  OpPath p;
  p.vertices = std::move(v);
  p.closed = closed;
  p.scale = scale;
  return p;
}

// Sharp corners (x0, y0) → (x1, y0) → (x1, y1) → (x0, y1): clockwise on screen (y down).
inline OpPath Square(double x0, double y0, double x1, double y1) {
  return PathOf({Sharp(x0, y0), Sharp(x1, y0), Sharp(x1, y1), Sharp(x0, y1)}, 1);
}

inline OpPath Densified(OpPath p) {
  DensifyOpPath(&p, 2.0);
  return p;
}

// A circle of four smooth vertices: (cx + r, cy), (cx, cy + r), (cx − r, cy), (cx, cy − r),
// handles of the quarter-circle length r·0.5523 along the tangent.
inline OpPath SmoothCircle(double cx, double cy, double r) {
  const double h = r * 0.5522847498307936;
  return PathOf({Smooth(cx + r, cy, cx + r, cy - h, cx + r, cy + h), Smooth(cx, cy + r, cx + h, cy + r, cx - h, cy + r),
                 Smooth(cx - r, cy, cx - r, cy + h, cx - r, cy - h), Smooth(cx, cy - r, cx - h, cy - r, cx + h, cy - r)},
                1);
}

struct Point {
  double x, y;
};

// One expected vertex: position, incoming and outgoing point.
struct VertexAt {
  Point p, in, out;
};

inline VertexAt SharpAt(double x, double y) { return VertexAt{{x, y}, {x, y}, {x, y}}; }

inline void ExpectVertices(const OpPath& path, const std::vector<VertexAt>& expected, double tol,
                           const std::string& what) {
  ASSERT_EQ(path.vertices.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    const PF_PathVertex& v = path.vertices[i];
    const VertexAt& e = expected[i];
    EXPECT_NEAR(v.x, e.p.x, tol) << what << " vertex " << i;
    EXPECT_NEAR(v.y, e.p.y, tol) << what << " vertex " << i;
    EXPECT_NEAR(v.tan_in_x, e.in.x, tol) << what << " in point " << i;
    EXPECT_NEAR(v.tan_in_y, e.in.y, tol) << what << " in point " << i;
    EXPECT_NEAR(v.tan_out_x, e.out.x, tol) << what << " out point " << i;
    EXPECT_NEAR(v.tan_out_y, e.out.y, tol) << what << " out point " << i;
  }
}

inline void ExpectPositions(const OpPath& path, const std::vector<Point>& expected, double tol,
                            const std::string& what) {
  ASSERT_EQ(path.vertices.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(path.vertices[i].x, expected[i].x, tol) << what << " vertex " << i;
    EXPECT_NEAR(path.vertices[i].y, expected[i].y, tol) << what << " vertex " << i;
  }
}

// Bit-for-bit equality of two paths, every field (NaN equal to NaN).
inline bool SameBits(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

inline testing::AssertionResult SamePath(const OpPath& a, const OpPath& b) {
  if (a.vertices.size() != b.vertices.size())
    return testing::AssertionFailure() << a.vertices.size() << " vertices, expected " << b.vertices.size();
  if (a.closed != b.closed || a.compoundMember != b.compoundMember || a.excludePending != b.excludePending ||
      a.reversed != b.reversed || !SameBits(a.scale, b.scale))
    return testing::AssertionFailure() << "flags or scale differ";
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    const PF_PathVertex& u = a.vertices[i];
    const PF_PathVertex& v = b.vertices[i];
    if (!SameBits(u.x, v.x) || !SameBits(u.y, v.y) || !SameBits(u.tan_in_x, v.tan_in_x) ||
        !SameBits(u.tan_in_y, v.tan_in_y) || !SameBits(u.tan_out_x, v.tan_out_x) ||
        !SameBits(u.tan_out_y, v.tan_out_y))
      return testing::AssertionFailure() << "vertex " << i << " differs";
  }
  return testing::AssertionSuccess();
}

inline testing::AssertionResult SameList(const std::vector<OpPath>& a, const std::vector<OpPath>& b) {
  if (a.size() != b.size()) return testing::AssertionFailure() << a.size() << " paths, expected " << b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    testing::AssertionResult r = SamePath(a[i], b[i]);
    if (!r) return testing::AssertionFailure() << "path " << i << ": " << r.message();
  }
  return testing::AssertionSuccess();
}

// Two disjoint squares that an exclude merge marked: their resolution clears the marks.
inline std::vector<OpPath> PendingExclude() {
  std::vector<OpPath> paths = {Square(0, 0, 100, 100), Square(200, 0, 300, 100)};
  for (OpPath& p : paths) p.compoundMember = p.excludePending = 1;
  return paths;
}

// Every operator resolves a pending exclude before it looks at its own arguments, so even
// an argument that changes nothing leaves the resolved list.
template <class Apply>
void ExpectExcludeResolvedFirst(Apply apply) {
  std::vector<OpPath> resolved = PendingExclude();
  ResolveExcludePieces(&resolved);
  ASSERT_EQ(resolved.size(), 2u);
  ASSERT_EQ(resolved[0].excludePending, 0);
  std::vector<OpPath> paths = PendingExclude();
  apply(&paths);
  EXPECT_TRUE(SameList(paths, resolved));
}

}  // namespace reshape_test
