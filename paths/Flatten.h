// Bezier flattening: one cubic segment into a polyline with its bounding box.
#pragma once

#include "paths/PathRecords.h"

// Replaces out's points and box with the cubic from start to end (tangent fields read as
// absolute control points), with (ox, oy) subtracted from every point. Reuses out's storage.
void FlattenBezierSegment(const PF_PathVertex& start, const PF_PathVertex& end, double ox, double oy,
                          FlatSegment* out);
