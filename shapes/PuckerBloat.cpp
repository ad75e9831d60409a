// Pucker & Bloat: vertices move toward the centre of their box by a signed fraction and
// handles move away from it by the same fraction. Paths of a merged compound share one box.
// A path with dense sample runs is taken by its spans between ordinary vertices and corners:
// nearly straight spans collapse into Bezier spans of their end vertices, others keep their
// samples.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "shapes/Exclude.h"
#include "shapes/PathSampling.h"
#include "shapes/PuckerBloat.h"
#include "shapes/VertexGeometry.h"

namespace {

// A span is straight when no sample lies this far (px) from the chord of its anchors.
constexpr double kStraightSpanDeviation = 0.75;

// P + (C − P)·x: toward the centre.
Vec2 MovePosition(const Vec2& p, const Vec2& c, double x) { return Vec2{p.x + (c.x - p.x) * x, p.y + (c.y - p.y) * x}; }

// H + (H − C)·x: away from the centre.
Vec2 MoveHandle(const Vec2& h, const Vec2& c, double x) { return Vec2{h.x + (h.x - c.x) * x, h.y + (h.y - c.y) * x}; }

struct SpanScratch {
  std::vector<SampleKind> kinds;
  std::vector<size_t> anchors;
  std::vector<uint8_t> straight;  // per span
  std::vector<PF_PathVertex> out;
};

// Every sample of the span from anchor a to anchor b (wrapping) lies within the deviation of
// their chord. A deviation that is not a number counts as not straight: the samples stay.
bool SpanIsStraight(const std::vector<PF_PathVertex>& v, size_t a, size_t b) {
  const size_t n = v.size();
  const Vec2 pa = PositionOf(v[a]);
  const Vec2 chord = Sub(PositionOf(v[b]), pa);
  const double h = std::hypot(chord.x, chord.y);
  const Vec2 u = h > 1e-9 ? Vec2{chord.x / h, chord.y / h} : chord;
  for (size_t q = (a + 1) % n; q != b; q = (q + 1) % n) {
    const double dev = std::fabs((v[q].x - pa.x) * u.y - (v[q].y - pa.y) * u.x);
    if (!(dev < kStraightSpanDeviation)) return false;
  }
  return true;
}

// Builds into s->out the vertices of a path holding sample runs; s->kinds are its kinds.
void MoveSampledPath(const OpPath& path, const Vec2& c, double x, SpanScratch* s) {
  const std::vector<PF_PathVertex>& v = path.vertices;
  const size_t n = v.size();
  s->out.clear();
  s->anchors.clear();
  for (size_t i = 0; i < n; ++i)
    if (s->kinds[i] != SampleKind::Sample) s->anchors.push_back(i);
  const size_t m = s->anchors.size();
  if (m < 2) {
    for (const PF_PathVertex& p : v) s->out.push_back(SharpVertex(MovePosition(PositionOf(p), c, x)));
    return;
  }

  const size_t spans = path.closed ? m : m - 1;
  s->straight.assign(spans, 0);
  for (size_t k = 0; k < spans; ++k) s->straight[k] = SpanIsStraight(v, s->anchors[k], s->anchors[(k + 1) % m]);

  for (size_t l = 0; l < m; ++l) {
    const PF_PathVertex& a = v[s->anchors[l]];
    const Vec2 p = MovePosition(PositionOf(a), c, x);
    const bool hasSpanIn = path.closed || l > 0;
    const bool straightIn = hasSpanIn && s->straight[(l + m - 1) % m];
    const bool straightOut = l < spans && s->straight[l];
    const Vec2 in = straightIn ? MoveHandle(InPointOf(a), c, x) : p;
    const Vec2 out = straightOut ? MoveHandle(OutPointOf(a), c, x) : p;
    s->out.push_back(VertexWith(p, in, out));
    if (l < spans && !straightOut) {
      const size_t b = s->anchors[(l + 1) % m];
      for (size_t q = (s->anchors[l] + 1) % n; q != b; q = (q + 1) % n)
        s->out.push_back(SharpVertex(MovePosition(PositionOf(v[q]), c, x)));
    }
  }
}

}  // namespace

void ApplyPuckerBloatOp(std::vector<OpPath>* paths, double amount) {
  ResolveExcludePieces(paths);
  // An amount that is not finite leaves the paths as they are.
  if (!std::isfinite(amount)) return;
  const double x = amount / 100.0;
  if (std::fabs(x) < 0.001) return;

  PositionBox shared;
  bool haveShared = false;
  for (const OpPath& p : *paths) {
    if (p.compoundMember != 1 || p.vertices.empty()) continue;
    AddPositionsToBox(p, &shared);
    haveShared = true;
  }

  SpanScratch s;
  for (OpPath& path : *paths) {
    if (path.vertices.empty()) continue;
    Vec2 c;
    if (haveShared && path.compoundMember == 1) {
      c = PositionBoxCentre(shared);
    } else {
      PositionBox own;
      AddPositionsToBox(path, &own);
      c = PositionBoxCentre(own);
    }
    ClassifyPathSamples(path, &s.kinds);
    if (std::find(s.kinds.begin(), s.kinds.end(), SampleKind::Sample) == s.kinds.end()) {
      for (PF_PathVertex& v : path.vertices)
        v = VertexWith(MovePosition(PositionOf(v), c, x), MoveHandle(InPointOf(v), c, x),
                       MoveHandle(OutPointOf(v), c, x));
      continue;
    }
    MoveSampledPath(path, c, x, &s);
    if (s.out.size() >= 2) path.vertices.swap(s.out);
  }
}
