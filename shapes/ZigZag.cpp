// Zig Zag: ridge points are spread evenly by length along every segment (Bezier paths) or
// along every run of samples between two anchors (dense polylines), and the anchors and ridge
// points are pushed alternately to the left and right of the path by the size.
#include "shapes/ZigZag.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sdk/Saturate.h"
#include "shapes/Exclude.h"
#include "shapes/PathSampling.h"
#include "shapes/VertexGeometry.h"
#include "shapes/WorkBudget.h"

Vec2 CubicTangentAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, double t) {
  const double t1 = std::min(t + 0.01, 1.0);
  const double t0 = std::max(t - 0.01, 0.0);
  const Vec2 delta = Sub(CubicBezierPoint(p0, p1, p2, p3, t1), CubicBezierPoint(p0, p1, p2, p3, t0));
  const double len = std::hypot(delta.x, delta.y);
  if (len < 1e-4) return Vec2{1.0, 0.0};
  return Vec2{delta.x / len, delta.y / len};
}

void BuildCubicArcTable(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, CubicArcTable* table) {
  table->length[0] = 0.0;
  Vec2 prev = p0;
  for (int q = 1; q <= 256; ++q) {
    const Vec2 cur = CubicBezierPoint(p0, p1, p2, p3, static_cast<double>(q) / 256.0);
    table->length[q] = table->length[q - 1] + Distance(prev, cur);
    prev = cur;
  }
}

double CubicParameterAtLength(const CubicArcTable& table, double target, double fallback, int* q) {
  while (*q <= 256 && !(table.length[*q] >= target)) ++*q;
  if (*q > 256) return fallback;
  const double below = table.length[*q - 1];
  const double diff = table.length[*q] - below;
  const double f = diff > 1e-12 ? (target - below) / diff : 0.0;
  return (static_cast<double>(*q - 1) + f) / 256.0;
}

namespace {

// Segment i of a path: from vertex i to vertex (i + 1) mod n.
struct Cubic {
  Vec2 p0, p1, p2, p3;
  bool straight;  // both handles within 1e-4 of their vertices
};

Cubic SegmentOf(const std::vector<PF_PathVertex>& v, size_t i) {
  const PF_PathVertex& a = v[i];
  const PF_PathVertex& b = v[(i + 1) % v.size()];
  const bool straight = std::fabs(a.tan_out_x - a.x) < 1e-4 && std::fabs(a.tan_out_y - a.y) < 1e-4 &&
                        std::fabs(b.tan_in_x - b.x) < 1e-4 && std::fabs(b.tan_in_y - b.y) < 1e-4;
  return Cubic{PositionOf(a), OutPointOf(a), InPointOf(b), PositionOf(b), straight};
}

Vec2 TangentOf(const Cubic& c, double t) { return CubicTangentAt(c.p0, c.p1, c.p2, c.p3, t); }

// The chord of a straight segment; otherwise the sum of 64 chords along the curve.
double SegmentLength(const Cubic& c) {
  if (c.straight) return Distance(c.p0, c.p3);
  double length = 0.0;
  Vec2 prev = c.p0;
  for (int k = 1; k <= 64; ++k) {
    const Vec2 cur = CubicBezierPoint(c.p0, c.p1, c.p2, c.p3, static_cast<double>(k) / 64.0);
    length += Distance(prev, cur);
    prev = cur;
  }
  return length;
}

// The unit vector from a to b; (1, 0) when they lie within tiny of each other (tiny itself
// included when inclusive).
Vec2 UnitOr1(const Vec2& a, const Vec2& b, double tiny, bool inclusive) {
  const Vec2 delta = Sub(b, a);
  const double len = std::hypot(delta.x, delta.y);
  if (inclusive ? len <= tiny : len < tiny) return Vec2{1.0, 0.0};
  return Vec2{delta.x / len, delta.y / len};
}

// Writes the points of one path, flipping the side after every point.
struct ZigZagWriter {
  std::vector<PF_PathVertex>* out;
  double amp;
  bool smooth;
  double side = 1.0;

