// Round Corners: rounds the sharp corners of every path.
#pragma once

#include <vector>

#include "shapes/OpPath.h"

void ApplyRoundCornersOp(std::vector<OpPath>* paths, double radius);
