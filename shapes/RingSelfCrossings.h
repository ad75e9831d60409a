// Cutting a folded offset ring at its self-crossings into simple loops, and keeping the loops
// that belong to the offset shape: same direction as the source, enough area, and enough
// points at the offset distance from the source.
#pragma once

#include <vector>

#include "HostInterface.h"
#include "paths/PathRecords.h"
#include "shapes/RingDistance.h"

// Returns true when the closed ring crosses itself at least once (whether or not a loop was
// kept); out then holds the kept loops, each reduced to its points no closer to source than
// distance - 1. Returns false, with out empty, for a ring that does not cross itself or has
// fewer than 4 points. sourceArea2 is twice the source's signed area; its sign is the
// direction a kept loop must share. Throws std::length_error when the crossings kept would
// exceed the shape vertex budget.
bool ResolveRingSelfCrossings(const std::vector<PF_PathVertex>& ring, const std::vector<PF_PathVertex>& source,
                              double distance, double sourceArea2,
                              std::vector<std::vector<PF_PathVertex>>* out);

struct RingSearchRoom;

// The same, with the source's distance index and the search's working memory kept by the
// caller, so that the copies of one source share them.
bool ResolveRingSelfCrossings(const std::vector<PF_PathVertex>& ring, RingDistanceIndex* source, double distance,
                              double sourceArea2, std::vector<std::vector<PF_PathVertex>>* out,
                              RingSearchRoom* room);

// The plain form, the reference of the tests and benchmarks: crossings by the loop over
// every pair of overlapping buckets, each loop point's whole distance to the source.
bool ResolveRingSelfCrossingsPlain(const std::vector<PF_PathVertex>& ring, const std::vector<PF_PathVertex>& source,
                                   double distance, double sourceArea2,
                                   std::vector<std::vector<PF_PathVertex>>* out);

// Twice the signed area of the closed polygon through the positions; positive for a ring that
// runs clockwise on screen (y down).
double RingArea2(const std::vector<PF_PathVertex>& vertices);
