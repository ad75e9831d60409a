// Exclude: every path minus all the others, so that a region covered by more than one path
// disappears. Each path's pieces come from one subtract of the whole list with that path
// first.
#include <algorithm>
#include <vector>

#include "shapes/Exclude.h"
#include "shapes/Merge.h"
#include "shapes/WorkBudget.h"
#include "shapes/merge/MergeConstants.h"
#include "shapes/merge/MergeRings.h"

void ResolveExcludePieces(std::vector<OpPath>* paths) {
  const bool allPending =
      std::all_of(paths->begin(), paths->end(), [](const OpPath& p) { return p.excludePending != 0; });
  if (!allPending || paths->size() < 2) return;

  // Read only until the result replaces the list whole.
  const std::vector<OpPath>& snapshot = *paths;
  std::vector<uint8_t> yieldsRing(snapshot.size());
  std::vector<Vec2> ring;
  for (size_t i = 0; i < snapshot.size(); ++i) yieldsRing[i] = MergeRingOf(snapshot[i], &ring) ? 1 : 0;
  const size_t ringCount = static_cast<size_t>(std::count(yieldsRing.begin(), yieldsRing.end(), 1));

  std::vector<OpPath> result;
  for (size_t n = 0; n < snapshot.size(); ++n) {
    // A path without a ring has no area to keep; one that alone has a ring has nothing taken away.
    if (!yieldsRing[n]) continue;
    if (ringCount < 2) {
      result.push_back(snapshot[n]);
      result.back().closed = 1;
      result.back().compoundMember = 1;
      result.back().excludePending = 0;
      continue;
    }
    std::vector<OpPath> group;
    group.reserve(snapshot.size());
    group.push_back(snapshot[n]);
    for (size_t i = 0; i < snapshot.size(); ++i)
      if (i != n) group.push_back(snapshot[i]);
    for (OpPath& p : group) p.excludePending = 0;
    ApplyMergeOp(&group, kMergeSubtract, true);
    CheckShapeVertexBudget(result, CountVertices(group));
    result.insert(result.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
  }
  *paths = std::move(result);
}
