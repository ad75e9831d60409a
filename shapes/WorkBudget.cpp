/*
 * Sums the vertices of path lists and throws std::length_error when a walk's vertices would exceed
 * kShapeVertexBudget or its groups nest deeper than kShapeGroupDepthLimit.
 */
#include "shapes/WorkBudget.h"

#include <stdexcept>

size_t CountVertices(const std::vector<OpPath>& paths) {
  size_t n = 0;
  for (const OpPath& p : paths) n += p.vertices.size();
  return n;
}

void CheckShapeVertexBudget(const std::vector<OpPath>& paths, size_t more, size_t heldOutside) {
  // Each test subtracts only after the earlier ones prove the size_t difference is nonnegative, so
  // nothing wraps; for example, with more 400000 and heldOutside 700000, 700000 > 600000 throws.
  if (more > kShapeVertexBudget || heldOutside > kShapeVertexBudget - more ||
      CountVertices(paths) > kShapeVertexBudget - more - heldOutside)
    throw std::length_error("shape evaluation exceeds its vertex budget");
}

void CheckShapeGroupDepth(int level) {
  if (level > kShapeGroupDepthLimit) throw std::length_error("shape groups nest deeper than the walk allows");
}
