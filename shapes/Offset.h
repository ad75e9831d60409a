// Offset Paths: every path of the list grows or shrinks into concentric offset copies. Closed
// paths give closed rings (cut at their self-crossings into their sound loops where they fold),
// open paths a closed outline around them. ApplyOffsetOp adds the exclude resolution
// before and the union of the results after.
#pragma once

#include <vector>

#include "HostInterface.h"
#include "shapes/OpPath.h"

void ApplyOffsetOp(std::vector<OpPath>* paths, double amount, int join, double miterLimit, double copies,
                   double copyOffset);

// The offset itself, without exclude resolution and final union. copies is rounded up to
// 1..64; |amount| < 0.001 with one copy (or no copy offset) leaves the list untouched, and so
// does an amount, copy offset or miter limit that is not finite.
void OffsetPathsCore(std::vector<OpPath>* paths, double amount, int join, double miterLimit, double copies,
                     double copyOffset);

// The same offset by the plain forms of the self-crossing resolution (every copy searches
// its ring bucket pair by bucket pair and indexes the source anew): the reference of the
// tests and benchmarks.
void OffsetPathsCorePlain(std::vector<OpPath>* paths, double amount, int join, double miterLimit, double copies,
                          double copyOffset);

// The number of copies, 1..64: (int)ceil(copies - 1e-4), saturated so that any double
// converts (NaN counts as one copy).
int OffsetCopyCount(double copies);

// Nonzero winding number of (x, y) against the closed polygon through the positions.
int OpPathWinding(const std::vector<PF_PathVertex>& vertices, double x, double y);

// Rotates a ring of 3 or more vertices to start at its vertex of largest y; within 1e-6 of
// the best y, a larger x wins.
void RotateRingToMaxY(std::vector<PF_PathVertex>* vertices);

// Whether the offset by signed distance d runs against the closed source over more than half
// of its length, weighted by the source's tangent lengths.
bool OffsetRingFlips(const std::vector<PF_PathVertex>& source, double d);
