#include "shapes/Offset.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "sdk/Saturate.h"
#include "shapes/Exclude.h"
#include "shapes/Merge.h"
#include "shapes/OffsetPolyline.h"
#include "shapes/PathSampling.h"
#include "shapes/RingCrossingSearch.h"
#include "shapes/RingSelfCrossings.h"
#include "shapes/VertexGeometry.h"
#include "shapes/merge/MergeConstants.h"
#include "shapes/WorkBudget.h"

namespace {

bool S_ArgumentsFinite(double amount, double miterLimit, double copyOffset) {
  return std::isfinite(amount) && std::isfinite(miterLimit) && std::isfinite(copyOffset);
}

bool S_AllFlagged(const std::vector<OpPath>& paths, uint8_t OpPath::*flag) {
  return std::all_of(paths.begin(), paths.end(), [flag](const OpPath& p) { return p.*flag != 0; });
}

// Every output is a fresh closed path of sharp vertices at scale 1.
void S_Append(std::vector<OpPath>* out, std::vector<PF_PathVertex>* vertices, uint8_t compoundMember) {
  CheckShapeVertexBudget(*out, vertices->size());
  OpPath p;
  p.vertices = std::move(*vertices);
  p.closed = 1;
  p.compoundMember = compoundMember;
  out->push_back(std::move(p));
}

// What one closed source path knows before its copies are made; all its copies share it.
struct ClosedSource {
  const OpPath* path;
  double area2;
  Vec2 test;  // mean of the vertices, nudged off any symmetry axis
  int wn0;
  double areaFloor;
  RingDistanceIndex distances;  // of the source, for the loops of every copy
  RingSearchRoom room;          // the crossing search's working memory, for every copy
};

ClosedSource S_Describe(const OpPath& path) {
  ClosedSource s{&path, RingArea2(path.vertices), {0, 0}, 0, 0, BuildRingDistanceIndex(path.vertices), {}};
  double sx = 0, sy = 0;
  for (const PF_PathVertex& v : path.vertices) {
    sx += v.x;
    sy += v.y;
  }
  const double n = static_cast<double>(path.vertices.size());
  s.test = Vec2{sx / n + 0.377, sy / n + 0.611};
  s.wn0 = OpPathWinding(path.vertices, s.test.x, s.test.y);
  s.areaFloor = std::max(std::fabs(s.area2) * 1e-5, 2.0);
  return s;
}

using Loops = std::vector<std::vector<PF_PathVertex>>;

void S_AppendLoops(Loops* loops, uint8_t compoundMember, std::vector<OpPath>* out) {
  for (std::vector<PF_PathVertex>& loop : *loops) S_Append(out, &loop, compoundMember);
}

// A ring that does not cross itself is taken whole only when it encloses the test point like
// the source, does not run against it, and keeps some area.
bool S_RingSound(const ClosedSource& src, const std::vector<PF_PathVertex>& ring, double d) {
  if (src.wn0 == 0) return true;
  const int wn = OpPathWinding(ring, src.test.x, src.test.y);
  if (wn == 0 || (wn > 0) != (src.wn0 > 0)) return false;
  if (OffsetRingFlips(src.path->vertices, d)) return false;
  return std::fabs(RingArea2(ring)) >= src.areaFloor;
}

// How a copy's folded ring is cut into loops: by the search of the crossable segment pairs
// with the source's shared distance index, or (the reference) by the plain forms.
struct FastResolve {
  bool operator()(const std::vector<PF_PathVertex>& ring, ClosedSource* src, double distance, Loops* loops) const {
    return ResolveRingSelfCrossings(ring, &src->distances, distance, src->area2, loops, &src->room);
  }
};

struct PlainResolve {
  bool operator()(const std::vector<PF_PathVertex>& ring, ClosedSource* src, double distance, Loops* loops) const {
    return ResolveRingSelfCrossingsPlain(ring, src->path->vertices, distance, src->area2, loops);
  }
};

template <typename Resolve>
void S_OffsetClosedCopy(ClosedSource* src, double d, int join, double limit, Resolve resolve,
                        std::vector<OpPath>* out) {
  const OpPath& path = *src->path;
  // A copy at no distance is the source's polyline itself: it is read in place, and copied
  // only when taken whole.
  const bool itself = OffsetKeepsPolyline(d);
  std::vector<PF_PathVertex> built;
  if (!itself) OffsetPolyline(path, d, join, limit, &built, true);
  const std::vector<PF_PathVertex>& ring = itself ? path.vertices : built;
  if (ring.size() < 3) return;
  Loops loops;
  if (resolve(ring, src, std::fabs(d), &loops)) {
    S_AppendLoops(&loops, path.compoundMember, out);
    return;
  }
  if (S_RingSound(*src, ring, d)) {
    if (itself) built = path.vertices;
    RotateRingToMaxY(&built);
    S_Append(out, &built, 0);
    return;
  }
  // Retry without cutting the inner corners: the fold then shows as self-crossings.
  std::vector<PF_PathVertex> ring2;
  OffsetPolyline(path, d, join, limit, &ring2, false);
  if (ring2.size() < 3) return;
  if (resolve(ring2, src, std::fabs(d), &loops)) S_AppendLoops(&loops, path.compoundMember, out);
}

// The first (or, backwards, last) nonzero step from the end vertex; the last one tried when
// all vertices coincide.
Vec2 S_EndDirection(const std::vector<PF_PathVertex>& v, bool atStart) {
  const size_t n = v.size();
  Vec2 dir{0, 0};
  for (size_t k = 1; k < n; ++k) {
    const PF_PathVertex& a = atStart ? v[0] : v[n - 1 - k];
    const PF_PathVertex& b = atStart ? v[k] : v[n - 1];
    dir = Vec2{b.x - a.x, b.y - a.y};
    if (std::fabs(dir.x) > 1e-9 || std::fabs(dir.y) > 1e-9) break;
  }
  return dir;
}

void S_OffsetOpenCopy(const OpPath& path, double d, int join, double limit, std::vector<OpPath>* out) {
  const std::vector<PF_PathVertex>& v = path.vertices;
  OpPath back;
  back.vertices.assign(v.rbegin(), v.rend());
  std::vector<PF_PathVertex> side1, side2;
  OffsetPolyline(path, std::fabs(d), join, limit, &side1, true);
  OffsetPolyline(back, std::fabs(d), join, limit, &side2, true);
  if (side1.size() < 2 || side2.size() < 2) return;
  const Vec2 dir0 = S_EndDirection(v, true), dirN = S_EndDirection(v, false);
  const bool caps = join == kLineJoinRound;
  std::vector<PF_PathVertex> outline = std::move(side1);
  if (caps) {
    const PF_PathVertex from = outline.back();
    AppendCapArc(v.back().x, v.back().y, from.x, from.y, dirN.x, dirN.y, &outline);
  }
  CheckShapeVertexBudget(*out, outline.size() + side2.size());
  outline.insert(outline.end(), side2.begin(), side2.end());
  if (caps) AppendCapArc(v[0].x, v[0].y, side2.back().x, side2.back().y, -dir0.x, -dir0.y, &outline);
  if (outline.size() < 3) return;
  RotateRingToMaxY(&outline);
  S_Append(out, &outline, 0);
}

template <typename Resolve>
void S_OffsetPathsCoreT(std::vector<OpPath>* paths, double amount, int join, double miterLimit, double copies,
                        double copyOffset, Resolve resolve) {
  if (!S_ArgumentsFinite(amount, miterLimit, copyOffset)) return;
  const int count = OffsetCopyCount(copies);
  if (std::fabs(amount) < 0.001 && (count == 1 || std::fabs(copyOffset) < 0.001)) return;
  if (paths->size() >= 2 && S_AllFlagged(*paths, &OpPath::compoundMember)) ApplyMergeOp(paths, kMergeUnion, false);
  const double limit = std::max(1.0, miterLimit);

  std::vector<OpPath> out;
  for (OpPath& path : *paths) {
    // A broken coordinate is carried on as given: no geometry is made from it.
    if (!OpPathAllFinite(path)) {
      CheckShapeVertexBudget(out, path.vertices.size());
      out.push_back(path);
      continue;
    }
    if (path.reversed && path.vertices.size() >= 2) ReverseOpPath(&path);
    DensifyOpPath(&path, 2.0);
    if (path.vertices.size() < 2) {
      out.push_back(path);
      continue;
    }
    const double scale = std::max(path.scale, 1e-6);
    ClosedSource src = path.closed ? S_Describe(path) : ClosedSource{&path, 0, {0, 0}, 0, 0, {}, {}};
    // The sign turns the distance round for rings drawn anticlockwise, so amount > 0 grows.
    const double s = src.area2 < 0 ? -1.0 : 1.0;
    for (int k = 0; k < count; ++k) {
      const double d = ((k + 1) * amount + k * copyOffset) * s * scale;
      if (path.closed)
        S_OffsetClosedCopy(&src, d, join, limit, resolve, &out);
      else
        S_OffsetOpenCopy(path, d, join, limit, &out);
    }
  }
  paths->swap(out);
}

}  // namespace

