#include "layers/LayerPaths.h"

#include <cstddef>
#include <stdexcept>

#include "paths/EdgeTest.h"
#include "paths/Flatten.h"
#include "sdk/HostGuards.h"
#include "shapes/ContentsWalk.h"

namespace {

constexpr AEGP_ObjectType kObjectTypeUnread = -1;

// X = ((a·x + c·y) + tx)·sx, Y = ((b·x + d·y) + ty)·sy.
Vec2 MapPoint(const Affine2& xform, double sx, double sy, double x, double y) {
  const Vec2 p = Affine2Apply(xform, x, y);
  return Vec2{p.x * sx, p.y * sy};
}

// Maps a vertex whose tangent fields are absolute control points.
PF_PathVertex MapVertex(const Affine2& xform, double sx, double sy, double x, double y, double inX, double inY,
                        double outX, double outY) {
  const Vec2 p = MapPoint(xform, sx, sy, x, y);
  const Vec2 in = MapPoint(xform, sx, sy, inX, inY);
  const Vec2 out = MapPoint(xform, sx, sy, outX, outY);
  return PF_PathVertex{p.x, p.y, in.x, in.y, out.x, out.y};
}

// Segment i joins vertex i to vertex (i + 1) mod n. All segments are reserved at once; each
// is flattened into one reused local segment and appended as a copy holding exactly its
// points. With heldEdges, every segment's edges count against the edge budget before its copy
// is made (and the reservation only when each segment's one edge at least fits).
void FlattenVertices(const std::vector<PF_PathVertex>& vertices, size_t segmentCount,
                     std::vector<FlatSegment>* segments, size_t* heldEdges = nullptr) {
  auto checkBudget = [heldEdges](size_t more) {
    if (heldEdges && (*heldEdges > kFlattenedEdgeBudget || more > kFlattenedEdgeBudget - *heldEdges))
      throw std::length_error("flattened paths exceed the edge budget");
  };
  checkBudget(segmentCount);
  segments->reserve(segmentCount);
  FlatSegment flat;
  const size_t n = vertices.size();
  for (size_t i = 0; i < segmentCount; ++i) {
    FlattenBezierSegment(vertices[i], vertices[(i + 1) % n], 0.0, 0.0, &flat);
    if (heldEdges) {
      checkBudget(flat.points.size() - 1);
      *heldEdges += flat.points.size() - 1;
    }
    segments->push_back(flat);
  }
}

bool IsShapeLayer(AEGP_SuiteHandler& suites, AEGP_LayerH layer) {
  AEGP_ObjectType type = kObjectTypeUnread;
  return suites.LayerSuite15()->AEGP_GetLayerObjectType(layer, &type) == PF_Err_NONE &&
         type == AEGP_ObjectType_VECTOR;
}

}  // namespace

bool IsInputInCompSpace(AEGP_SuiteHandler& suites, AEGP_LayerH layer) {
  const AEGP_LayerSuite15* layers = suites.LayerSuite15();
  AEGP_ObjectType type = kObjectTypeUnread;
  if (layers->AEGP_GetLayerObjectType(layer, &type) != PF_Err_NONE) type = kObjectTypeUnread;
  AEGP_LayerFlags flags = 0;
  if (layers->AEGP_GetLayerFlags(layer, &flags) != PF_Err_NONE) flags = 0;
  return type == AEGP_ObjectType_TEXT || type == AEGP_ObjectType_VECTOR ||
         (flags & (AEGP_LayerFlag_COLLAPSE | AEGP_LayerFlag_ADJUSTMENT_LAYER)) != 0;
}

void AddAllLayerPaths(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_LayerH layer, const A_Time& layerTime, const Affine2& xform,
                      double sx, double sy, std::vector<FetchedPath>* paths) {
  A_long maskCount = 0;
  if (suites.LayerMaskSuite7()->AEGP_GetLayerNumMasks(layer, &maskCount) != PF_Err_NONE) maskCount = 0;
  for (A_long i = 0; i < maskCount; ++i) {
    FetchedPath path;
    if (FetchMaskSegments(suites, pluginId, layer, i, layerTime, xform, sx, sy, &path.segments, &path.open))
      paths->push_back(std::move(path));
  }
  if (IsShapeLayer(suites, layer)) CollectShapePathsFromLayer(suites, pluginId, layer, layerTime, xform, sx, sy, paths);
}

bool FetchPathByIndex(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_LayerH layer, int maskCount, int index,
                      const A_Time& layerTime, const Affine2& xform, double sx, double sy,
                      std::vector<FetchedPath>* shapeCache, bool* shapeCacheFilled,
                      std::vector<FlatSegment>* segments, uint8_t* open) {
  if (index < maskCount) return FetchMaskSegments(suites, pluginId, layer, index, layerTime, xform, sx, sy, segments, open);

  if (!*shapeCacheFilled) {
    // Marked first: a layer whose type cannot be read, or that has no Contents, is not
    // asked again within this computation.
    *shapeCacheFilled = true;
    if (IsShapeLayer(suites, layer)) CollectShapePathsFromLayer(suites, pluginId, layer, layerTime, xform, sx, sy, shapeCache);
  }

  // In 64 bits: a negative mask count from the host must not wrap the entry number.
  const int64_t j = static_cast<int64_t>(index) - maskCount;
  if (j < 0 || j >= static_cast<int64_t>(shapeCache->size())) return false;
  const FetchedPath& cached = (*shapeCache)[static_cast<size_t>(j)];
  *segments = cached.segments;
  *open = cached.open;
  return true;
}

