/*
 * Builds the sideways copy of one polyline point by point. Each nonzero segment is shifted along
 * its normal, and neighbouring shifted segments are joined by miter, round or bevel points at
 * outer corners and by their crossing point J at inner ones. Points pass through EmitOffsetPoint
 * and a TrimSkip that OffsetPolyline arms at each inner corner. With backtrack, overlaps are
 * trimmed backwards by popping points past J and forwards by withholding points before J, and a
 * closed ring's start is trimmed last against the final corner. S_AppendChecked guards round joins
 * and caps against the shape vertex budget.
 */
#include "shapes/OffsetPolyline.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "paths/PathRecords.h"
#include "sdk/Saturate.h"
#include "shapes/WorkBudget.h"

namespace {


// One kept segment: its unit normal and the index of its end vertex.
struct KeptSegment {
  // Unit normal (e.y, -e.x) / L; start and end are the segment's vertex indices, the end wrapping
  // to 0 on a closed path's closing segment.
  Vec2 normal;
  size_t start, end;
};

void S_AppendChecked(std::vector<PF_PathVertex>* out, size_t more) {
  // Testing more first keeps kShapeVertexBudget - more from wrapping below zero.
  if (more > kShapeVertexBudget || out->size() > kShapeVertexBudget - more)
    throw std::length_error("offset outline exceeds the shape vertex budget");
}

// Points of the round join at P between normals N1 and N2 turning by a: one about every
// 2 px of arc, at most 63.
void S_RoundJoin(const PF_PathVertex& p, Vec2 n1, double a, double distance, std::vector<PF_PathVertex>* out,
                 TrimSkip* skip) {
  const double a0 = std::atan2(n1.y * distance, n1.x * distance);
  // Arc length over 2, clamped to 1..64 steps, with k - 1 inner points emitted: a quarter turn at
  // distance 10 gives 7.85, so 7 steps and 6 points.
  int64_t k = SaturatingTrunc(std::fabs(a) * std::fabs(distance) * 0.5, 0, 65, 1);
  if (k < 2) k = 1;
  if (k > 64) k = 64;
  S_AppendChecked(out, static_cast<size_t>(k));
  const double r = std::fabs(distance);
  for (int64_t i = 1; i < k; ++i) {
    const double theta = (static_cast<double>(i) / static_cast<double>(k)) * a + a0;
    EmitOffsetPoint(out, skip, p.x + r * std::cos(theta), p.y + r * std::sin(theta));
  }
}

}  // namespace

void EmitOffsetPoint(std::vector<PF_PathVertex>* out, TrimSkip* skip, double px, double py) {
  if (skip->active) {
    const double v = (px - skip->x) * skip->dx + (py - skip->y) * skip->dy;
    if (!(v >= -1e-9)) return;  // behind the corner, or not a number
    skip->active = 0;
  }
  out->push_back(SharpVertex(px, py));
}

