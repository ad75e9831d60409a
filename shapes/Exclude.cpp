// Exclude: every path minus all the others, so that a region covered by more than one path
// disappears. Each path's pieces are one subtract of the whole list with that path first.
//
// The subtracts share their work (merge/ExcludeTables): each ring is made once, each pair of
// rings is searched once per pair of shifts it takes, and a subtract cuts and tests only its
// own ring and the rings that may keep an arc in it. A ring keeps an arc in subtract n only
// where its point lies inside ring n and no other; a region of the ring that two other rings
// hold entirely keeps nothing anywhere, and one that a single ring m holds, nothing outside
// subtract m. Everything a subtract computes goes through the merge's own stages in the
// merge's order, so each path's pieces are exactly what its separate subtract gives.
#include "shapes/Exclude.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "shapes/Merge.h"
#include "shapes/WorkBudget.h"
#include "shapes/merge/ExcludeKeeps.h"
#include "shapes/merge/ExcludeTables.h"
#include "shapes/merge/MergeArcs.h"
#include "shapes/merge/MergeChains.h"
#include "shapes/merge/MergeConstants.h"
#include "shapes/merge/MergeCrossings.h"
#include "shapes/merge/MergeKeep.h"
#include "shapes/merge/MergeOrientation.h"
#include "shapes/merge/MergeRings.h"

namespace {

bool S_AllPending(const std::vector<OpPath>& paths) {
  return std::all_of(paths.begin(), paths.end(), [](const OpPath& p) { return p.excludePending != 0; });
}

// A path that alone yields a ring has nothing taken away: it comes back as given, closed.
OpPath S_Resolved(const OpPath& path) {
  OpPath out = path;
  out.closed = 1;
  out.compoundMember = 1;
  out.excludePending = 0;
  return out;
}

// One subtract: the front ring minus all the others.
class Subtract {
 public:
  Subtract(const std::vector<ExcludeRing>& rings, const ExcludeCrossings& crossings, const BoxGrid& located,
           size_t front)
      : rings_(rings), crossings_(crossings), located_(located), front_(front) {}

  // The subtract's paths, as the merge of the list with the front path first gives them.
  // `cut` lists the rings that may keep an arc here (the front ring among them), in the
  // merge's ring order: the front ring, then by rank.
  std::vector<OpPath> Pieces(const std::vector<OpPath>& paths, const MergeSourceVertices& vertices,
                             const std::vector<size_t>& cut) {
    std::vector<OpPath> output;
    std::vector<MergeArc> keptArcs;
    std::vector<MergeCross> list;
    for (size_t r : cut) {
      crossings_.ListOf(r, &list);
      const std::vector<Vec2>& points = rings_[r].points;
      if (list.empty()) {
        if (!Keep(r, points[0].x, points[0].y)) continue;
        const OpPath& given = paths[rings_[r].path];
        CheckShapeVertexBudget(output, given.vertices.size());
        output.push_back(S_Resolved(given));
        continue;
      }
      std::sort(list.begin(), list.end(), MergeCrossLess);
      for (MergeArc& arc : CutRingArcs(points, DedupeMergeCrossings(list))) {
        const Vec2 p = MergeArcTestPoint(arc);
        if (Keep(r, p.x, p.y)) keptArcs.push_back(std::move(arc));
      }
    }
    MergeStartSources starts{&vertices, rings_[front_].path, false, MergeKey{0, 0}, {}};
    ChainMergeArcs(keptArcs, starts, &output);
    for (OpPath& p : output) p.compoundMember = 1;
    return output;
  }

 private:
  // The subtract's keep test at a point of ring r: inside the front ring and inside no other.
  // Rings the locator does not name cannot hold the shifted point.
  bool Keep(size_t r, double x, double y) {
    const Vec2 shift = MergeJitter(ExcludeShiftIndex(rings_[r], rings_[front_]));
    auto inside = [&](size_t i) {
      const Vec2 own = MergeJitter(ExcludeShiftIndex(rings_[i], rings_[front_]));
      const ExcludeRing& ring = rings_[i];
      return PointInMergeRingBoxed(ring.points, ring.boxes, ring.bounds, x + shift.x - own.x, y + shift.y - own.y);
    };
    if (r != front_ && !inside(front_)) return false;
    return !located_.AnyAt(x, y, [&](size_t i) { return i != front_ && i != r && inside(i); });
  }

