// Repeater: replaces the list by copies of all its paths, copy k mapped by k steps of one
// transform (shift, rotation and scale about an anchor), the paths of each copy together.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "sdk/Saturate.h"
#include "shapes/Repeater.h"
#include "shapes/WorkBudget.h"

namespace {

bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// |s|^k carrying the sign of s once, not raised to the power: a negative scale mirrors every
// copy, the one at step 0 included. |0|^0 is 1.
double StepScale(double s, double k) {
  const double p = std::pow(std::fabs(s), k);
  return s < 0.0 ? -p : p;
}

// p goes to anchor + k·position + R(kθ)·S(σx, σy)·(p − anchor).
Affine2 StepMap(double k, Vec2 anchor, Vec2 position, double sigmaX, double sigmaY, double rotation) {
  const double theta = k * rotation * M_PI / 180.0;
  const Vec2 to{anchor.x + k * position.x, anchor.y + k * position.y};
  return Affine2AboutAnchor(anchor, to, sigmaX, sigmaY, theta);
}

// The vertices of count copies of the list, every path counted as at least one vertex so that
// a huge count of empty paths is caught too; saturates instead of overflowing.
size_t CopiesVertexCount(const std::vector<OpPath>& paths, size_t count) {
  size_t perCopy = 0;
  for (const OpPath& p : paths) perCopy += p.vertices.empty() ? 1 : p.vertices.size();
  return perCopy > std::numeric_limits<size_t>::max() / count ? std::numeric_limits<size_t>::max()
                                                               : perCopy * count;
}

}  // namespace

void ApplyRepeaterOp(std::vector<OpPath>* paths, double copies, double offset, Vec2 anchor, Vec2 position,
                     Vec2 scale, double rotation, bool reverseOrder) {
  // The smallest integer not below copies − 0.0001, saturated to 32 bits; a count that is not
  // a number, or not finite, makes no copy.
  const int64_t count = std::isfinite(copies)
                            ? SaturatingTrunc(std::ceil(copies - 0.0001), std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max(), 0)
                            : 0;
  if (count <= 0) {
    paths->clear();
    return;
  }
  if (paths->empty()) return;
  if (!AllFinite({offset, anchor.x, anchor.y, position.x, position.y, scale.x, scale.y, rotation})) return;

  const size_t n = static_cast<size_t>(count);
  CheckShapeVertexBudget({}, CopiesVertexCount(*paths, n));
  std::vector<OpPath> out;
  out.reserve(paths->size() * n);
  const double sx = scale.x / 100.0, sy = scale.y / 100.0;
  for (int64_t i = 0; i < count; ++i) {
    const double k = static_cast<double>(reverseOrder ? count - 1 - i : i) + offset;
    const double sigmaX = StepScale(sx, k), sigmaY = StepScale(sy, k);
    const Affine2 m = StepMap(k, anchor, position, sigmaX, sigmaY, rotation);
    // Unlike a group's, the repeater's linear scale has no lower bound.
    const double h = std::sqrt(std::fabs(sigmaX * sigmaY));
    for (const OpPath& source : *paths) {
      out.push_back(source);
      TransformOpPath(&out.back(), m);
      out.back().scale = source.scale * h;
    }
  }
  *paths = std::move(out);
}
