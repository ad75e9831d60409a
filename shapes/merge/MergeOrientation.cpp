#include "shapes/merge/MergeOrientation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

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

// Chains oriented by reading every source vertex before the vertices are listed by key.
constexpr size_t kScansBeforeListing = 4;

// Whether the vertex replaces the best one so far: a larger y, or (within kMergeStartTie of
// the best y) an x smaller by more than kMergeStartTie.
bool Lower(const PF_PathVertex& v, bool found, const StartVertex& best) {
  return !found || v.y - best.y > kMergeStartTie ||
         (std::fabs(v.y - best.y) <= kMergeStartTie && best.x - v.x > kMergeStartTie);
}

// The lowest source vertex on the chain (largest y; on a tie the smallest x), taking the
// merge's paths and their vertices in order. A vertex off the chain never replaces the best
// one, so once the vertices are listed by key only those whose keys the chain holds are read.
bool LowestSourceVertex(const MergeStartSources& src, const ChainIndex& index, StartVertex* best) {
  const MergeSourceVertices& sources = *src.vertices;
  const std::vector<OpPath>& paths = *sources.paths;
  const size_t front = src.frontPath;
  auto pathAt = [front](size_t place) { return place == 0 ? front : (place <= front ? place - 1 : place); };
  bool found = false;
  if (sources.byKey.empty() && ++sources.scans <= kScansBeforeListing) {
    for (size_t place = 0; place < paths.size(); ++place) {
      const size_t p = pathAt(place);
      for (size_t v = 0; v < sources.keys[p].size(); ++v) {
        const PF_PathVertex& vertex = paths[p].vertices[v];
        // A vertex that would not replace the best one changes nothing, on the chain or not.
        if (!Lower(vertex, found, *best) || index.find(sources.keys[p][v]) == index.end()) continue;
        *best = StartVertex{p, vertex.x, vertex.y, sources.keys[p][v]};
        found = true;
      }
    }
    return found;
  }
  if (sources.byKey.empty())
    for (size_t p = 0; p < paths.size(); ++p)
      for (size_t v = 0; v < sources.keys[p].size(); ++v)
        sources.byKey[sources.keys[p][v]].push_back(MergeSourceVertices::Vertex{p, v});
  auto place = [front](size_t path) { return path == front ? 0 : (path < front ? path + 1 : path); };
  std::vector<std::pair<size_t, size_t>> candidates;  // (place of the path, vertex index)
  for (const auto& entry : index) {
    auto at = sources.byKey.find(entry.first);
    if (at == sources.byKey.end()) continue;
    for (const MergeSourceVertices::Vertex& v : at->second) candidates.emplace_back(place(v.path), v.index);
  }
  std::sort(candidates.begin(), candidates.end());
  for (const auto& c : candidates) {
    const size_t p = pathAt(c.first);
    const PF_PathVertex& vertex = paths[p].vertices[c.second];
    if (!Lower(vertex, found, *best)) continue;
    *best = StartVertex{p, vertex.x, vertex.y, sources.keys[p][c.second]};
    found = true;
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
  if (const std::vector<Vec2>* ringOf = src.vertices->ringOf[best.path]) {
    const std::vector<Vec2>& ring = *ringOf;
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

MergeSourceVertices IndexMergeSourceVertices(const std::vector<OpPath>& paths,
                                             std::vector<const std::vector<Vec2>*> ringOf) {
  MergeSourceVertices out{&paths, std::move(ringOf), std::vector<std::vector<MergeKey>>(paths.size()), {}, 0};
  for (size_t p = 0; p < paths.size(); ++p) {
    // A path that is not finite never offers a start.
    if (!OpPathAllFinite(paths[p])) continue;
    for (const PF_PathVertex& v : paths[p].vertices) out.keys[p].push_back(MergeGridKey(v.x, v.y));
  }
  return out;
}

MergeStartSources GatherMergeStartSources(const MergeChainInput& in, const MergeSourceVertices& vertices) {
  MergeStartSources src;
  src.vertices = &vertices;
  src.frontPath = 0;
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
