// The parts of a scene file that describe paths: mask outlines and shape Contents trees.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Project.h"

namespace sim {

// Scene values: each throws std::runtime_error naming `what` when the JSON does not fit.
[[noreturn]] void SceneFail(const std::string& message);
double SceneNumber(const nlohmann::json& j, const std::string& what);
// A value or {"keys": [[time, value], ...]}.
Keyed<double> ParseKeyedNumber(const nlohmann::json& j, const std::string& what);
Keyed<Vec2d> ParseKeyedPair(const nlohmann::json& j, const std::string& what);

// {"closed": true, "vertices": [[x, y], [x, y, inX, inY, outX, outY], ...]} with tangents
// relative to their vertex, or {"closed": ..., "keys": [[t, [vertices...]], ...]}. Throws
// std::runtime_error on malformed input.
Keyed<Outline> ParseOutlineKeyed(const nlohmann::json& j, const std::string& what);

// Appends the scene's Contents items to list (a shape layer's "ADBE Root Vectors Group" or a
// group's "ADBE Vectors Group").
void AddContentsItems(StreamNode* list, const nlohmann::json& items, const std::string& what);

}  // namespace sim
