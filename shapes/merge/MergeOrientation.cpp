#include "shapes/merge/MergeOrientation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "shapes/merge/MergeConstants.h"

namespace {

using ChainIndex = std::unordered_map<MergeKey, size_t, MergeKeyHash>;

// Each key of the chain with the index of its first point.
ChainIndex IndexChain(const std::vector<Vec2>& chain) {
  ChainIndex index;
  index.reserve(chain.size());
  for (size_t i = 0; i < chain.size(); ++i) index.emplace(MergeGridKey(chain[i]), i);
  return index;
}

void ReverseChain(std::vector<Vec2>* chain, size_t* s) {
  std::reverse(chain->begin(), chain->end());
  *s = chain->size() - 1 - *s;
}

size_t Before(size_t s, size_t count) { return (s + count - 1) % count; }
size_t After(size_t s, size_t count) { return (s + 1) % count; }

struct StartVertex {
  size_t path;
  double x, y;
  MergeKey key;
};

// The lowest source vertex on the chain (largest y; on a tie within kMergeStartTie the
// smallest x), scanning the paths and their vertices in order.
bool LowestSourceVertex(const MergeStartSources& src, const ChainIndex& index, StartVertex* best) {
  bool found = false;
  const std::vector<OpPath>& inputs = *src.in->inputs;
  for (size_t p = 0; p < inputs.size(); ++p) {
    const std::vector<MergeKey>& keys = src.vertexKeys[p];
    for (size_t v = 0; v < keys.size(); ++v) {
      const double x = inputs[p].vertices[v].x, y = inputs[p].vertices[v].y;
      const bool better = !found || y - best->y > kMergeStartTie ||
                          (std::fabs(y - best->y) <= kMergeStartTie && best->x - x > kMergeStartTie);
      // A vertex that would not replace the best one changes nothing, on the chain or not.
      if (!better || index.find(keys[v]) == index.end()) continue;
      *best = StartVertex{p, x, y, keys[v]};
      found = true;
    }
  }
  return found;
}

// Rule A: start at the lowest source vertex; reverse when the chain runs against that
// vertex's ring there (its ring successor lies behind the start, not ahead).
void OrientByLowestVertex(const MergeStartSources& src, const ChainIndex& index, std::vector<Vec2>* chain) {
  StartVertex best{};
  if (!LowestSourceVertex(src, index, &best)) return;
  const size_t count = chain->size();
  size_t s = index.at(best.key);
  const int64_t r = src.ringOfPath[best.path];
  if (r >= 0) {
    const std::vector<Vec2>& ring = src.in->rings->points[static_cast<size_t>(r)];
    for (size_t p = 0; p < ring.size(); ++p) {
      if (!(MergeGridKey(ring[p]) == best.key)) continue;
      const MergeKey q = MergeGridKey(ring[(p + 1) % ring.size()]);
      if (MergeGridKey((*chain)[Before(s, count)]) == q && !(MergeGridKey((*chain)[After(s, count)]) == q))
        ReverseChain(chain, &s);
      break;
    }
  }
  std::rotate(chain->begin(), chain->begin() + static_cast<std::ptrdiff_t>(s), chain->end());
}

// Rule B: start at ring 0's first crossing and leave along the part that is not ring 0's.
void OrientByFirstCrossing(const MergeStartSources& src, const ChainIndex& index, std::vector<Vec2>* chain) {
  const size_t count = chain->size();
  size_t s = index.at(src.firstCrossKey);
  auto onRing0 = [&](size_t i) { return src.ring0Keys.count(MergeGridKey((*chain)[i])) != 0; };
  if (onRing0(After(s, count)) && !onRing0(Before(s, count))) ReverseChain(chain, &s);
  std::rotate(chain->begin(), chain->begin() + static_cast<std::ptrdiff_t>(s), chain->end());
}

}  // namespace

MergeStartSources GatherMergeStartSources(const MergeChainInput& in) {
  MergeStartSources src;
  src.in = &in;
  const std::vector<OpPath>& inputs = *in.inputs;
  src.vertexKeys.resize(inputs.size());
  src.ringOfPath.assign(inputs.size(), -1);
  for (size_t p = 0; p < inputs.size(); ++p) {
    // A path that is not finite never offers a start.
    if (!OpPathAllFinite(inputs[p])) continue;
    for (const PF_PathVertex& v : inputs[p].vertices) src.vertexKeys[p].push_back(MergeGridKey(v.x, v.y));
  }
  for (size_t r = 0; r < in.rings->source.size(); ++r)
    src.ringOfPath[static_cast<size_t>(in.rings->source[r])] = static_cast<int64_t>(r);
  src.ruleBPossible = in.mode == kMergeSubtract && !in.keepSourceOrientation && in.hasFirstCross;
  src.firstCrossKey = MergeGridKey(in.firstCross);
  if (src.ruleBPossible)
    for (const Vec2& p : in.rings->points[0]) src.ring0Keys.insert(MergeGridKey(p));
  return src;
}

void OrientMergeChain(const MergeStartSources& src, std::vector<Vec2>* chain) {
  const ChainIndex index = IndexChain(*chain);
  if (src.ruleBPossible && index.count(src.firstCrossKey) != 0)
    OrientByFirstCrossing(src, index, chain);
  else
    OrientByLowestVertex(src, index, chain);
}
