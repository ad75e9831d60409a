#include "shapes/Operators.h"

void ApplyTrimOp(std::vector<OpPath>*, double, double, double, bool) {}
