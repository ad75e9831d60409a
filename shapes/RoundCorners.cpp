#include "shapes/Operators.h"

void ApplyRoundCornersOp(std::vector<OpPath>*, double) {}
