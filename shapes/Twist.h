// Twist: turns the paths about their centre, more the farther a point lies from it.
#pragma once

#include <vector>

#include "shapes/OpPath.h"

// angle in degrees; (centerX, centerY) moves the centre away from the paths' box centre.
void ApplyTwistOp(std::vector<OpPath>* paths, double angle, double centerX, double centerY);
