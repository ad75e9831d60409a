// Pucker & Bloat: pulls every path towards or pushes it away from its centre.
#pragma once

#include <vector>

#include "shapes/OpPath.h"

// amount in percent.
void ApplyPuckerBloatOp(std::vector<OpPath>* paths, double amount);
