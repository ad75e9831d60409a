// Round Corners: every sharp corner becomes a short arc between two cut points. On a dense
// polyline a corner's edge is the whole run of samples up to the next ordinary vertex or
// corner, and the samples the arc replaces are dropped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "shapes/Exclude.h"
#include "shapes/PathSampling.h"
#include "shapes/RoundCorners.h"
#include "shapes/VertexGeometry.h"
#include "shapes/WorkBudget.h"

namespace {

// The fraction of the way from a cut point to the corner where its handle lies: the
// quarter-circle constant, so a corner of 90 degrees becomes a near-circular arc.
constexpr double kArcHandle = 0.5522847498307936;

// Working records of one path, kept across the paths of a list.
struct CornerScratch {
  std::vector<SampleKind> kinds;
  std::vector<uint8_t> consumed;
  std::vector<Vec2> cutBefore;  // A of each corner
  std::vector<Vec2> cutAfter;   // B of each corner
  std::vector<PF_PathVertex> out;
};

// The polyline length from corner j through the samples in direction step (−1 or +1) up to
// the first vertex that is not a sample: at the latest j itself, on a ring of samples.
double Reach(const std::vector<PF_PathVertex>& v, const std::vector<SampleKind>& kinds, size_t j, int step) {
  const size_t n = v.size();
  const size_t delta = step < 0 ? n - 1 : 1;
  size_t cur = (j + delta) % n;
  double length = Distance(PositionOf(v[j]), PositionOf(v[cur]));
  while (kinds[cur] == SampleKind::Sample) {
    const size_t next = (cur + delta) % n;
    length += Distance(PositionOf(v[cur]), PositionOf(v[next]));
    cur = next;
  }
  return length;
}

// Walks from corner j in direction step until the cut distance d is reached on an edge,
// marking the samples passed as consumed, and returns the cut point on that edge. The walk
// never passes a vertex that is not a sample (j itself is a corner), so it ends on any
// input, also where d or the distances are not numbers.
Vec2 CutPoint(const std::vector<PF_PathVertex>& v, const std::vector<SampleKind>& kinds, size_t j, int step,
              double d, std::vector<uint8_t>* consumed) {
  const size_t n = v.size();
  const size_t delta = step < 0 ? n - 1 : 1;
  double acc = 0.0;
  size_t cur = j;
  for (;;) {
    const size_t next = (cur + delta) % n;
    const double e = Distance(PositionOf(v[cur]), PositionOf(v[next]));
    if (acc + e >= d - 1e-9 || kinds[next] != SampleKind::Sample) {
      const double t = e > 1e-12 ? std::clamp((d - acc) / e, 0.0, 1.0) : 0.0;
      return Lerp(PositionOf(v[cur]), PositionOf(v[next]), t);
    }
    (*consumed)[next] = 1;
    acc += e;
    cur = next;
  }
}

// Rounds the corners of one path; every cut point is taken from the vertices as they were.
// held counts the vertices of the whole list, and follows the path's new count.
void RoundPathCorners(OpPath* path, double radius, CornerScratch* s, size_t* held) {
  const std::vector<PF_PathVertex>& v = path->vertices;
  const size_t n = v.size();
  if (n < 3) return;
  ClassifyPathSamples(*path, &s->kinds);
  if (std::find(s->kinds.begin(), s->kinds.end(), SampleKind::Corner) == s->kinds.end()) return;

  const double rEff = std::max(path->scale, 1e-6) * radius;
  s->consumed.assign(n, 0);
  s->cutBefore.assign(n, Vec2{0.0, 0.0});
  s->cutAfter.assign(n, Vec2{0.0, 0.0});
  for (size_t j = 0; j < n; ++j) {
    if (s->kinds[j] != SampleKind::Corner) continue;
    const double dBack = std::min(Reach(v, s->kinds, j, -1) / 2.0, rEff);
    const double dFwd = std::min(Reach(v, s->kinds, j, +1) / 2.0, rEff);
    s->cutBefore[j] = CutPoint(v, s->kinds, j, -1, dBack, &s->consumed);
    s->cutAfter[j] = CutPoint(v, s->kinds, j, +1, dFwd, &s->consumed);
  }

  // Each corner becomes two vertices: the list may grow, so the budget is checked first.
  size_t size = n;
  for (size_t i = 0; i < n; ++i) {
    if (s->kinds[i] == SampleKind::Corner) ++size;
    if (s->kinds[i] == SampleKind::Sample && s->consumed[i]) --size;
  }
  CheckShapeVertexBudget({}, size, *held);

  s->out.clear();
  s->out.reserve(size);
  for (size_t i = 0; i < n; ++i) {
    if (s->kinds[i] == SampleKind::Corner) {
      const Vec2 p = PositionOf(v[i]);
      const Vec2 a = s->cutBefore[i];
      const Vec2 b = s->cutAfter[i];
      s->out.push_back(VertexWith(a, a, Lerp(a, p, kArcHandle)));
      s->out.push_back(VertexWith(b, Lerp(b, p, kArcHandle), b));
    } else if (s->kinds[i] != SampleKind::Sample || !s->consumed[i]) {
      s->out.push_back(v[i]);
    }
  }
  if (s->out.size() < 2) return;
  *held = *held - n + s->out.size();
  path->vertices.swap(s->out);
}

}  // namespace

void ApplyRoundCornersOp(std::vector<OpPath>* paths, double radius) {
  ResolveExcludePieces(paths);
  // A radius that is not finite leaves the paths as they are.
  if (!std::isfinite(radius) || radius <= 0.01) return;
  CornerScratch scratch;
  size_t held = CountVertices(*paths);
  for (OpPath& path : *paths) RoundPathCorners(&path, radius, &scratch, &held);
}
