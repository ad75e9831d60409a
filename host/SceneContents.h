// The parts of a scene file that describe paths: mask outlines and shape Contents trees.
#pragma once

#include "Project.h"
#include "SceneValues.h"

namespace sim {

// {"closed": true, "vertices": [[x, y], [x, y, inX, inY, outX, outY], ...]} with tangents
// relative to their vertex, or {"closed": ..., "keys": [[t, [vertices...]], ...]}. The caller
// checks which other keys the object may hold.
Keyed<Outline> ReadOutline(const SceneValue& v);

// Appends the scene's Contents items (a list) to list: a shape layer's "ADBE Root Vectors
// Group" or a group's "ADBE Vectors Group". Nested groups are read one level after another
// without recursion, so any depth of nesting costs no stack.
void AddContentsItems(StreamNode* list, const SceneValue& items);

}  // namespace sim
