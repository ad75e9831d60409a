/*
 * Flattens an OpPath into a polyline of sharp vertices and works on that form. DensifyOpPath first
 * counts samples per segment to check the total against the shape vertex budget, then emits them;
 * CumulativeArcLengths builds the running-length table that PointAtArcLength and ExtractArcRange
 * search, so the table must come from the same path they are given. Segment i joins vertex i to
 * vertex (i + 1) % n, which folds a closed path's closing segment into each loop.
 */
#include "shapes/PathSampling.h"

#include <cmath>
#include <stdexcept>

#include "sdk/Saturate.h"
#include "shapes/WorkBudget.h"

namespace {


double Distance(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

// Straightness is decided by the handles alone.
bool IsStraight(const PF_PathVertex& a, const PF_PathVertex& b) {
  return std::fabs(a.tan_out_x - a.x) < 1e-4 && std::fabs(a.tan_out_y - a.y) < 1e-4 &&
         std::fabs(b.tan_in_x - b.x) < 1e-4 && std::fabs(b.tan_in_y - b.y) < 1e-4;
}

// Samples of one segment. A length that is not a number takes the fewest samples.
int64_t SegmentSamples(const PF_PathVertex& a, const PF_PathVertex& b, double step) {
  // Straight: one sample per step of chord length, 1 to 256; a 10-long line with step 3 gives 3, a
  // 0.5-long one gives 1.
  if (IsStraight(a, b)) return SaturatingTrunc(Distance(a.x, a.y, b.x, b.y) / step, 1, 256, 1);
  // The control-polygon length is never shorter than the curve, so curves are not undersampled; 30
  // with step 2 gives 15.
  const double polygon = Distance(a.x, a.y, a.tan_out_x, a.tan_out_y) +
                         Distance(a.tan_out_x, a.tan_out_y, b.tan_in_x, b.tan_in_y) +
                         Distance(b.tan_in_x, b.tan_in_y, b.x, b.y);
  return SaturatingTrunc(polygon / step, 4, 256, 4);  // k below 5 becomes 4
}

void EmitSegment(const PF_PathVertex& a, const PF_PathVertex& b, int64_t k, std::vector<PF_PathVertex>* out) {
  if (IsStraight(a, b)) {
    for (int64_t j = 0; j < k; ++j) {
      // j stops at k - 1, so b itself is not emitted; the next segment's first sample, or the end
      // point added for an open path, supplies it.
      const double u = static_cast<double>(j) / static_cast<double>(k);
      out->push_back(SharpVertex(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)));
    }
    return;
  }
  const Vec2 p0{a.x, a.y}, p1{a.tan_out_x, a.tan_out_y}, p2{b.tan_in_x, b.tan_in_y}, p3{b.x, b.y};
  for (int64_t j = 0; j < k; ++j) {
    const Vec2 p = CubicBezierPoint(p0, p1, p2, p3, static_cast<double>(j) / static_cast<double>(k));
    out->push_back(SharpVertex(p.x, p.y));
  }
}

}  // namespace

void DensifyOpPath(OpPath* path, double step) {
  const std::vector<PF_PathVertex>& v = path->vertices;
  const size_t n = v.size();
  if (n < 2) return;
  const size_t segments = path->closed ? n : n - 1;
  size_t total = path->closed ? 0 : 1;
  // Counting before emitting lets the throw below leave the path untouched.
  for (size_t i = 0; i < segments; ++i) total += static_cast<size_t>(SegmentSamples(v[i], v[(i + 1) % n], step));
  if (total > kShapeVertexBudget) throw std::length_error("densified path exceeds the shape vertex budget");

  std::vector<PF_PathVertex> out;
  out.reserve(total);
  for (size_t i = 0; i < segments; ++i) {
    const PF_PathVertex& a = v[i];
    const PF_PathVertex& b = v[(i + 1) % n];
    EmitSegment(a, b, SegmentSamples(a, b, step), &out);
  }
  // Open path with one 10-long straight segment and step 5: 2 samples plus this end point, 3
  // vertices.
  if (!path->closed) out.push_back(SharpVertex(v[n - 1].x, v[n - 1].y));
  path->vertices = std::move(out);
}

