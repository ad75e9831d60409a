#include "shapes/Operators.h"

void ApplyRepeaterOp(std::vector<OpPath>*, double, double, Vec2, Vec2, Vec2, double, bool) {}
