// The Contents items that create paths: path items (a free-form outline) and the ellipse,
// rectangle and star/polygon primitives, each followed by its shape direction. They append
// at most one closed or open OpPath to the walk's current list.
#pragma once

#include <cstddef>
#include <vector>

#include "HostInterface.h"
#include "shapes/OpPath.h"

// Circle constant: a quarter circle of radius r has handles of length r·kBezierCircleK.
inline constexpr double kBezierCircleK = 0.5522847498307936;

// The path of a path item: property is its "ADBE Vector Shape" stream, item the path item
// that holds it (and its shape direction).
//
// heldOutside, here and below, is the number of vertices the walk holds in the lists of the
// enclosing groups; the work budget counts them with paths.
void AppendPathItem(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH property, AEGP_StreamRefH item, const A_Time& layerTime,
                    std::vector<OpPath>* paths, size_t heldOutside = 0);

// Appends one mask outline (tangents relative to their vertex) as a path with absolute
// tangents; a null outline or any failed read appends nothing.
void AppendOutlinePath(AEGP_SuiteHandler& suites, AEGP_MaskOutlineValH outline, std::vector<OpPath>* paths,
                       size_t heldOutside = 0);

// A primitive item with its shape direction.
void AppendPrimitiveItem(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const char* matchName,
                         const A_Time& layerTime, std::vector<OpPath>* paths, size_t heldOutside = 0);

// Builds the closed path of an ellipse, rectangle or star/polygon item, by matchName; any
// other name, or an unreadable size or point count, appends nothing.
void AppendShapePrimitive(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const char* matchName,
                          const A_Time& layerTime, std::vector<OpPath>* paths, size_t heldOutside = 0);

// Reverses paths from index `from` on when the item's "ADBE Vector Shape Direction" is >= 2.5.
void ApplyShapeDirection(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH item, const A_Time& layerTime,
                         std::vector<OpPath>* paths, size_t from);
