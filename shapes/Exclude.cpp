#include "shapes/Operators.h"

void ResolveExcludePieces(std::vector<OpPath>*) {}