  const std::vector<ExcludeRing>& rings_;
  const ExcludeCrossings& crossings_;
  const BoxGrid& located_;
  size_t front_;
};

// The list's paths and their rings, or nothing when fewer than two paths yield a ring: then
// the list is resolved already, a path without a ring having no area to keep and one that
// alone has a ring keeping all of it. Rings whose points together exceed the shape vertex
// budget end the frame, as each subtract's merge would (a lone ring never does: making it
// throws first).
bool S_RingsOrResolved(std::vector<OpPath>* paths, MergeRingSet* rings) {
  *rings = BuildMergeRings(*paths);
  if (rings->points.size() >= 2) return true;
  std::vector<OpPath> result;
  for (uint64_t n : rings->source) result.push_back(S_Resolved((*paths)[static_cast<size_t>(n)]));
  *paths = std::move(result);
  return false;
}

// Whether separate subtracts are the quicker form. Each rebuilds every ring, tests the bucket
// boxes of every pair of rings whose bounds meet and the segment pairs of the buckets that
// meet; the shared tables cost about a fixed amount plus a linear one in the ring points. The
// separate subtracts are counted only until they cost more; the costs are rough nanoseconds
// measured on both forms.
bool S_SeparateSubtractsQuicker(const MergeRingSet& rings) {
  const size_t count = rings.points.size();
  double points = 0;
  for (const std::vector<Vec2>& r : rings.points) points += static_cast<double>(r.size());
  const double shared = 1e5 + 300 * points;
  double subtract = 20 * points;
  auto over = [&] { return static_cast<double>(count) * subtract > shared; };
  std::vector<size_t> byLeft(count);
  for (size_t r = 0; r < count; ++r) byLeft[r] = r;
  std::sort(byLeft.begin(), byLeft.end(), [&](size_t a, size_t b) { return rings.bounds[a].minX < rings.bounds[b].minX; });
  for (size_t i = 0; i < count && !over(); ++i) {
    const size_t a = byLeft[i];
    for (size_t j = i + 1; j < count && !over(); ++j) {
      const size_t b = byLeft[j];
      if (rings.bounds[b].minX - kMergeBoxSlack > rings.bounds[a].maxX) break;
      if (MergeBoxesApart(rings.bounds[a], rings.bounds[b]) && MergeBoxesApart(rings.bounds[b], rings.bounds[a])) continue;
      subtract += 1.5 * static_cast<double>(rings.boxes[a].size() * rings.boxes[b].size());
      for (const MergeBox& x : rings.boxes[a])
        for (const MergeBox& y : rings.boxes[b])
          if (!MergeBoxesApart(x, y)) subtract += 2.6 * static_cast<double>(kMergeBucketSegments * kMergeBucketSegments);
    }
  }
  return !over();
}

void S_ResolveOnSharedTables(std::vector<OpPath>* paths, MergeRingSet ringSet) {
  // Read only until the result replaces the list whole.
  const std::vector<OpPath>& snapshot = *paths;
  std::vector<ExcludeRing> rings = BuildExcludeRings(std::move(ringSet));
  size_t ringPoints = 0;
  std::vector<const std::vector<Vec2>*> ringOf(snapshot.size(), nullptr);
  for (const ExcludeRing& r : rings) {
    ringPoints += r.points.size();
    ringOf[r.path] = &r.points;
  }
  ExcludeCrossings crossings(&rings, ringPoints);
  const BoxGrid located = LocateExcludeRings(rings);
  const MergeSourceVertices vertices = IndexMergeSourceVertices(snapshot, std::move(ringOf));
  // The rings each subtract cuts besides its own: those that may keep an arc there.
  const ExcludeKeepCandidates candidates = FindExcludeKeepCandidates(rings, located);
  std::vector<std::vector<size_t>> cutIn(rings.size());
  std::vector<size_t> anywhere;
  for (size_t r = 0; r < rings.size(); ++r) {
    if (candidates.anywhere[r]) anywhere.push_back(r);
    for (size_t n : candidates.subtractsOf[r]) cutIn[n].push_back(r);
  }

  std::vector<OpPath> result;
  std::vector<size_t> cut;
  size_t held = 0;
  for (size_t n = 0; n < rings.size(); ++n) {
    crossings.EnterSubtract(n);
    // Rings whose crossings stray from their segments may keep arcs anywhere, too.
    cut = cutIn[n];
    cut.insert(cut.end(), anywhere.begin(), anywhere.end());
    cut.insert(cut.end(), crossings.Straying().begin(), crossings.Straying().end());
    std::sort(cut.begin(), cut.end());
    cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
    cut.erase(std::remove(cut.begin(), cut.end(), n), cut.end());
    cut.insert(cut.begin(), n);
    std::vector<OpPath> pieces = Subtract(rings, crossings, located, n).Pieces(snapshot, vertices, cut);
    const size_t more = CountVertices(pieces);
    if (more > kShapeVertexBudget || held > kShapeVertexBudget - more)
      throw std::length_error("exclude pieces exceed the shape vertex budget");
    held += more;
    result.insert(result.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  }
  *paths = std::move(result);
}

}  // namespace

void ResolveExcludePieces(std::vector<OpPath>* paths) {
  if (!S_AllPending(*paths) || paths->size() < 2) return;
  MergeRingSet rings;
  if (!S_RingsOrResolved(paths, &rings)) return;
  if (S_SeparateSubtractsQuicker(rings))
    ResolveExcludePiecesByMerges(paths);
  else
    S_ResolveOnSharedTables(paths, std::move(rings));
}

void ResolveExcludePiecesOnSharedTables(std::vector<OpPath>* paths) {
  if (!S_AllPending(*paths) || paths->size() < 2) return;
  MergeRingSet rings;
  if (S_RingsOrResolved(paths, &rings)) S_ResolveOnSharedTables(paths, std::move(rings));
}

void ResolveExcludePiecesByMerges(std::vector<OpPath>* paths) {
  if (!S_AllPending(*paths) || paths->size() < 2) return;

  const std::vector<OpPath>& snapshot = *paths;
  std::vector<uint8_t> yieldsRing(snapshot.size());
  std::vector<Vec2> ring;
  for (size_t i = 0; i < snapshot.size(); ++i) yieldsRing[i] = MergeRingOf(snapshot[i], &ring) ? 1 : 0;
  const size_t ringCount = static_cast<size_t>(std::count(yieldsRing.begin(), yieldsRing.end(), 1));

  std::vector<OpPath> result;
  for (size_t n = 0; n < snapshot.size(); ++n) {
    if (!yieldsRing[n]) continue;
    if (ringCount < 2) {
      result.push_back(S_Resolved(snapshot[n]));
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
