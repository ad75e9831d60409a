// Trim Paths: cuts the paths of the list to a range of their length.
#pragma once

#include <vector>

#include "shapes/OpPath.h"

// start and end in percent, offset in degrees (360 is the whole length).
void ApplyTrimOp(std::vector<OpPath>* paths, double start, double end, double offset, bool individually);