double CumulativeArcLengths(const OpPath& path, std::vector<double>* table) {
  const std::vector<PF_PathVertex>& v = path.vertices;
  const size_t n = v.size();
  // m is the segment count; the table has m + 1 entries and an empty path gets just {0}.
  const size_t m = path.closed ? n : (n == 0 ? 0 : n - 1);
  table->assign(m + 1, 0.0);
  for (size_t i = 1; i <= m; ++i) {
    const PF_PathVertex& a = v[i - 1];
    const PF_PathVertex& b = v[i % n];
    (*table)[i] = (*table)[i - 1] + Distance(a.x, a.y, b.x, b.y);
  }
  return (*table)[m];
}

PF_PathVertex PointAtArcLength(const OpPath& path, const std::vector<double>& table, double s) {
  const std::vector<PF_PathVertex>& v = path.vertices;
  const size_t n = v.size();
  if (n == 0 || table.empty()) return SharpVertex(0.0, 0.0);
  if (s <= 0.0) return v[0];
  if (s >= table.back()) return path.closed ? v[0] : v[n - 1];
  // Keeps table[lo] <= s < table[hi] until they are adjacent: with table {0, 3, 7, 12} and s = 5,
  // lo ends at 1 and t is 0.5, halfway from vertex 1 to vertex 2.
  size_t lo = 0, hi = table.size() - 1;
  while (lo + 1 < hi) {
    const size_t mid = (lo + hi) / 2;
    if (s >= table[mid])
      lo = mid;
    else
      hi = mid;
  }
  const double seg = table[lo + 1] - table[lo];
  const double t = seg > 1e-4 ? (s - table[lo]) / seg : 0.0;
  const PF_PathVertex& a = v[lo];
  const PF_PathVertex& b = v[(lo + 1) % n];
  return SharpVertex(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}

void ExtractArcRange(const OpPath& src, const std::vector<double>& table, double from, double to, OpPath* out) {
  out->vertices.clear();
  out->closed = 0;
  // A NaN bound fails this test too and yields nothing.
  if (!(to - from >= 0.01)) return;
  const size_t n = src.vertices.size();
  if (n == 0 || table.empty()) return;
  out->vertices.push_back(PointAtArcLength(src, table, from));
  // Entry i is vertex i % n; vertices within 0.005 of a cut are skipped so they do not double the
  // interpolated ends.
  for (size_t i = 1; i < table.size(); ++i)
    if (from + 0.005 < table[i] && table[i] < to - 0.005) out->vertices.push_back(src.vertices[i % n]);
  out->vertices.push_back(PointAtArcLength(src, table, to));
}

void ClassifyPathSamples(const OpPath& path, std::vector<SampleKind>* kinds) {
  const std::vector<PF_PathVertex>& v = path.vertices;
  const size_t n = v.size();
  kinds->assign(n, SampleKind::Ordinary);
  for (size_t i = 0; i < n; ++i) {
    if (!path.closed && (i == 0 || i == n - 1)) continue;
    const PF_PathVertex& p = v[i];
    const bool sharp = std::fabs(p.tan_in_x - p.x) < 0.001 && std::fabs(p.tan_in_y - p.y) < 0.001 &&
                       std::fabs(p.tan_out_x - p.x) < 0.001 && std::fabs(p.tan_out_y - p.y) < 0.001;
    if (!sharp) continue;
    const PF_PathVertex& prev = v[(i + n - 1) % n];
    const PF_PathVertex& next = v[(i + 1) % n];
    const double dPrev = Distance(prev.x, prev.y, p.x, p.y);
    const double dNext = Distance(p.x, p.y, next.x, next.y);
    // A neighbor on top of the vertex makes the direction meaningless; such points count as
    // samples.
    if (dPrev < 0.01 || dNext < 0.01) {
      (*kinds)[i] = SampleKind::Sample;
      continue;
    }
    // Sine of the angle between the two edges: small where the path runs straight on and
    // where it folds back.
    const double upx = (prev.x - p.x) / dPrev, upy = (prev.y - p.y) / dPrev;
    const double unx = (next.x - p.x) / dNext, uny = (next.y - p.y) / dNext;
    const double s = std::fabs(upx * uny - unx * upy);
    // Edges 2 and 3 long with s = 0.1 give Sample; a right angle between 10-long edges (s = 1)
    // gives Corner; s below 0.005 stays Ordinary.
    if (dPrev < 4.0 && dNext < 4.0 && s < 0.15)
      (*kinds)[i] = SampleKind::Sample;
    else if (s >= 0.005)
      (*kinds)[i] = SampleKind::Corner;
  }
}
