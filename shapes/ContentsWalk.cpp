#include "shapes/ContentsWalk.h"

#include <cmath>
#include <cstring>

#include "shapes/OperatorTable.h"
#include "shapes/Primitives.h"
#include "sdk/HostGuards.h"

namespace {

// A zeroed buffer of the host's largest match name; the last byte stays zero whatever the
// host writes, and a failed read leaves it empty.
struct MatchName {
  char text[AEGP_MAX_STREAM_MATCH_NAME_SIZE];
};

void ReadMatchName(const AEGP_DynamicStreamSuite5* dyn, AEGP_StreamRefH stream, MatchName* name) {
  std::memset(name->text, 0, sizeof name->text);
  if (dyn->AEGP_GetMatchName(stream, name->text) != PF_Err_NONE) name->text[0] = '\0';
  name->text[sizeof name->text - 1] = '\0';
}

// A 2D value goes to first and second, a 1D value (second null) to first; nothing is
// written unless the read succeeds.
bool ReadValue(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH parent, const char* matchName, const A_Time& time,
               double* first, double* second) {
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  AEGP_StreamRefH s = FindChildStreamByMatchName(suites, pluginId, parent, matchName);
  if (!s) return false;
  ShapeStreamGuard streamGuard(streams, s);
  AEGP_StreamValue2 value;
  std::memset(&value, 0, sizeof value);
  if (streams->AEGP_GetNewStreamValue(pluginId, s, AEGP_LTimeMode_LayerTime, &time, 0, &value) !=
      PF_Err_NONE)
    return false;
  ShapeValueGuard valueGuard(streams, &value);
  if (second) {
    *first = value.val.two_d.x;
    *second = value.val.two_d.y;
  } else {
    *first = value.val.one_d;
  }
  return true;
}

// point p goes to position + R(rotation)·S(scale/100)·(p − anchor).
Affine2 ReadGroupTransform(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH group, const A_Time& time) {
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  AEGP_StreamRefH t = FindChildStreamByMatchName(suites, pluginId, group, "ADBE Vector Transform Group");
  if (!t) return kAffine2Identity;
  ShapeStreamGuard guard(streams, t);
  double anchor[2] = {0.0, 0.0}, position[2] = {0.0, 0.0}, scale[2] = {100.0, 100.0}, rotation = 0.0;
  ReadShapeStream2D(suites, pluginId, t, "ADBE Vector Anchor", time, &anchor[0], &anchor[1]);
  ReadShapeStream2D(suites, pluginId, t, "ADBE Vector Position", time, &position[0], &position[1]);
  ReadShapeStream2D(suites, pluginId, t, "ADBE Vector Scale", time, &scale[0], &scale[1]);
  ReadShapeStream1D(suites, pluginId, t, "ADBE Vector Rotation", time, &rotation);
  const double theta = rotation * M_PI / 180.0;
  const double sx = scale[0] / 100.0, sy = scale[1] / 100.0;
  return Affine2AboutAnchor(Vec2{anchor[0], anchor[1]}, Vec2{position[0], position[1]}, sx, sy, theta);
}

// level is the nesting level of group: 0 for the Contents, one more for each group entered.
void CollectItems(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH group, const A_Time& layerTime,
                  std::vector<OpPath>* paths, size_t heldOutside, int level);

// A group starts a fresh list; its paths reach the caller's list mapped by the group's
// transform, their scale multiplied by the transform's linear scale. While the group is
// walked, the caller's list and those around it still count against the work budget.
void CollectGroupItem(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH group, const A_Time& time,
                      std::vector<OpPath>* paths, size_t heldOutside, int level) {
  CheckShapeGroupDepth(level);
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  const Affine2 m = ReadGroupTransform(suites, pluginId, group, time);
  AEGP_StreamRefH items = FindChildStreamByMatchName(suites, pluginId, group, "ADBE Vectors Group");
  if (!items) return;
  ShapeStreamGuard guard(streams, items);
  std::vector<OpPath> local;
  CollectItems(suites, pluginId, items, time, &local, heldOutside + CountVertices(*paths), level);
  const double f = Affine2LinearScale(m);
  CheckShapeVertexBudget(*paths, CountVertices(local), heldOutside);
  paths->reserve(paths->size() + local.size());
  for (OpPath& p : local) {
    TransformOpPath(&p, m);
    p.scale *= f;
    paths->push_back(std::move(p));
  }
}

bool IsPrimitiveName(const char* name) {
  return std::strcmp(name, "ADBE Vector Shape - Ellipse") == 0 || std::strcmp(name, "ADBE Vector Shape - Rect") == 0 ||
         std::strcmp(name, "ADBE Vector Shape - Star") == 0;
}

void CollectItems(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH group, const A_Time& layerTime,
                  std::vector<OpPath>* paths, size_t heldOutside, int level) {
  const AEGP_DynamicStreamSuite5* dyn = suites.DynamicStreamSuite5();
  A_long n = 0;
  if (dyn->AEGP_GetNumStreamsInGroup(group, &n) != PF_Err_NONE || n <= 0) return;
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();

  for (A_long i = 0; i < n; ++i) {
    AEGP_StreamRefH child = nullptr;
    if (dyn->AEGP_GetNewStreamRefByIndex(pluginId, group, i, &child) != PF_Err_NONE || !child) continue;
    ShapeStreamGuard guard(streams, child);

    MatchName name;
    ReadMatchName(dyn, child, &name);
    AEGP_StreamGroupingType type = AEGP_StreamGroupingType_NONE;
    if (dyn->AEGP_GetStreamGroupingType(child, &type) != PF_Err_NONE) type = AEGP_StreamGroupingType_NONE;
    const bool isGroup = type == AEGP_StreamGroupingType_NAMED_GROUP || type == AEGP_StreamGroupingType_INDEXED_GROUP;

    // Only groups carry an eyeball; a flag read that fails counts as visible.
    if (isGroup) {
      AEGP_DynStreamFlags flags = 0;
      if (dyn->AEGP_GetDynamicStreamFlags(child, &flags) == PF_Err_NONE && !(flags & AEGP_DynStreamFlag_ACTIVE_EYEBALL))
        continue;
    }

    if (std::strcmp(name.text, "ADBE Vector Group") == 0) {
      CollectGroupItem(suites, pluginId, child, layerTime, paths, heldOutside, level + 1);
    } else if (type == AEGP_StreamGroupingType_LEAF && std::strcmp(name.text, "ADBE Vector Shape") == 0) {
      // The group being walked is the path item that holds this property.
      AppendPathItem(suites, pluginId, child, group, layerTime, paths, heldOutside);
    } else if (IsPrimitiveName(name.text)) {
      AppendPrimitiveItem(suites, pluginId, child, name.text, layerTime, paths, heldOutside);
    } else if (!ApplyShapeOperator(suites, pluginId, child, name.text, layerTime, paths) && isGroup) {
      // Path items and every other group not recognised: their paths join this same list.
      CheckShapeGroupDepth(level + 1);
      CollectItems(suites, pluginId, child, layerTime, paths, heldOutside, level + 1);
    }
  }
}

}  // namespace

