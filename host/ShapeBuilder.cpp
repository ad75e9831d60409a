/*
 * Builds in-memory stream trees for shape layers from match names and grouping types. Each builder
 * returns a node it owns through a unique_ptr. Callers compose nodes with Add, which takes
 * ownership and hands back the raw child pointer, so deeper items can be added under it.
 * MakeShapeContents installs a fresh root on a layer; groups, path items, parametric shapes and
 * operators are then attached under the returned container.
 */
#include "ShapeBuilder.h"

#include <stdexcept>

namespace sim {

namespace {

// Returns the first direct child whose match name matches; grandchildren are not searched.
StreamNode* FindChild(StreamNode* parent, const std::string& matchName) {
  for (auto& c : parent->children)
    if (c->matchName == matchName) return c.get();
  return nullptr;
}

}  // namespace

std::unique_ptr<StreamNode> MakeStreamNode(const std::string& matchName, AEGP_StreamGroupingType type) {
  auto n = std::make_unique<StreamNode>();
  n->matchName = matchName;
  n->groupingType = type;
  return n;
}

// Assigning layer->root drops any earlier Contents tree, and the layer is marked as a vector
// layer.
StreamNode* MakeShapeContents(Layer* layer) {
  layer->objectType = AEGP_ObjectType_VECTOR;
  layer->root = MakeStreamNode("ADBE Vector Layer", AEGP_StreamGroupingType_NAMED_GROUP);
  return layer->root->Add(MakeStreamNode("ADBE Root Vectors Group", AEGP_StreamGroupingType_INDEXED_GROUP));
}

// Set gives the leaf one unanimated value; keyframes can be added later through the same Keyed
// member.
std::unique_ptr<StreamNode> MakeProperty1D(const std::string& matchName, double value) {
  auto n = MakeStreamNode(matchName, AEGP_StreamGroupingType_LEAF);
  n->valueKind = StreamNode::ValueKind::OneD;
  n->oneD.Set(value);
  return n;
}

std::unique_ptr<StreamNode> MakeProperty2D(const std::string& matchName, double x, double y) {
  auto n = MakeStreamNode(matchName, AEGP_StreamGroupingType_LEAF);
  n->valueKind = StreamNode::ValueKind::TwoD;
  n->twoD.Set(Vec2d{x, y});
  return n;
}

std::unique_ptr<StreamNode> MakeNamedGroup(const std::string& matchName) {
  return MakeStreamNode(matchName, AEGP_StreamGroupingType_NAMED_GROUP);
}

// The items container comes before the transform group. GroupItems finds it by match name, so
// lookup does not depend on this order. The default transform has scale 100, 100 and zero anchor,
// position and rotation.
std::unique_ptr<StreamNode> MakeGroup(const GroupTransform& t) {
  auto g = MakeStreamNode("ADBE Vector Group", AEGP_StreamGroupingType_NAMED_GROUP);
  g->Add(MakeStreamNode("ADBE Vectors Group", AEGP_StreamGroupingType_INDEXED_GROUP));
  StreamNode* tg = g->Add(MakeStreamNode("ADBE Vector Transform Group", AEGP_StreamGroupingType_NAMED_GROUP));
  tg->Add(MakeProperty2D("ADBE Vector Anchor", t.anchor.x, t.anchor.y));
  tg->Add(MakeProperty2D("ADBE Vector Position", t.position.x, t.position.y));
  tg->Add(MakeProperty2D("ADBE Vector Scale", t.scale.x, t.scale.y));
  tg->Add(MakeProperty1D("ADBE Vector Rotation", t.rotation));
  return g;
}

// Throws logic_error for any node lacking the items child, such as a path item or a bare
// MakeNamedGroup.
StreamNode* GroupItems(StreamNode* group) {
  StreamNode* items = FindChild(group, "ADBE Vectors Group");
  if (!items) throw std::logic_error("not a group made by MakeGroup");
  return items;
}

std::unique_ptr<StreamNode> MakePathShape(const Outline& outline) {
  auto path = MakeStreamNode("ADBE Vector Shape", AEGP_StreamGroupingType_LEAF);
  path->valueKind = StreamNode::ValueKind::Path;
  path->path.Set(outline);
  return path;
}

// Direction is added ahead of the path, in the order given in the header's layout.
std::unique_ptr<StreamNode> MakePathItem(const Outline& outline, double direction) {
  auto item = MakeStreamNode("ADBE Vector Shape - Group", AEGP_StreamGroupingType_NAMED_GROUP);
  item->Add(MakeProperty1D("ADBE Vector Shape Direction", direction));
  item->Add(MakePathShape(outline));
  return item;
}

std::unique_ptr<StreamNode> MakeEllipse(Vec2d size, Vec2d position, double direction) {
  auto item = MakeStreamNode("ADBE Vector Shape - Ellipse", AEGP_StreamGroupingType_NAMED_GROUP);
  item->Add(MakeProperty1D("ADBE Vector Shape Direction", direction));
  item->Add(MakeProperty2D("ADBE Vector Ellipse Size", size.x, size.y));
  item->Add(MakeProperty2D("ADBE Vector Ellipse Position", position.x, position.y));
  return item;
}

std::unique_ptr<StreamNode> MakeRect(Vec2d size, Vec2d position, double roundness, double direction) {
  auto item = MakeStreamNode("ADBE Vector Shape - Rect", AEGP_StreamGroupingType_NAMED_GROUP);
  item->Add(MakeProperty1D("ADBE Vector Shape Direction", direction));
  item->Add(MakeProperty2D("ADBE Vector Rect Size", size.x, size.y));
  item->Add(MakeProperty2D("ADBE Vector Rect Position", position.x, position.y));
  item->Add(MakeProperty1D("ADBE Vector Rect Roundness", roundness));
  return item;
}

// Every StarShape field becomes a 1D or 2D leaf; type and points are stored as doubles like the
// other values.
std::unique_ptr<StreamNode> MakeStar(const StarShape& s, double direction) {
  auto item = MakeStreamNode("ADBE Vector Shape - Star", AEGP_StreamGroupingType_NAMED_GROUP);
  item->Add(MakeProperty1D("ADBE Vector Shape Direction", direction));
  item->Add(MakeProperty1D("ADBE Vector Star Type", s.type));
  item->Add(MakeProperty1D("ADBE Vector Star Points", s.points));
  item->Add(MakeProperty2D("ADBE Vector Star Position", s.position.x, s.position.y));
  item->Add(MakeProperty1D("ADBE Vector Star Rotation", s.rotation));
  item->Add(MakeProperty1D("ADBE Vector Star Inner Radius", s.innerRadius));
  item->Add(MakeProperty1D("ADBE Vector Star Outer Radius", s.outerRadius));
  item->Add(MakeProperty1D("ADBE Vector Star Inner Roundess", s.innerRoundness));
  item->Add(MakeProperty1D("ADBE Vector Star Outer Roundess", s.outerRoundness));
  return item;
}

// A value of size 2 becomes a 2D leaf and size 1 a 1D leaf. An empty or longer value throws
// logic_error, naming the property, and stops the build.
std::unique_ptr<StreamNode> MakeOperator(const std::string& matchName, const std::vector<ShapeProp>& props) {
  auto item = MakeStreamNode(matchName, AEGP_StreamGroupingType_NAMED_GROUP);
  for (const ShapeProp& p : props) {
    if (p.value.size() == 2)
      item->Add(MakeProperty2D(p.matchName, p.value[0], p.value[1]));
    else if (p.value.size() == 1)
      item->Add(MakeProperty1D(p.matchName, p.value[0]));
    else
      throw std::logic_error("a shape property has one or two values: " + p.matchName);
  }
  return item;
}

// The four zeros are the in and out tangents of AEGP_MaskVertex, so every vertex is a sharp
// corner. open is the inverse of closed.
Outline MakeOutline(const std::vector<Vec2d>& points, bool closed) {
  Outline out;
  out.open = !closed;
  for (const Vec2d& p : points) out.vertices.push_back(AEGP_MaskVertex{p.x, p.y, 0.0, 0.0, 0.0, 0.0});
  return out;
}

}  // namespace sim
