// The crossings of one time sample for smart pre-render: reads the five "Paths Layer"
// layers through the host, maps their paths into the pixel space of the effect's input at
// the current downsample, and searches either all their paths ("Use All Paths") or the
// ones the "Path A"/"Path B" popups pick. Runs only while the caller holds S_aegp_mutex.
#pragma once

#include <vector>

#include "HostInterface.h"
#include "paths/PathRecords.h"

// pathA and pathB hold the five popup values of each kind (1 = "None", v >= 2 picks entry
// v - 2 of the layer's path list); time is the sample's effect time in units of
// in_data->time_scale. Hits are appended, never cleared. *anyLayer is set when at least one
// "Paths Layer" group names a layer, before repeated layers are dropped. A missing host
// suite throws the int 516 through this function.
void ComputeCrossLayerHits(const PF_InData* in_data, const int* pathA, const int* pathB, bool useAllPaths,
                           bool includeSelf, int time, std::vector<Hit>* hits, bool* anyLayer);
