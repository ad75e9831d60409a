#include "shapes/Operators.h"

void ApplyOffsetOp(std::vector<OpPath>*, double, int, double, double, double) {}
