#include "effect/OwnMasks.h"

#include <algorithm>
#include <stdexcept>

#include "paths/Flatten.h"
#include "paths/Intersections.h"

namespace {
// Vertices are gathered as the host delivers them, so a segment count the host gets wrong
// costs no more memory than the vertices it really has.
constexpr size_t kVertexReserve = 4096;
}  // namespace

PF_Err FetchOwnMaskSegments(const PF_InData* in_data, const PF_PathQuerySuite1* query,
                            const PF_PathDataSuite1* data, PF_PathID id, Vec2 originShift, FetchedPath* path) {
  path->segments.clear();
  PF_PathOutlinePtr outline = nullptr;
  if (PF_Err err = query->PF_CheckoutPath(in_data->effect_ref, id, in_data->current_time, in_data->time_step,
                                          in_data->time_scale, &outline)) {
    return err;
  }
  if (!outline) return PF_Err_NONE;

  PF_Err readErr = PF_Err_NONE;
  PF_Boolean open = true;
  A_long segmentCount = 0;
  std::vector<PF_PathVertex> vertices;
  // A host call or an allocation that throws while the path is read still hands the path back.
  try {
    readErr = data->PF_PathIsOpen(in_data->effect_ref, outline, &open);
    if (!readErr) readErr = data->PF_PathNumSegments(in_data->effect_ref, outline, &segmentCount);
    if (!readErr && segmentCount > 0) {
      const int64_t vertexCount = open ? int64_t{segmentCount} + 1 : int64_t{segmentCount};
      vertices.reserve(static_cast<size_t>(std::min<int64_t>(vertexCount, kVertexReserve)));
      for (int64_t v = 0; v < vertexCount && !readErr; ++v) {
        PF_PathVertex vertex{};
        readErr = data->PF_PathVertexInfo(in_data->effect_ref, outline, static_cast<A_long>(v), &vertex);
        if (!readErr) vertices.push_back(vertex);
      }
      if (!readErr) {
        const size_t count = vertices.size();
        path->segments.resize(static_cast<size_t>(segmentCount));
        for (size_t s = 0; s < path->segments.size(); ++s) {
          FlattenBezierSegment(vertices[s], vertices[(s + 1) % count], originShift.x, originShift.y,
                               &path->segments[s]);
        }
      }
    }
  } catch (...) {
    query->PF_CheckinPath(in_data->effect_ref, id, false, outline);
    throw;
  }
  path->open = open ? 1 : 0;
  if (readErr) path->segments.clear();

  const PF_Err checkinErr = query->PF_CheckinPath(in_data->effect_ref, id, false, outline);
  return readErr ? readErr : checkinErr;
}

PF_Err FindOwnMaskHits(const PF_InData* in_data, bool useAllPaths, bool includeSelf, Vec2 originShift,
                       std::vector<Hit>* hits) {
  PF_SuiteScope<PF_PathQuerySuite1> query(in_data->pica_basicP, kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
  if (query.err()) return query.err();
  PF_SuiteScope<PF_PathDataSuite1> data(in_data->pica_basicP, kPFPathDataSuite, kPFPathDataSuiteVersion1);
  if (data.err()) return data.err();
  if (!query.get() || !data.get() || !useAllPaths) return PF_Err_NONE;

  std::vector<FetchedPath> paths;
  A_long count = 0;
  if (query.get()->PF_NumPaths(in_data->effect_ref, &count) != PF_Err_NONE) count = 0;
  for (A_long i = 0; i < count; ++i) {
    PF_PathID id = 0;
    if (query.get()->PF_PathInfo(in_data->effect_ref, i, &id) != PF_Err_NONE || id == 0) continue;
    FetchedPath path;
    if (FetchOwnMaskSegments(in_data, query.get(), data.get(), id, originShift, &path) == PF_Err_NONE &&
        !path.segments.empty()) {
      paths.push_back(std::move(path));
    }
  }
  // A search over its work budget costs this frame its marks, not the frame: nobody above Render
  // would catch it but EffectMain, which would fail the frame.
  const size_t before = hits->size();
  try {
    FindAllIntersections(paths, includeSelf, hits);
  } catch (const std::length_error&) {
    hits->resize(before);
  }
  return PF_Err_NONE;
}
