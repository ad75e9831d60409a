// The bound on the work of one shape evaluation.
#pragma once

#include <cstddef>
#include <vector>

#include "shapes/OpPath.h"

// The most vertices one walk may hold in its lists, over all groups and operator results.
// Counts that users type or animate (star points, repeater copies, zig-zag ridges) could
// otherwise exhaust memory while the pre-render holds the global AEGP mutex; a million
// vertices is far beyond any drawn shape yet only tens of megabytes. Exceeding it throws
// std::length_error, which leaves the walk like a failed allocation: no paths that frame.
inline constexpr size_t kShapeVertexBudget = 1000000;

// The deepest nesting of groups the walk enters (groups of items and every other group it
// walks into, a path item's group included). The walk recurses once per level, so its stack
// use stays near 100 KB however deep a scene nests; entering a deeper group throws
// std::length_error, which leaves the walk like the vertex budget: no paths that frame.
inline constexpr int kShapeGroupDepthLimit = 256;

// Throws std::length_error when a group at nesting level `level` (1 for a child of the
// Contents) lies deeper than kShapeGroupDepthLimit.
void CheckShapeGroupDepth(int level);

size_t CountVertices(const std::vector<OpPath>& paths);

// Throws std::length_error when adding `more` vertices to paths would exceed the budget.
// heldOutside counts the vertices that the enclosing groups' lists hold meanwhile. Checked
// before reserving or emitting.
void CheckShapeVertexBudget(const std::vector<OpPath>& paths, size_t more, size_t heldOutside = 0);
