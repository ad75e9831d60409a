// Exclude resolution: each path of a pending exclude merge minus all the others.
#pragma once

#include <vector>

#include "shapes/OpPath.h"

// Replaces a list whose paths await an exclude merge by each path minus all the others, by
// whichever form below the rings say is quicker: separate subtracts where the rings are few
// or barely meet. Throws std::length_error where one of the subtracts would exceed the shape
// vertex budget.
void ResolveExcludePieces(std::vector<OpPath>* paths);

// The same with the subtracts sharing their rings, ring-pair crossings and keep regions.
void ResolveExcludePiecesOnSharedTables(std::vector<OpPath>* paths);

// The same by one separate Merge Paths subtract per path: the plain form, the reference of the
// tests and benchmarks.
void ResolveExcludePiecesByMerges(std::vector<OpPath>* paths);