  // q moved across the path's direction d, to the current side.
  Vec2 Displaced(const Vec2& q, const Vec2& d) const { return Displaced(q, d, side); }
  Vec2 Displaced(const Vec2& q, const Vec2& d, double s) const {
    const double k = s * amp;
    return Vec2{q.x - d.y * k, q.y + d.x * k};
  }

  // The displaced point; when smooth, with handles hIn back and hOut forward along d.
  void Emit(const Vec2& q, const Vec2& d, double hIn, double hOut) {
    const Vec2 p = Displaced(q, d);
    if (smooth)
      EmitPoint(p, Sub(p, Scaled(d, hIn)), Add(p, Scaled(d, hOut)));
    else
      EmitPoint(p, p, p);
  }

  void EmitPoint(const Vec2& p, const Vec2& in, const Vec2& out) {
    this->out->push_back(VertexWith(p, in, out));
    side = -side;
  }
};

// The factor that maps a closed smooth path's own handle (length h) at a displaced vertex.
// With ridges the handle keeps its length up to the default handle length, without them it
// scales with the displaced neighbour distance over the undisplaced one.
double OwnHandleFactor(int64_t cnt, double h, double defaultLength, double displacedSpan, double span) {
  if (cnt > 0) return h > defaultLength && h > 1e-9 ? defaultLength / h : 1.0;
  return span > 1e-9 ? displacedSpan / span : 1.0;
}

void ZigZagBezierPath(const OpPath& path, double amp, int64_t cnt, bool smooth, double hf,
                      std::vector<double>* lengths, std::vector<PF_PathVertex>* out) {
  const std::vector<PF_PathVertex>& v = path.vertices;
  const size_t n = v.size();
  const bool closed = path.closed != 0;
  const size_t segments = closed ? n : n - 1;
  lengths->assign(segments, 0.0);
  if (cnt > 0)
    for (size_t i = 0; i < segments; ++i) (*lengths)[i] = SegmentLength(SegmentOf(v, i));

  ZigZagWriter w{out, amp, smooth};
  CubicArcTable table;
  for (size_t i = 0; i < segments; ++i) {
    const Cubic seg = SegmentOf(v, i);
    const Vec2 p = PositionOf(v[i]);
    const Vec2 next = PositionOf(v[(i + 1) % n]);
    const Vec2 prev = PositionOf(v[(i + n - 1) % n]);
    const bool firstOfOpen = !closed && i == 0;

    // The anchor runs along the chord of its neighbours, or along its own segment where that
    // chord vanishes and at the start of an open path.
    const Vec2 across = Sub(next, prev);
    const double acrossLength = std::hypot(across.x, across.y);
    const Vec2 d = !firstOfOpen && acrossLength >= 1e-4 ? Vec2{across.x / acrossLength, across.y / acrossLength}
                                                         : TangentOf(seg, 0.0);
    const double lenOut = cnt > 0 ? (*lengths)[i] : Distance(p, next);
    const double lenIn = firstOfOpen ? 0.0 : cnt > 0 ? (*lengths)[(i + segments - 1) % segments] : Distance(prev, p);

    const Vec2 pd = w.Displaced(p, d);
    Vec2 in = Sub(pd, Scaled(d, lenIn * hf));
    Vec2 out = Add(pd, Scaled(d, lenOut * hf));
    if (closed && smooth) {
      // A vertex's own handles survive, rescaled, so a smooth closed shape stays smooth.
      const Vec2 ownIn = Sub(InPointOf(v[i]), p);
      const Vec2 ownOut = Sub(OutPointOf(v[i]), p);
      if (std::fabs(ownIn.x) > 1e-4 || std::fabs(ownIn.y) > 1e-4) {
        double displacedSpan = 0.0;
        if (cnt == 0) {
          const Vec2 e = UnitOr1(PositionOf(v[(i + n - 2) % n]), p, 1e-4, true);
          displacedSpan = Distance(pd, w.Displaced(prev, e, -w.side));
        }
        const double m = OwnHandleFactor(cnt, std::hypot(ownIn.x, ownIn.y), lenIn * hf, displacedSpan, lenIn);
        in = Add(pd, Scaled(ownIn, m));
      }
      if (std::fabs(ownOut.x) > 1e-4 || std::fabs(ownOut.y) > 1e-4) {
        double displacedSpan = 0.0;
        if (cnt == 0) {
          const Vec2 e = UnitOr1(p, PositionOf(v[(i + 2) % n]), 1e-4, true);
          displacedSpan = Distance(pd, w.Displaced(next, e, -w.side));
        }
        const double m = OwnHandleFactor(cnt, std::hypot(ownOut.x, ownOut.y), lenOut * hf, displacedSpan, lenOut);
        out = Add(pd, Scaled(ownOut, m));
      }
    }
    if (smooth)
      w.EmitPoint(pd, in, out);
    else
      w.EmitPoint(pd, pd, pd);

    if (cnt <= 0) continue;
    const double ridgeHandle = (*lengths)[i] * hf;
    double total = 0.0;
    if (!seg.straight) {
      BuildCubicArcTable(seg.p0, seg.p1, seg.p2, seg.p3, &table);
      total = table.length[256];
    }
    int q = 1;
    for (int64_t k = 1; k <= cnt; ++k) {
      const double j = static_cast<double>(k) / static_cast<double>(cnt + 1);
      Vec2 point;
      double t = j;
      if (seg.straight) {
        point = Lerp(p, next, j);
      } else {
        if (total > 1e-9) t = CubicParameterAtLength(table, j * total, j, &q);
        point = CubicBezierPoint(seg.p0, seg.p1, seg.p2, seg.p3, t);
      }
      w.Emit(point, TangentOf(seg, t), ridgeHandle, ridgeHandle);
    }
  }

  if (!closed) {
    const Vec2 p = PositionOf(v[n - 1]);
    const Vec2 d = TangentOf(SegmentOf(v, n - 2), 1.0);
    const double lenIn = cnt > 0 ? (*lengths)[segments - 1] : Distance(PositionOf(v[n - 2]), p);
    w.Emit(p, d, lenIn * hf, 0.0);
  }
}

// Working records of the polyline form.
struct RunScratch {
  std::vector<size_t> anchors;
  std::vector<Vec2> pts;
  std::vector<double> cum;
};

// The zig-zag of a path with sample runs: its other vertices are the anchors, and the ridge
// points are spread by length along the run of samples between two anchors; the samples
// themselves are not written. Expects s->anchors filled, at least 2.
void ZigZagPolylinePath(const OpPath& path, double amp, int64_t cnt, bool smooth, double hf, RunScratch* s,
                        std::vector<PF_PathVertex>* out) {
  const std::vector<PF_PathVertex>& v = path.vertices;
  const std::vector<size_t>& anchors = s->anchors;
  const size_t n = v.size();
  const size_t m = anchors.size();
  const bool closed = path.closed != 0;
  const size_t runs = closed ? m : m - 1;

  ZigZagWriter w{out, amp, smooth};
  for (size_t r = 0; r < runs; ++r) {
    const size_t a = anchors[r];
    const size_t b = anchors[(r + 1) % m];
    const Vec2 pa = PositionOf(v[a]);
    const Vec2 pb = PositionOf(v[b]);
    s->pts.assign(1, pa);
    s->cum.assign(1, 0.0);
    for (size_t u = (a + 1) % n;; u = (u + 1) % n) {
      const Vec2 pu = PositionOf(v[u]);
      const double step = Distance(s->pts.back(), pu);
      if (step >= 1e-9 || u == b) {
        s->cum.push_back(s->cum.back() + step);
        s->pts.push_back(pu);
      }
      if (u == b) break;
    }
    const double length = s->cum.back();
    // A run of no length emits nothing, not even its anchor. (pts always ends with b.)
    if (length < 1e-6) continue;

    const double chord = Distance(pa, pb);
    const Vec2 firstEdge = UnitOr1(s->pts[0], s->pts[1], 1e-9, false);
    Vec2 d = firstEdge;
    double lenIn = 0.0;
    if (closed || r > 0) {
      const Vec2 prevAnchor = PositionOf(v[anchors[(r + m - 1) % m]]);
      const Vec2 delta = Sub(pb, prevAnchor);
      const double len = std::hypot(delta.x, delta.y);
      if (len >= 1e-4) d = Vec2{delta.x / len, delta.y / len};
      lenIn = Distance(prevAnchor, pa);
    }
    w.Emit(pa, d, lenIn * hf, chord * hf);

    size_t e = 0;
    for (int64_t k = 1; k <= cnt; ++k) {
      const double target = static_cast<double>(k) * length / static_cast<double>(cnt + 1);
      while (e + 2 < s->pts.size() && s->cum[e + 1] < target) ++e;
      const double diff = s->cum[e + 1] - s->cum[e];
      const double f = diff > 1e-12 ? std::clamp((target - s->cum[e]) / diff, 0.0, 1.0) : 0.0;
      w.Emit(Lerp(s->pts[e], s->pts[e + 1], f), UnitOr1(s->pts[e], s->pts[e + 1], 1e-9, false), chord * hf,
             chord * hf);
    }
  }

  if (!closed) {
    const size_t last = anchors[m - 1];
    const Vec2 pl = PositionOf(v[last]);
    const Vec2 d = UnitOr1(PositionOf(v[(last + n - 1) % n]), pl, 1e-9, false);
    w.Emit(pl, d, Distance(pl, PositionOf(v[anchors[m - 2]])) * hf, 0.0);
  }
}

}  // namespace