bool FetchMaskSegments(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_LayerH layer, int index, const A_Time& layerTime,
                       const Affine2& xform, double sx, double sy, std::vector<FlatSegment>* segments,
                       uint8_t* open) {
  segments->clear();
  *open = 1;

  const AEGP_LayerMaskSuite7* masks = suites.LayerMaskSuite7();
  A_long maskCount = 0;
  if (masks->AEGP_GetLayerNumMasks(layer, &maskCount) != PF_Err_NONE) return false;
  if (index < 0 || index >= maskCount) return false;

  AEGP_MaskRefH mask = nullptr;
  if (masks->AEGP_GetLayerMaskByIndex(layer, index, &mask) != PF_Err_NONE || !mask) return false;
  const MaskRefGuard maskGuard(masks, mask);

  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  AEGP_StreamRefH stream = nullptr;
  if (streams->AEGP_GetNewMaskStream(pluginId, mask, AEGP_MaskStream_OUTLINE, &stream) != PF_Err_NONE ||
      !stream)
    return false;
  const ShapeStreamGuard streamGuard(streams, stream);

  AEGP_StreamValue2 value{};
  if (streams->AEGP_GetNewStreamValue(pluginId, stream, AEGP_LTimeMode_LayerTime, &layerTime, false,
                                      &value) != PF_Err_NONE)
    return false;
  const ShapeValueGuard valueGuard(streams, &value);
  return FlattenOutlineToSegments(suites, value.val.mask, xform, sx, sy, segments, open);
}

bool FlattenOutlineToSegments(AEGP_SuiteHandler& suites, AEGP_MaskOutlineValH outline, const Affine2& xform,
                              double sx, double sy, std::vector<FlatSegment>* segments, uint8_t* open) {
  segments->clear();
  *open = 1;
  if (!outline) return false;

  const AEGP_MaskOutlineSuite5* outlines = suites.MaskOutlineSuite5();
  A_Boolean openFlag = 1;
  if (outlines->AEGP_IsMaskOutlineOpen(outline, &openFlag) != PF_Err_NONE) return false;
  A_long segmentCount = 0;
  if (outlines->AEGP_GetMaskOutlineNumSegments(outline, &segmentCount) != PF_Err_NONE || segmentCount <= 0)
    return false;

  // The vertex list grows only by vertices the host actually delivers, so a segment count
  // that is wildly too large fails at the first missing vertex instead of reserving memory
  // for it.
  const int64_t vertexCount = openFlag ? static_cast<int64_t>(segmentCount) + 1 : segmentCount;
  std::vector<PF_PathVertex> vertices;
  for (int64_t i = 0; i < vertexCount; ++i) {
    AEGP_MaskVertex v{};
    if (outlines->AEGP_GetMaskOutlineVertexInfo(outline, static_cast<A_long>(i), &v) != PF_Err_NONE) return false;
    vertices.push_back(MapVertex(xform, sx, sy, v.x, v.y, v.x + v.tan_in_x, v.y + v.tan_in_y, v.x + v.tan_out_x,
                                 v.y + v.tan_out_y));
  }

  FlattenVertices(vertices, static_cast<size_t>(segmentCount), segments);
  *open = openFlag ? 1 : 0;
  return true;
}

void CollectShapePathsFromLayer(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_LayerH layer, const A_Time& layerTime,
                                const Affine2& xform, double sx, double sy, std::vector<FetchedPath>* paths) {
  // The suite that disposes streams is in hand before the first stream is obtained.
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  AEGP_StreamRefH layerStream = nullptr;
  if (suites.DynamicStreamSuite5()->AEGP_GetNewStreamRefForLayer(pluginId, layer, &layerStream) !=
          PF_Err_NONE ||
      !layerStream)
    return;
  const ShapeStreamGuard layerStreamGuard(streams, layerStream);

  AEGP_StreamRefH contents = FindChildStreamByMatchName(suites, pluginId, layerStream, "ADBE Root Vectors Group");
  if (!contents) return;
  std::vector<OpPath> opPaths;
  const ShapeStreamGuard contentsGuard(streams, contents);  // disposed before the list is released
  CollectShapeGroup(suites, pluginId, contents, layerTime, &opPaths);
  size_t heldEdges = CountFlattenedEdges(*paths);
  for (const OpPath& op : opPaths) FlattenOpPath(op, xform, sx, sy, paths, &heldEdges);
}

size_t CountFlattenedEdges(const std::vector<FetchedPath>& paths) {
  size_t edges = 0;
  for (const FetchedPath& p : paths)
    for (const FlatSegment& s : p.segments) edges += EdgeCount(s);
  return edges;
}

void FlattenOpPath(const OpPath& path, const Affine2& xform, double sx, double sy, std::vector<FetchedPath>* paths,
                   size_t* heldEdges) {
  const size_t n = path.vertices.size();
  if (n < 2) return;
  std::vector<PF_PathVertex> vertices;
  vertices.reserve(n);
  for (const PF_PathVertex& v : path.vertices)
    vertices.push_back(MapVertex(xform, sx, sy, v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y));

  FetchedPath fetched;
  FlattenVertices(vertices, path.closed ? n : n - 1, &fetched.segments, heldEdges);
  fetched.open = path.closed ? 0 : 1;
  paths->push_back(std::move(fetched));
}
