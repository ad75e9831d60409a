/*
 * Allocates the pre-render block as one zero-filled calloc region sized for its trailing hit
 * array, and releases it with free.
 */
#include "effect/PreRenderBlock.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

PreRenderHits* AllocatePreRenderHits(int64_t hitCount) {
  const size_t header = offsetof(PreRenderHits, hits);
  if (hitCount > std::numeric_limits<int32_t>::max()) return nullptr;  // hitCount is stored as int32
  // A count of zero or less still gets room for one hit, matching the declared hits[1].
  const uint64_t hits = hitCount > 1 ? static_cast<uint64_t>(hitCount) : 1u;
  if (hits > (std::numeric_limits<size_t>::max() - header) / sizeof(Hit)) return nullptr;
  const size_t bytes = std::max(sizeof(PreRenderHits), header + static_cast<size_t>(hits) * sizeof(Hit));
  return static_cast<PreRenderHits*>(std::calloc(1, bytes));
}

void DeletePreRenderHits(void* block) { std::free(block); }