void OffsetPolyline(const OpPath& path, double distance, int join, double miterLimit,
                    std::vector<PF_PathVertex>* out, bool backtrack) {
  const std::vector<PF_PathVertex>& v = path.vertices;
  if (OffsetKeepsPolyline(distance)) {
    *out = v;
    return;
  }
  const size_t n = v.size();
  const size_t segments = path.closed ? n : (n > 0 ? n - 1 : 0);
  std::vector<KeptSegment> kept;
  kept.reserve(segments);
  for (size_t i = 0; i < segments; ++i) {
    const size_t j = (i + 1) % n;
    const double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    const double len = std::sqrt(ex * ex + ey * ey);
    // Zero-length segments are dropped, so each join links one kept segment to the next kept one.
    if (len < 1e-9) continue;
    kept.push_back(KeptSegment{Vec2{ey / len, -ex / len}, i, j});
  }
  const size_t m = kept.size();
  // With every segment degenerate, out is left as it was.
  if (m == 0) return;

  TrimSkip skip;
  if (!path.closed) {
    const PF_PathVertex& a = v[kept[0].start];
    EmitOffsetPoint(out, &skip, a.x + distance * kept[0].normal.x, a.y + distance * kept[0].normal.y);
  }
  const size_t joins = path.closed ? m : m - 1;
  for (size_t j = 0; j < joins; ++j) {
    const PF_PathVertex& p = v[kept[j].end];
    const Vec2 n1 = kept[j].normal, n2 = kept[(j + 1) % m].normal;
    const double c = n1.x * n2.x + n1.y * n2.y;
    const double s = n1.x * n2.y - n2.x * n1.y;
    const double a = std::atan2(s, c);
    // An outward turn bends away from the offset side, so the shifted segments part and need a
    // join; a nearly straight turn (0.02 rad or less) or a full reversal also just takes both
    // shifted ends.
    const bool outward = s * distance > 0;
    if (outward || !(std::fabs(a) > 0.02) || !(1 + c > 1e-6)) {
      EmitOffsetPoint(out, &skip, p.x + distance * n1.x, p.y + distance * n1.y);
      if (outward && std::fabs(a) > 0.02) {
        if (join == kLineJoinMiter) {
          // sqrt(2 / (1 + c)) is the miter length over |distance|: a right angle gives c = 0 and
          // about 1.414, so a lower limit leaves a bevel.
          if (1 + c > 1e-6 && miterLimit >= std::sqrt(2 / (1 + c)))
            EmitOffsetPoint(out, &skip, p.x + distance * (n1.x + n2.x) / (1 + c),
                            p.y + distance * (n1.y + n2.y) / (1 + c));
        } else if (join == kLineJoinRound) {
          S_RoundJoin(p, n1, a, distance, out, &skip);
        }
      }
      EmitOffsetPoint(out, &skip, p.x + distance * n2.x, p.y + distance * n2.y);
      continue;
    }
    // Inner corner: J is where the two shifted lines cross.
    const double jx = p.x + distance * (n1.x + n2.x) / (1 + c);
    const double jy = p.y + distance * (n1.y + n2.y) / (1 + c);
    if (backtrack) {
      // Drop the points of the incoming side that ran past J (t1 is that side's direction).
      const double t1x = -n1.y, t1y = n1.x;
      while (out->size() > 1 && (out->back().x - jx) * t1x + (out->back().y - jy) * t1y > 1e-9) out->pop_back();
      out->push_back(SharpVertex(jx, jy));
      // Arms the forward cut along the next segment's direction, so its points before J are
      // withheld.
      skip = TrimSkip{1, jx, jy, -n2.y, n2.x};
    } else {
      out->push_back(SharpVertex(jx, jy));
    }
  }
  if (path.closed) {
    // The last join wraps onto the first segment, whose points were emitted before this cut
    // existed.
    if (skip.active) {
      // Trim the ring's start against the last inner corner.
      size_t drop = 0;
      while (drop < out->size() &&
             ((*out)[drop].x - skip.x) * skip.dx + ((*out)[drop].y - skip.y) * skip.dy < -1e-9)
        ++drop;
      out->erase(out->begin(), out->begin() + static_cast<std::ptrdiff_t>(drop));
    }
  } else {
    const PF_PathVertex& b = v[kept[m - 1].end];
    // Pushed directly, so the end point stays even while a cut is still armed.
    out->push_back(SharpVertex(b.x + distance * kept[m - 1].normal.x, b.y + distance * kept[m - 1].normal.y));
  }
}

void AppendCapArc(double centerX, double centerY, double fromX, double fromY, double dirX, double dirY,
                  std::vector<PF_PathVertex>* out) {
  const double r = std::sqrt((fromX - centerX) * (fromX - centerX) + (fromY - centerY) * (fromY - centerY));
  if (!(r >= 1e-4)) return;
  const double a0 = std::atan2(fromY - centerY, fromX - centerX);
  double delta = std::atan2(dirY, dirX) - a0;
  while (delta > M_PI) delta -= 2 * M_PI;
  while (delta < -M_PI) delta += 2 * M_PI;
  // Delta is wrapped to about ±π, so the half turn goes the way that passes the direction.
  const double sweep = delta > 0 ? M_PI : -M_PI;
  // Half-turn arc length over 2, clamped to 2..64 steps: radius 10 gives 15 steps and 14 points.
  int64_t m = SaturatingTrunc(r * M_PI * 0.5, 0, 65, 2);
  if (m < 3) m = 2;
  if (m > 64) m = 64;
  S_AppendChecked(out, static_cast<size_t>(m));
  for (int64_t i = 1; i < m; ++i) {
    const double theta = (static_cast<double>(i) / static_cast<double>(m)) * sweep + a0;
    out->push_back(SharpVertex(centerX + r * std::cos(theta), centerY + r * std::sin(theta)));
  }
}
