// Geometric records shared by every part of the effect: points, affine maps, flattened
// segments, paths ready for the crossing search, and crossings. Coordinates are doubles in
// pixels, x to the right and y down.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "HostInterface.h"

struct Vec2 {
  double x;
  double y;
};

// x' = (a·x + c·y) + tx, y' = (b·x + d·y) + ty.
struct Affine2 {
  double a, b, c, d, tx, ty;
};

inline constexpr Affine2 kAffine2Identity = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

inline Vec2 Affine2Apply(const Affine2& m, double x, double y) {
  return Vec2{(m.a * x + m.c * y) + m.tx, (m.b * x + m.d * y) + m.ty};
}

// The map that applies l first and m second.
inline Affine2 Affine2Compose(const Affine2& l, const Affine2& m) {
  return Affine2{l.a * m.a + l.b * m.c,           l.a * m.b + l.b * m.d,
                 l.c * m.a + l.d * m.c,           l.c * m.b + l.d * m.d,
                 l.tx * m.a + l.ty * m.c + m.tx,  l.tx * m.b + l.ty * m.d + m.ty};
}

// The linear scale of m, sqrt(|det|), never below 1e-6: a degenerate map still yields a
// usable (tiny) scale instead of zeroing the amounts multiplied by it.
inline double Affine2LinearScale(const Affine2& m) {
  return std::max(1e-6, std::sqrt(std::fabs(m.a * m.d - m.c * m.b)));
}

// The map of a shape transform: p goes to to + R(theta)·S(sx, sy)·(p − anchor), with theta in
// radians; y points down, so a positive theta turns clockwise on screen.
inline Affine2 Affine2AboutAnchor(const Vec2& anchor, const Vec2& to, double sx, double sy, double theta) {
  Affine2 m;
  m.a = sx * std::cos(theta);
  m.b = sx * std::sin(theta);
  m.c = -sy * std::sin(theta);
  m.d = sy * std::cos(theta);
  m.tx = to.x - (m.a * anchor.x + m.c * anchor.y);
  m.ty = to.y - (m.b * anchor.x + m.d * anchor.y);
  return m;
}

// The 2D part of a host layer matrix (row vectors, translation in row 3); z, depth and
// perspective play no part.
inline Affine2 Affine2FromMatrix4(const A_Matrix4& m) {
  return Affine2{m.mat[0][0], m.mat[0][1], m.mat[1][0], m.mat[1][1], m.mat[3][0], m.mat[3][1]};
}

// The point at parameter t of the cubic with end points p0, p3 and control points p1, p2.
inline Vec2 CubicBezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, double t) {
  const double s = 1.0 - t;
  const double w0 = s * s * s;
  const double w1 = 3.0 * s * s * t;
  const double w2 = 3.0 * s * t * t;
  const double w3 = t * t * t;
  return Vec2{w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

// A downsample factor of the host (numerator signed, denominator unsigned). A zero denominator
// or a non-positive numerator counts as 1: it could only give infinite, NaN, collapsed or
// mirrored coordinates.
inline double DownsampleFactor(const PF_RationalScale& r) {
  if (r.den == 0 || r.num <= 0) return 1.0;
  return static_cast<double>(r.num) / static_cast<double>(r.den);
}

// Identity when |det| < 1e-12.
Affine2 Affine2Invert(const Affine2& m);

// One flattened cubic: points[0] and points.back() are the segment's end vertices exactly.
struct FlatSegment {
  std::vector<Vec2> points;
  double loX = 0.0, loY = 0.0, hiX = 0.0, hiY = 0.0;
};

struct FetchedPath {
  std::vector<FlatSegment> segments;
  uint8_t open = 1;  // 1 = open; readers write the real value once the whole outline was read

  FetchedPath() = default;
  FetchedPath(const FetchedPath&) = default;
  FetchedPath(FetchedPath&&) = default;
  FetchedPath& operator=(const FetchedPath&) = default;
  FetchedPath& operator=(FetchedPath&&) = default;
  ~FetchedPath();
};

// One crossing: 32 bytes, copied byte for byte into the pre-render block.
struct Hit {
  double x, y;
  double angleA;  // direction of the first crossing edge (earlier path, or earlier in path order)
  double angleB;
};
static_assert(sizeof(Hit) == 32, "Hit must stay four packed doubles");
