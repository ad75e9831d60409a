// Exclude resolution: each path of a pending exclude merge minus all the others.
#pragma once

#include <vector>

#include "shapes/OpPath.h"

// Replaces a list whose paths await an exclude merge by each path minus all the others.
void ResolveExcludePieces(std::vector<OpPath>* paths);
