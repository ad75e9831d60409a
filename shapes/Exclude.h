// Exclude resolution: each path of a pending exclude merge minus all the others.
#pragma once

#include <vector>

#include "shapes/OpPath.h"

// Replaces a list whose paths await an exclude merge by each path minus all the others.
// Throws std::length_error where one of the subtracts would exceed the shape vertex budget.
void ResolveExcludePieces(std::vector<OpPath>* paths);

// The same by one separate Merge Paths subtract per path: the reference of the tests and
// benchmarks.
void ResolveExcludePiecesByMerges(std::vector<OpPath>* paths);