AEGP_StreamRefH FindChildStreamByMatchName(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH group, const char* matchName) {
  const AEGP_DynamicStreamSuite5* dyn = suites.DynamicStreamSuite5();
  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  A_long n = 0;
  if (dyn->AEGP_GetNumStreamsInGroup(group, &n) != PF_Err_NONE) return nullptr;
  for (A_long i = 0; i < n; ++i) {
    AEGP_StreamRefH child = nullptr;
    if (dyn->AEGP_GetNewStreamRefByIndex(pluginId, group, i, &child) != PF_Err_NONE || !child) continue;
    ShapeStreamGuard guard(streams, child);
    MatchName name;
    ReadMatchName(dyn, child, &name);
    if (std::strcmp(name.text, matchName) == 0) return guard.Release();
  }
  return nullptr;
}

bool ReadShapeStream1D(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH parent, const char* matchName,
                       const A_Time& time, double* value) {
  return ReadValue(suites, pluginId, parent, matchName, time, value, nullptr);
}

bool ReadShapeStream2D(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH parent, const char* matchName,
                       const A_Time& time, double* x, double* y) {
  return ReadValue(suites, pluginId, parent, matchName, time, x, y);
}

void CollectShapeGroup(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH group, const A_Time& layerTime,
                       std::vector<OpPath>* paths) {
  CollectItems(suites, pluginId, group, layerTime, paths, 0, 0);
}
