// The tables the exclude resolution shares between its subtracts. Subtract n is the merge of
// the list with path n moved to the front; every path keeps its ring, and a ring's shift
// depends only on its index in that merge: 0 for path n, its rank among the rings for a path
// after n, its rank + 1 for a path before n. So each pair of rings crosses under at most five
// pairs of shifts over all the subtracts, and each is searched once, when the first subtract
// needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "paths/PathRecords.h"
#include "shapes/OpPath.h"
#include "shapes/merge/MergeCrossings.h"
#include "shapes/merge/MergeRings.h"

// One path's ring with what the searches and keep tests read of it.
struct ExcludeRing {
  size_t path;  // index in the list
  size_t rank;  // among the paths that yield a ring
  std::vector<Vec2> points;
  std::vector<MergeBox> boxes;
  MergeBox bounds;
  // Coordinates within 1e100 and no edge rising by less than 1e-280: the winding number of a
  // point left of the ring is then exactly 0, as for any point above, below or right of it.
  bool ordinary;
  std::unique_ptr<ShiftedRing> shifted[7];  // by shift index, made on first use
};

// How far a crossing may lie from its segment on either ring (0.3 px of snapping, 0.15 px of
// shifts, rounding).
inline constexpr double kExcludeCrossingReach = 0.45;

// The shift index of a ring in subtract n: its index in that merge, mod 7.
size_t ExcludeShiftIndex(const ExcludeRing& ring, const ExcludeRing& front);

// The rings of the list's paths (those that yield one, as BuildMergeRings makes them), in
// list order.
std::vector<ExcludeRing> BuildExcludeRings(MergeRingSet set);

// The crossings of each pair of rings under the shifts of the current subtract: entering
// subtract n updates the pairs whose shifts change, and checks that the subtract's crossings
// stay within the vertex budget as the plain merge would. The segment pairs that can cross
// under some shifts are found once (shapes/CrossablePairs.h); a pair's crossings under given
// shifts are those of its candidates, tested in the merge's search order.
class ExcludeCrossings {
 public:
  ExcludeCrossings(std::vector<ExcludeRing>* rings, size_t ringPoints);

  // Throws std::length_error when the merge of subtract `front` would exceed the budget.
  void EnterSubtract(size_t front);

  // Ring r's crossings in subtract `front` (the one entered), in the merge's search order.
  void ListOf(size_t r, std::vector<MergeCross>* out) const;

  // The rings with a crossing, in some subtract so far, farther than kExcludeCrossingReach from
  // its segment, where the keep candidates do not hold.
  const std::vector<size_t>& Straying() const { return straying_; }

 private:
  // Segment s of ring lo and segment t of ring hi.
  struct Candidate {
    uint32_t s, t;
  };

  struct Pair {
    size_t lo = 0, hi = 0;  // rings, lo of the lower rank
    std::vector<Candidate> byLo;  // in the search order with ring lo first
    std::vector<Candidate> byHi;  // with ring hi first, sorted when first needed
    size_t first = 0;             // the ring searched first (lower index in the merge)
    size_t shiftFirst = 0, shiftSecond = 0;
    bool searched = false;
    std::vector<MergeCross> firstList, secondList;
  };

  void FindCandidates();
  void Update(Pair* pair);
  const ShiftedRing& Shifted(size_t r, size_t shift);

  std::vector<ExcludeRing>& rings_;
  size_t limit_;  // crossings the merge may hold
  size_t front_ = 0;
  bool entered_ = false;
  size_t held_ = 0;  // crossings of all pairs in the current subtract
  std::vector<Pair> pairs_;
  std::vector<std::vector<size_t>> pairsOf_;  // per ring, its pairs by the other ring's rank
  std::vector<uint8_t> strays_;               // per ring
  std::vector<size_t> straying_;
};
