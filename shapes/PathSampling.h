// Conversions of an OpPath into its dense polyline form (sharp vertices about `step` apart),
// arc-length measures and cuts on that form, and the classification of its vertices into
// ordinary vertices, corners and sample runs. Pure functions: any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "shapes/OpPath.h"

enum class SampleKind : uint8_t {
  Ordinary = 0,  // a vertex with a handle, an open path's end point, or where the path runs (almost) straight on
  Corner = 1,    // a sharp vertex where the path turns
  Sample = 2,    // a sharp vertex inside a dense run of samples
};

// Replaces the vertices by sharp samples of the curve: 1..256 per straight segment and
// 4..256 per curved one, plus the end point of an open path. Paths of 0 or 1 vertex stay.
// Throws std::length_error when one path would exceed the shape vertex budget.
void DensifyOpPath(OpPath* path, double step);

// Polyline length from vertex 0 to each vertex (and back to vertex 0 when closed); returns
// the total.
double CumulativeArcLengths(const OpPath& path, std::vector<double>* table);

// The sharp point at arc length s along the polyline; s outside the table gives vertex 0,
// or the last vertex of an open path, as stored.
PF_PathVertex PointAtArcLength(const OpPath& path, const std::vector<double>& table, double s);

// Writes into out the open piece of src between arc lengths from and to: the interpolated
// ends and the source vertices more than 0.005 inside. Nothing when to - from < 0.01.
void ExtractArcRange(const OpPath& src, const std::vector<double>& table, double from, double to, OpPath* out);

void ClassifyPathSamples(const OpPath& path, std::vector<SampleKind>* kinds);
