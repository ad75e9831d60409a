#include "shapes/Operators.h"

void ApplyZigZagOp(std::vector<OpPath>*, double, double, bool) {}
