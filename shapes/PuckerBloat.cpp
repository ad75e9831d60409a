#include "shapes/Operators.h"

void ApplyPuckerBloatOp(std::vector<OpPath>*, double) {}
