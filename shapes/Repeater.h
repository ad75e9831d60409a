// Repeater: replaces the list by transformed copies of it.
#pragma once

#include <vector>

#include "paths/PathRecords.h"
#include "shapes/OpPath.h"

// Replaces the list by copies mapped step by step; scale in percent, rotation in degrees.
void ApplyRepeaterOp(std::vector<OpPath>* paths, double copies, double offset, Vec2 anchor, Vec2 position,
                     Vec2 scale, double rotation, bool reverseOrder);
