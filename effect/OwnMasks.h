// Crossings of the effect layer's own masks, read through the effect API's path suites;
// used when pre-render left no crossings of named layers.
#pragma once

#include <vector>

#include "effect/Vantrel.h"

// Appends the crossings, in output pixels, to hits. Returns 0 or the error of acquiring one
// of the two path suites; the suites are acquired before "Use All Paths" is looked at.
PF_Err FindOwnMaskHits(const PF_InData* in_data, bool useAllPaths, bool includeSelf, Vec2 originShift,
                       std::vector<Hit>* hits);

// Reads one mask at the current time and flattens it with originShift subtracted. The path
// is left with no segments when the mask is missing, empty or could not be read completely.
PF_Err FetchOwnMaskSegments(const PF_InData* in_data, const PF_PathQuerySuite1* query,
                            const PF_PathDataSuite1* data, PF_PathID id, Vec2 originShift, FetchedPath* path);
