#include "shapes/Operators.h"

void ApplyMergeOp(std::vector<OpPath>*, int32_t, bool) {}
