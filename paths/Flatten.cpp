// Bezier flattening: curved segments get 16..256 edges, straight ones a single edge.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "paths/Flatten.h"
#include "sdk/Saturate.h"

namespace {

// Handles closer than this to their vertex on both axes make a segment straight.
constexpr double kStraightHandle = 1e-4;
// Edges per curved segment: half a pixel of control polygon per edge, within these bounds.
constexpr int64_t kMinCurveEdges = 16;
constexpr int64_t kMaxCurveEdges = 256;

bool IsStraight(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
  return std::fabs(p1.x - p0.x) < kStraightHandle && std::fabs(p1.y - p0.y) < kStraightHandle &&
         std::fabs(p2.x - p3.x) < kStraightHandle && std::fabs(p2.y - p3.y) < kStraightHandle;
}

// A control polygon that is not a number (a NaN handle) takes the fewest edges.
size_t CurveEdgeCount(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
  const double length = (std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y)) +
                        std::hypot(p3.x - p2.x, p3.y - p2.y);
  return static_cast<size_t>(SaturatingTrunc(length * 0.5, kMinCurveEdges, kMaxCurveEdges, kMinCurveEdges));
}

void StoreBox(FlatSegment* out) {
  const std::vector<Vec2>& pts = out->points;
  out->loX = out->hiX = pts[0].x;
  out->loY = out->hiY = pts[0].y;
  for (size_t i = 1; i < pts.size(); ++i) {
    out->loX = std::min(out->loX, pts[i].x);
    out->hiX = std::max(out->hiX, pts[i].x);
    out->loY = std::min(out->loY, pts[i].y);
    out->hiY = std::max(out->hiY, pts[i].y);
  }
}

}  // namespace

void FlattenBezierSegment(const PF_PathVertex& start, const PF_PathVertex& end, double ox, double oy,
                          FlatSegment* out) {
  const Vec2 p0{start.x - ox, start.y - oy};
  const Vec2 p1{start.tan_out_x - ox, start.tan_out_y - oy};
  const Vec2 p2{end.tan_in_x - ox, end.tan_in_y - oy};
  const Vec2 p3{end.x - ox, end.y - oy};

  std::vector<Vec2>& pts = out->points;
  pts.clear();
  if (IsStraight(p0, p1, p2, p3)) {
    if (pts.capacity() < 2) pts.reserve(2);
    pts.push_back(p0);
    pts.push_back(p3);
    StoreBox(out);
    return;
  }

  const size_t n = CurveEdgeCount(p0, p1, p2, p3);
  if (pts.capacity() < n + 1) {
    // Fresh storage of exactly n + 1 points; the old block goes with the swap.
    std::vector<Vec2> fresh;
    fresh.reserve(n + 1);
    pts.swap(fresh);
  }
  // The end points are stored as given so that neighbouring segments share their joint
  // bit for bit, signed zeros and all.
  pts.push_back(p0);
  for (size_t i = 1; i < n; ++i)
    pts.push_back(CubicBezierPoint(p0, p1, p2, p3, static_cast<double>(i) / static_cast<double>(n)));
  pts.push_back(p3);
  StoreBox(out);
}
