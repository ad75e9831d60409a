/*
 * Joins kept arcs into output paths. Arc ends are indexed by grid key, and each unused arc, in arc
 * order, starts a chain. The chain grows by any free arc that shares its last point's cell,
 * appended reversed when the shared cell is that arc's back. A chain of more than two points that
 * returns to its start cell drops its repeated last point, is oriented when at least three points
 * remain, and is emitted closed; every other chain is emitted open. The shared used flags let each
 * arc join at most one chain.
 */
#include "shapes/merge/MergeChains.h"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "sdk/Saturate.h"
#include "shapes/WorkBudget.h"
#include "shapes/merge/MergeConstants.h"
#include "shapes/merge/MergeOrientation.h"

namespace {

// Example: 0.007 and 0.0 both round into cell 0, while 0.008 gives floor(1.012) = 1, so points
// closer than 1/64 px can still fall in different cells.
int64_t GridCell(double v) {
  return SaturatingTrunc(std::floor(kMergeGridScale * v + 0.5), std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min());
}

bool Match(const Vec2& a, const Vec2& b) { return MergeGridKey(a) == MergeGridKey(b); }

// The arcs listed under each end key: first point, then last point, in arc order. `next`
// moves past arcs already used, which never become free again, so it finds the first free
// arc of the list without rescanning.
struct ArcsAtKey {
  std::vector<size_t> arcs;
  size_t next = 0;
};
using ArcIndex = std::unordered_map<MergeKey, ArcsAtKey, MergeKeyHash>;

ArcIndex IndexArcEnds(const std::vector<MergeArc>& arcs) {
  ArcIndex index;
  index.reserve(2 * arcs.size());
  for (size_t j = 0; j < arcs.size(); ++j) {
    index[MergeGridKey(arcs[j].front())].arcs.push_back(j);
    index[MergeGridKey(arcs[j].back())].arcs.push_back(j);
  }
  return index;
}

// Grows the chain from its last point with free arcs until it closes on its start or no
// free arc continues it.
void GrowChain(const std::vector<MergeArc>& arcs, ArcIndex* index, std::vector<uint8_t>* used,
               std::vector<Vec2>* chain) {
  for (;;) {
    // The size test keeps a chain of two points whose ends share a cell from counting as closed;
    // such a chain keeps growing.
    if (chain->size() > 2 && Match(chain->back(), chain->front())) return;
    auto at = index->find(MergeGridKey(chain->back()));
    if (at == index->end()) return;
    ArcsAtKey& list = at->second;
    while (list.next < list.arcs.size() && (*used)[list.arcs[list.next]]) ++list.next;
    if (list.next == list.arcs.size()) return;
    const size_t j = list.arcs[list.next];
    const MergeArc& arc = arcs[j];
    // The arc's point in the chain's last cell is skipped so that point is not repeated; an arc
    // listed under this key that matches at its back is appended reversed.
    if (Match(arc.front(), chain->back()))
      chain->insert(chain->end(), arc.begin() + 1, arc.end());
    else
      chain->insert(chain->end(), arc.rbegin() + 1, arc.rend());
    (*used)[j] = 1;
  }
}

void EmitChain(const std::vector<Vec2>& chain, bool closed, std::vector<OpPath>* out) {
  CheckShapeVertexBudget(*out, chain.size());
  OpPath path;
  path.closed = closed ? 1 : 0;
  path.vertices.reserve(chain.size());
  for (const Vec2& p : chain) path.vertices.push_back(SharpVertex(p.x, p.y));
  out->push_back(std::move(path));
}

}  // namespace

MergeKey MergeGridKey(double x, double y) { return MergeKey{GridCell(x), GridCell(y)}; }

void ChainMergeArcs(const std::vector<MergeArc>& arcs, const MergeChainInput& in, std::vector<OpPath>* out) {
  std::vector<const std::vector<Vec2>*> ringOf(in.inputs->size(), nullptr);
  for (size_t r = 0; r < in.rings->source.size(); ++r)
    ringOf[static_cast<size_t>(in.rings->source[r])] = &in.rings->points[r];
  const MergeSourceVertices vertices = IndexMergeSourceVertices(*in.inputs, std::move(ringOf));
  ChainMergeArcs(arcs, GatherMergeStartSources(in, vertices), out);
}

void ChainMergeArcs(const std::vector<MergeArc>& arcs, const MergeStartSources& starts, std::vector<OpPath>* out) {
  ArcIndex index = IndexArcEnds(arcs);
  std::vector<uint8_t> used(arcs.size(), 0);
  for (size_t j = 0; j < arcs.size(); ++j) {
    if (used[j]) continue;
    // Marked before growing, so the chain never picks its own first arc back up through the index.
    used[j] = 1;
    std::vector<Vec2> chain = arcs[j];
    GrowChain(arcs, &index, &used, &chain);
    if (chain.size() < 2) continue;
    if (chain.size() == 2 || !Match(chain.back(), chain.front())) {
      EmitChain(chain, false, out);
      continue;
    }
    chain.pop_back();
    if (chain.size() >= 3) OrientMergeChain(starts, &chain);
    EmitChain(chain, true, out);
  }
}
