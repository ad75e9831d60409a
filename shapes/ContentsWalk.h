// Walking a shape layer's Contents tree through the host: every visible path item and
// primitive becomes an OpPath, group transforms map the paths of their group, and each
// operator rewrites the paths collected before it within its group.
//
// These functions call the host and run only where the caller holds S_aegp_mutex. A suite
// the host does not offer throws the int 516 through them; every stream and stream value
// they obtained is disposed on the way out, innermost first.
#pragma once

#include <vector>

#include "HostInterface.h"
#include "shapes/OpPath.h"
#include "shapes/WorkBudget.h"

// Appends the paths of group's visible items in host order. group is not disposed here.
// Throws std::length_error when the walk would hold more than kShapeVertexBudget vertices or
// enter groups nested deeper than kShapeGroupDepthLimit.
void CollectShapeGroup(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH group, const A_Time& layerTime,
                       std::vector<OpPath>* paths);

// The first child of group, in index order, whose match name is exactly matchName; null when
// there is none. The caller disposes the reference it gets.
AEGP_StreamRefH FindChildStreamByMatchName(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH group, const char* matchName);

// Read the child property matchName of parent at time (layer time, after expressions). On
// failure the outputs keep what the caller loaded into them, its default.
bool ReadShapeStream1D(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH parent, const char* matchName,
                       const A_Time& time, double* value);
bool ReadShapeStream2D(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH parent, const char* matchName,
                       const A_Time& time, double* x, double* y);
