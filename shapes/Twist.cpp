// Twist: turns every point about a centre by an angle that is full at the centre and falls
// off linearly with the distance, reaching zero at the radius R of the box corner and turning
// the other way beyond it. Paths are densified first; a merged compound turns as one shape.
#include <cmath>

#include "shapes/Twist.h"
#include "shapes/PathSampling.h"
#include "shapes/VertexGeometry.h"
#include "shapes/WorkBudget.h"

namespace {

// Densifies in place and keeps the list's running vertex count within the work budget.
void Densify(OpPath* path, size_t* held) {
  const size_t before = path->vertices.size();
  DensifyOpPath(path, 2.0);
  *held -= before;
  CheckShapeVertexBudget({}, path->vertices.size(), *held);
  *held += path->vertices.size();
}

void TwistAbout(OpPath* path, const PositionBox& box, double A, double centerX, double centerY) {
  const Vec2 middle = PositionBoxCentre(box);
  const double cx = middle.x + centerX;
  const double cy = middle.y + centerY;
  const double R = std::hypot(box.minX - cx, box.minY - cy);
  if (R < 0.001) return;
  for (PF_PathVertex& v : path->vertices) {
    const double dx = v.x - cx, dy = v.y - cy;
    const double theta = A * (1.0 - std::hypot(dx, dy) / R);
    const double c = std::cos(theta), s = std::sin(theta);
    const double x = cx + (c * dx - s * dy), y = cy + (s * dx + c * dy);
    v = SharpVertex(x, y);
  }
}

}  // namespace

void ApplyTwistOp(std::vector<OpPath>* paths, double angle, double centerX, double centerY) {
  if (!std::isfinite(angle) || !std::isfinite(centerX) || !std::isfinite(centerY)) return;
  if (std::fabs(angle) < 0.01 || paths->empty()) return;
  const double A = angle * M_PI / 180.0;
  size_t held = CountVertices(*paths);

  // The members of a merged compound share one box, so they turn about one centre.
  // A member without vertices is passed over either way, so no member needs a box of its own.
  PositionBox shared;
  for (OpPath& p : *paths) {
    if (p.compoundMember != 1) continue;
    Densify(&p, &held);
    AddPositionsToBox(p, &shared);
  }

  for (OpPath& p : *paths) {
    PositionBox box;
    if (p.compoundMember == 1) {
      box = shared;
    } else {
      Densify(&p, &held);
      AddPositionsToBox(p, &box);
    }
    if (p.vertices.empty()) continue;
    TwistAbout(&p, box, A, centerX, centerY);
  }
}
