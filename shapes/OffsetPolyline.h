// The raw geometry of Offset Paths: one polyline shifted sideways with miter, round or bevel
// joins, the pending cut that trims inner-corner overlaps as the polyline is built, and the
// half-turn caps around the ends of an open path. Every appended point is a sharp vertex.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "HostInterface.h"
#include "shapes/OpPath.h"

// Join values of the Offset Paths item; any other value joins by a bevel.
enum LineJoin : int { kLineJoinMiter = 1, kLineJoinRound = 2 };

// The cut left by the last inner corner: points before J along the following segment are
// withheld until one reaches it.
struct TrimSkip {
  uint8_t active = 0;
  double x = 0.0, y = 0.0;    // the inner-corner point J
  double dx = 0.0, dy = 0.0;  // unit direction of the segment after the corner
};

// Whether OffsetPolyline at this distance gives the vertex list unchanged: |distance| < 1e-4.
inline bool OffsetKeepsPolyline(double distance) { return std::fabs(distance) < 1e-4; }

// Shifts every segment of the path's polyline by distance along its normal (e.y, -e.x) / L,
// the left of travel on screen, and joins neighbours. With backtrack, inner-corner overlaps
// are cut away; without, the corner point is simply inserted. A distance that keeps the
// polyline copies the vertex list unchanged. Throws std::length_error when round joins would
// exceed the shape vertex budget.
void OffsetPolyline(const OpPath& path, double distance, int join, double miterLimit,
                    std::vector<PF_PathVertex>* out, bool backtrack);

// Appends (px, py) unless the armed skip says it lies behind the cut; the first point on or
// past the cut disarms it.
void EmitOffsetPoint(std::vector<PF_PathVertex>* out, TrimSkip* skip, double px, double py);

// Appends the inner points of a half turn around (centerX, centerY) that starts at (fromX,
// fromY) and bulges toward (dirX, dirY): 1 to 63 points, none for a radius below 1e-4.
void AppendCapArc(double centerX, double centerY, double fromX, double fromY, double dirX, double dirY,
                  std::vector<PF_PathVertex>* out);
