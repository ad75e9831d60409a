// Zig Zag: the operator, and the curve measures it places its ridges by (declared for tests).
#pragma once

#include <vector>

#include "paths/PathRecords.h"
#include "shapes/OpPath.h"

void ApplyZigZagOp(std::vector<OpPath>* paths, double size, double ridges, bool smooth);

// The unit direction of the cubic at t, from the chord between t − 0.01 and t + 0.01 (kept
// within 0..1); (1, 0) where that chord is shorter than 1e-4.
Vec2 CubicTangentAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, double t);

// Lengths along a cubic at t = q/256: entry 0 is 0, entry q the length of the polyline
// through the curve's points at 0, 1/256, ..., q/256.
struct CubicArcTable {
  double length[257];
};

void BuildCubicArcTable(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, CubicArcTable* table);

// The parameter t at which the table reaches target: between the entries q − 1 and q of the
// first q in 1..256 whose entry is at least target; fallback when there is none. *q is where
// the search starts (1 for a fresh search) and where it stopped. Targets asked in
// non-decreasing order may keep *q from one call to the next: the first entry that reaches a
// larger target never lies before the first that reaches a smaller one.
double CubicParameterAtLength(const CubicArcTable& table, double target, double fallback, int* q);