int OffsetCopyCount(double copies) {
  const int64_t c = SaturatingTrunc(std::ceil(copies - 1e-4), 0, 65, 1);
  return static_cast<int>(c < 2 ? 1 : (c > 64 ? 64 : c));
}

int OpPathWinding(const std::vector<PF_PathVertex>& vertices, double x, double y) {
  const size_t n = vertices.size();
  int wn = 0;
  for (size_t i = 0; i < n; ++i) {
    const PF_PathVertex& a = vertices[i];
    const PF_PathVertex& b = vertices[(i + 1) % n];
    wn += EdgeWinding(a.x, a.y, b.x, b.y, x, y);
  }
  return wn;
}

void RotateRingToMaxY(std::vector<PF_PathVertex>* vertices) {
  const size_t n = vertices->size();
  if (n < 3) return;
  size_t best = 0;
  double bx = (*vertices)[0].x, by = (*vertices)[0].y;
  for (size_t i = 1; i < n; ++i) {
    const double x = (*vertices)[i].x, y = (*vertices)[i].y;
    if (y > by + 1e-6 || (y > by - 1e-6 && x > bx)) {
      best = i;
      bx = x;
      by = y;
    }
  }
  std::rotate(vertices->begin(), vertices->begin() + static_cast<std::ptrdiff_t>(best), vertices->end());
}

