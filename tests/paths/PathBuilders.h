// Small builders for the geometry tests: straight and curved segments, polylines and hit
// lists, all going through FlattenBezierSegment so the boxes are the real ones.
#pragma once

#include <cstring>
#include <vector>

#include "paths/Flatten.h"

inline PF_PathVertex Corner(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

inline FlatSegment StraightSegment(Vec2 from, Vec2 to) {
  FlatSegment s;
  FlattenBezierSegment(Corner(from.x, from.y), Corner(to.x, to.y), 0.0, 0.0, &s);
  return s;
}

// A path of straight segments through the given points; a closed path gets the segment back
// to the first point.
inline FetchedPath Polyline(const std::vector<Vec2>& pts, bool closed) {
  FetchedPath path;
  for (size_t i = 0; i + 1 < pts.size(); ++i) path.segments.push_back(StraightSegment(pts[i], pts[i + 1]));
  if (closed && pts.size() > 1) path.segments.push_back(StraightSegment(pts.back(), pts.front()));
  path.open = closed ? 0 : 1;
  return path;
}

// A path through the vertices, each segment flattened; a closed path gets the segment back to
// the first vertex.
inline FetchedPath FlattenedPath(const std::vector<PF_PathVertex>& v, bool closed) {
  FetchedPath path;
  const size_t count = closed ? v.size() : v.size() - 1;
  path.segments.resize(count);
  for (size_t i = 0; i < count; ++i) FlattenBezierSegment(v[i], v[(i + 1) % v.size()], 0, 0, &path.segments[i]);
  path.open = closed ? 0 : 1;
  return path;
}

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool SameHitBits(const Hit& a, const Hit& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
