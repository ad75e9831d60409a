// Reading the vector paths of one layer from the host at a layer time, as FetchedPath
// records in the target space. A layer's path list is its masks in host order, then (for a
// shape layer) the paths of its Contents in walk order. Every point goes through the
// layer's map xform and is then scaled by the downsample factors sx and sy.
//
// These functions call the host: they run only where the caller holds S_aegp_mutex. A
// suite the host does not offer throws the int 516 through them; every host object they
// obtained is disposed on the way out.
#pragma once

#include <cstdint>
#include <vector>

#include "HostInterface.h"
#include "paths/PathRecords.h"
#include "shapes/OpPath.h"

// Whether the effect on layer gets its input in composition space rather than layer space:
// text and shape layers, and layers that collapse transformations or adjust. A type or flag
// read that fails counts as neither.
bool IsInputInCompSpace(AEGP_SuiteHandler& suites, AEGP_LayerH layer);

// Appends every readable path of the layer's path list; a mask that cannot be read is
// skipped.
void AddAllLayerPaths(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_LayerH layer, const A_Time& layerTime, const Affine2& xform,
                      double sx, double sy, std::vector<FetchedPath>* paths);

// Reads entry index of the layer's path list into segments and open. maskCount is the
// layer's mask count as the caller read it. shapeCache and shapeCacheFilled are the
// caller's cache of this layer's Contents paths, filled on the first Contents request.
bool FetchPathByIndex(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_LayerH layer, int maskCount, int index,
                      const A_Time& layerTime, const Affine2& xform, double sx, double sy,
                      std::vector<FetchedPath>* shapeCache, bool* shapeCacheFilled,
                      std::vector<FlatSegment>* segments, uint8_t* open);

// Reads mask index; on failure segments is empty and open is 1.
bool FetchMaskSegments(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_LayerH layer, int index, const A_Time& layerTime,
                       const Affine2& xform, double sx, double sy, std::vector<FlatSegment>* segments,
                       uint8_t* open);

// Appends the paths of the layer's Contents ("ADBE Root Vectors Group"). Throws
// std::length_error when the list's edges would exceed kFlattenedEdgeBudget.
void CollectShapePathsFromLayer(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_LayerH layer, const A_Time& layerTime,
                                const Affine2& xform, double sx, double sy, std::vector<FetchedPath>* paths);

// Flattens one mask-outline value (tangents relative to their vertex); on failure segments
// is empty and open is 1.
bool FlattenOutlineToSegments(AEGP_SuiteHandler& suites, AEGP_MaskOutlineValH outline, const Affine2& xform,
                              double sx, double sy, std::vector<FlatSegment>* segments, uint8_t* open);

// The most edges the flattened paths of one list may hold once a layer's Contents are added:
// every curved segment flattens into 16 to 256 edges, so a walk within its vertex budget of a
// million vertices could take minutes and gigabytes to flatten (and the crossing search as
// long again) while the pre-render holds the global lock. Four million edges (64 MB of points)
// hold a walk at its full vertex budget of straight or lightly curved segments, far beyond any
// drawn scene; beyond them std::length_error ends the frame like the walk's vertex budget: no
// marks.
inline constexpr size_t kFlattenedEdgeBudget = 4000000;

// The edges the paths hold: one fewer than the points of each segment.
size_t CountFlattenedEdges(const std::vector<FetchedPath>& paths);

// Appends one OpPath (absolute tangents) as a FetchedPath; a path of fewer than 2 vertices
// gives nothing. heldEdges counts the edges the list holds and grows by the path's; throws
// std::length_error, before the edges beyond it are made, when it would exceed
// kFlattenedEdgeBudget.
void FlattenOpPath(const OpPath& path, const Affine2& xform, double sx, double sy, std::vector<FetchedPath>* paths,
                   size_t* heldEdges);