bool OffsetRingFlips(const std::vector<PF_PathVertex>& v, double d) {
  const size_t n = v.size();
  double g = 0, f = 0;
  for (size_t i = 0; i < n; ++i) {
    const PF_PathVertex& prev = v[i];
    const PF_PathVertex& cur = v[(i + 1) % n];
    const PF_PathVertex& next = v[(i + 2) % n];
    const double l1 = std::sqrt((cur.x - prev.x) * (cur.x - prev.x) + (cur.y - prev.y) * (cur.y - prev.y));
    const double l2 = std::sqrt((next.x - cur.x) * (next.x - cur.x) + (next.y - cur.y) * (next.y - cur.y));
    if (l1 < 1e-9 || l2 < 1e-9) continue;
    const double t1x = (cur.x - prev.x) / l1, t1y = (cur.y - prev.y) / l1;
    const double t2x = (next.x - cur.x) / l2, t2y = (next.y - cur.y) / l2;
    // The source's tangent at cur, and the offset curve's tangent at the same place.
    const double hx = ((next.x + cur.x - prev.x) - cur.x) * 0.5, hy = ((next.y + cur.y - prev.y) - cur.y) * 0.5;
    const double mx = hx + d * (t2y - t1y), my = hy + d * (t1x - t2x);
    const double h = std::sqrt(hx * hx + hy * hy);
    g += h;
    if (mx * hx + my * hy < 0) f += h;
  }
  return g > 1e-9 && f > 0.5 * g;
}

void OffsetPathsCore(std::vector<OpPath>* paths, double amount, int join, double miterLimit, double copies,
                     double copyOffset) {
  S_OffsetPathsCoreT(paths, amount, join, miterLimit, copies, copyOffset, FastResolve{});
}

void OffsetPathsCorePlain(std::vector<OpPath>* paths, double amount, int join, double miterLimit, double copies,
                          double copyOffset) {
  S_OffsetPathsCoreT(paths, amount, join, miterLimit, copies, copyOffset, PlainResolve{});
}

void ApplyOffsetOp(std::vector<OpPath>* paths, double amount, int join, double miterLimit, double copies,
                   double copyOffset) {
  if (paths->size() < 2 || !S_AllFlagged(*paths, &OpPath::excludePending)) {
    OffsetPathsCore(paths, amount, join, miterLimit, copies, copyOffset);
    return;
  }
  ResolveExcludePieces(paths);
  if (!S_ArgumentsFinite(amount, miterLimit, copyOffset)) return;
  OffsetPathsCore(paths, amount, join, miterLimit, copies, copyOffset);
  // One grown copy of each piece: unite them again into one shape.
  if (amount > 0.001 && OffsetCopyCount(copies) == 1 && paths->size() >= 2) ApplyMergeOp(paths, kMergeUnion, false);
}