void ApplyZigZagOp(std::vector<OpPath>* paths, double size, double ridges, bool smooth) {
  ResolveExcludePieces(paths);
  // A size that is not finite leaves the paths as they are.
  if (!std::isfinite(size) || std::fabs(size) < 0.01) return;
  // The ridge count saturates to the 32-bit range and a count that is not a number is 0; the
  // vertex budget below bounds what a huge count may build.
  const int64_t rounded = SaturatingTrunc(ridges + 0.5, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max(), 0);
  const int64_t cnt = rounded > 0 ? rounded : 0;
  const double hf = 1.0 / (2.0 * static_cast<double>(cnt + 1));

  std::vector<SampleKind> kinds;
  RunScratch runs;
  std::vector<double> lengths;
  std::vector<PF_PathVertex> out;
  // Vertices the list holds, kept up to date as paths are replaced.
  size_t held = CountVertices(*paths);
  for (OpPath& path : *paths) {
    const size_t n = path.vertices.size();
    if (n < 2) continue;
    const double amp = std::max(path.scale, 1e-6) * size;
    ClassifyPathSamples(path, &kinds);
    const bool sampled = std::find(kinds.begin(), kinds.end(), SampleKind::Sample) != kinds.end();
    runs.anchors.clear();
    if (sampled) {
      for (size_t i = 0; i < n; ++i)
        if (kinds[i] != SampleKind::Sample) runs.anchors.push_back(i);
      // Fewer than 2 anchors: the path stays as it is.
      if (runs.anchors.size() < 2) continue;
    }
    const size_t pieces = sampled ? runs.anchors.size() : n;  // segments or runs of a closed path
    const size_t emitted = (path.closed ? pieces : pieces - 1) * static_cast<size_t>(cnt + 1) + (path.closed ? 0 : 1);
    CheckShapeVertexBudget({}, emitted, held);

    out.clear();
    out.reserve(emitted);
    if (sampled)
      ZigZagPolylinePath(path, amp, cnt, smooth, hf, &runs, &out);
    else
      ZigZagBezierPath(path, amp, cnt, smooth, hf, &lengths, &out);
    if (out.size() < 2) continue;
    held = held - n + out.size();
    path.vertices.swap(out);
  }
}
