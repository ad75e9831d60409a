// The pieces of the crossing search that its plain and its grid forms share, so both take
// exactly the same decisions: the segment-box prefilter, the edge test and the numbering of
// edges for a path's own crossings.
#pragma once

#include <cmath>
#include <cstddef>

#include "paths/PathRecords.h"

// Segment boxes this close may still hold crossing edges.
inline constexpr double kBoxSlack = 0.01;
// Below this |D| two edges count as parallel.
inline constexpr double kParallelDet = 1e-12;
// Edges shorter than this on both axes are repeated vertices, not edges, to the self search.
inline constexpr double kZeroEdge = 1e-9;

inline size_t EdgeCount(const FlatSegment& s) { return s.points.empty() ? 0 : s.points.size() - 1; }

// The segment-pair prefilter, on anything with a box's four fields.
template <class S, class T>
bool BoxesApart(const S& s, const T& t) {
  return t.loX - kBoxSlack > s.hiX || s.loX - kBoxSlack > t.hiX || t.loY - kBoxSlack > s.hiY ||
         s.loY - kBoxSlack > t.hiY;
}

inline Vec2 Delta(const Vec2& from, const Vec2& to) { return Vec2{to.x - from.x, to.y - from.y}; }

inline bool IsZeroEdge(const Vec2& d) { return std::fabs(d.x) < kZeroEdge && std::fabs(d.y) < kZeroEdge; }

// Edge A runs from a0 along c, edge B from b0 along e. Closed parameter intervals with no
// tolerance, so edges that only touch at an end point cross; parallel, collinear and
// zero-length edges never do. The crossing point is a0 + t·c.
inline bool SegmentCrossing(const Vec2& a0, const Vec2& c, const Vec2& b0, const Vec2& e, Vec2* at) {
  const double d = c.x * e.y - e.x * c.y;
  if (std::fabs(d) < kParallelDet) return false;
  const Vec2 u = Delta(a0, b0);
  const double t = (u.x * e.y - u.y * e.x) / d;
  if (!(t >= 0.0 && t <= 1.0)) return false;
  const double s = (u.x * c.y - u.y * c.x) / d;
  if (!(s >= 0.0 && s <= 1.0)) return false;
  *at = Vec2{a0.x + t * c.x, a0.y + t * c.y};
  return true;
}

// The same test, with the crossing written as a hit, A's direction first.
inline bool SegmentIntersect(const Vec2& a0, const Vec2& c, const Vec2& b0, const Vec2& e, Hit* out) {
  Vec2 at;
  if (!SegmentCrossing(a0, c, b0, e, &at)) return false;
  *out = Hit{at.x, at.y, std::atan2(c.y, c.x), std::atan2(e.y, e.x)};
  return true;
}

// Edges the self search numbers: all but the zero-length ones.
inline size_t CountNumberedEdges(const FlatSegment& s) {
  size_t count = 0;
  for (size_t i = 0; i < EdgeCount(s); ++i) {
    if (!IsZeroEdge(Delta(s.points[i], s.points[i + 1]))) ++count;
  }
  return count;
}
