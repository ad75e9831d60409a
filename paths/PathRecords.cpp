// The records' out-of-line parts: affine inversion and the release order of a fetched path.
#include "paths/PathRecords.h"

#include <cmath>

namespace {

// Below this |determinant| a map has no usable inverse.
constexpr double kSingularDet = 1e-12;

}  // namespace

Affine2 Affine2Invert(const Affine2& m) {
  const double det = m.a * m.d - m.c * m.b;
  if (std::fabs(det) < kSingularDet) return kAffine2Identity;
  const double k = 1.0 / det;
  Affine2 r;
  r.a = m.d * k;
  r.b = -m.b * k;
  r.c = -m.c * k;
  r.d = m.a * k;
  r.tx = -(m.tx * r.a + m.ty * r.c);
  r.ty = -(m.tx * r.b + m.ty * r.d);
  return r;
}

FetchedPath::~FetchedPath() {
  // Point lists go first, the last segment's first, then the segment list itself.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    std::vector<Vec2>().swap(it->points);
  }
}
