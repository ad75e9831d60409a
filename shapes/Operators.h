// The shape operators. Each rewrites the walk's current list: the paths collected before the
// operator within its group. They are pure geometry: no host calls, no shared state.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/PathRecords.h"
#include "shapes/OpPath.h"

// start and end in percent, offset in degrees (360 is the whole length).
void ApplyTrimOp(std::vector<OpPath>* paths, double start, double end, double offset, bool individually);

// Replaces the list by copies mapped step by step; scale in percent, rotation in degrees.
void ApplyRepeaterOp(std::vector<OpPath>* paths, double copies, double offset, Vec2 anchor, Vec2 position,
                     Vec2 scale, double rotation, bool reverseOrder);

void ApplyRoundCornersOp(std::vector<OpPath>* paths, double radius);

void ApplyZigZagOp(std::vector<OpPath>* paths, double size, double ridges, bool smooth);

// amount in percent.
void ApplyPuckerBloatOp(std::vector<OpPath>* paths, double amount);

void ApplyMergeOp(std::vector<OpPath>* paths, int32_t mode, bool keepSourceOrientation);

void ApplyOffsetOp(std::vector<OpPath>* paths, double amount, int join, double miterLimit, double copies,
                   double copyOffset);

// angle in degrees; (centerX, centerY) moves the centre away from the paths' box centre.
void ApplyTwistOp(std::vector<OpPath>* paths, double angle, double centerX, double centerY);

// Replaces a list whose paths await an exclude merge by each path minus all the others.
void ResolveExcludePieces(std::vector<OpPath>* paths);
