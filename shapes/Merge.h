// Merge Paths: the union, difference or intersection of the list's closed outlines.
#pragma once

#include <cstdint>
#include <vector>

#include "shapes/OpPath.h"

void ApplyMergeOp(std::vector<OpPath>* paths, int32_t mode, bool keepSourceOrientation);
