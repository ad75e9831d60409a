// Builders for shape Contents trees in tests and scenes, laid out as the host lays them out:
// the layer's stream root "ADBE Vector Layer" holds "ADBE Root Vectors Group"; a group
// "ADBE Vector Group" holds its items in "ADBE Vectors Group" and its transform in
// "ADBE Vector Transform Group"; a path item "ADBE Vector Shape - Group" holds its direction
// and its "ADBE Vector Shape" path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Project.h"

namespace sim {

struct GroupTransform {
  Vec2d anchor{0.0, 0.0};
  Vec2d position{0.0, 0.0};
  Vec2d scale{100.0, 100.0};
  double rotation = 0.0;  // degrees
};

struct StarShape {
  double type = 1.0;  // 1 star, 2 polygon
  double points = 5.0;
  Vec2d position{0.0, 0.0};
  double rotation = 0.0;
  double outerRadius = 0.0, outerRoundness = 0.0;
  double innerRadius = 0.0, innerRoundness = 0.0;
};

// One property of an operator item: one value for 1D, two for 2D.
struct ShapeProp {
  std::string matchName;
  std::vector<double> value;
};

// Gives the layer an empty Contents tree (replacing any) and returns its
// "ADBE Root Vectors Group", where items are added.
StreamNode* MakeShapeContents(Layer* layer);

// A stream with no value and no children yet.
std::unique_ptr<StreamNode> MakeStreamNode(const std::string& matchName, AEGP_StreamGroupingType type);

std::unique_ptr<StreamNode> MakeProperty1D(const std::string& matchName, double value);
std::unique_ptr<StreamNode> MakeProperty2D(const std::string& matchName, double x, double y);
std::unique_ptr<StreamNode> MakeNamedGroup(const std::string& matchName);

std::unique_ptr<StreamNode> MakeGroup(const GroupTransform& transform = {});
// The "ADBE Vectors Group" of a group made by MakeGroup.
StreamNode* GroupItems(StreamNode* group);

// The "ADBE Vector Shape" property of a path item, holding outline.
std::unique_ptr<StreamNode> MakePathShape(const Outline& outline);
std::unique_ptr<StreamNode> MakePathItem(const Outline& outline, double direction = 1.0);
std::unique_ptr<StreamNode> MakeEllipse(Vec2d size, Vec2d position, double direction = 1.0);
std::unique_ptr<StreamNode> MakeRect(Vec2d size, Vec2d position, double roundness = 0.0, double direction = 1.0);
std::unique_ptr<StreamNode> MakeStar(const StarShape& star, double direction = 1.0);
std::unique_ptr<StreamNode> MakeOperator(const std::string& matchName, const std::vector<ShapeProp>& props);

// A closed or open outline through sharp vertices.
Outline MakeOutline(const std::vector<Vec2d>& points, bool closed);

}  // namespace sim
