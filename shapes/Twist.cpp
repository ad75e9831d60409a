#include "shapes/Operators.h"

void ApplyTwistOp(std::vector<OpPath>*, double, double, double) {}
