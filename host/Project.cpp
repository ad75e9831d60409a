/*
 * Builds and queries the project model. The Add functions append records with ids drawn from
 * project-wide counters. The Find functions search those records linearly. Lerp gives Keyed values
 * their interpolation, including vertex-by-vertex blending of mask outlines. StreamNode's
 * destructor dismantles Contents trees with an explicit stack, so deep trees do not exhaust the
 * call stack. LayerToWorld builds each layer's matrix from its keyed transform and multiplies it
 * by its parents' matrices in turn.
 */
#include "Project.h"

#include <cmath>

namespace sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

double Lerp(double a, double b, double u) { return a + (b - a) * u; }

Vec2d Lerp(const Vec2d& a, const Vec2d& b, double u) { return Vec2d{Lerp(a.x, b.x, u), Lerp(a.y, b.y, u)}; }

Outline Lerp(const Outline& a, const Outline& b, double u) {
  // With different vertex counts there is no pairing, so the first key's shape is held until the
  // next key. The open flag always comes from a.
  if (a.vertices.size() != b.vertices.size()) return a;
  Outline out = a;
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    const AEGP_MaskVertex& p = a.vertices[i];
    const AEGP_MaskVertex& q = b.vertices[i];
    out.vertices[i] = AEGP_MaskVertex{Lerp(p.x, q.x, u),           Lerp(p.y, q.y, u),
                                      Lerp(p.tan_in_x, q.tan_in_x, u), Lerp(p.tan_in_y, q.tan_in_y, u),
                                      Lerp(p.tan_out_x, q.tan_out_x, u), Lerp(p.tan_out_y, q.tan_out_y, u)};
  }
  return out;
}

StreamNode::~StreamNode() {
  // Each node handed on here has lost its children before it goes, so no destructor recurses.
  std::vector<std::unique_ptr<StreamNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<StreamNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

Comp* Project::AddComp(const std::string& name, int width, int height, double fps) {
  auto comp = std::make_unique<Comp>();
  auto item = std::make_unique<Item>();
  // Items share one counter across compositions and footage. For example, a first composition gets
  // id 1 and the footage added next gets id 2. The composition keeps the same id as its item.
  item->id = nextItemId++;
  item->type = AEGP_ItemType_COMP;
  item->name = name;
  comp->itemId = item->id;
  comp->name = name;
  comp->width = width;
  comp->height = height;
  comp->fps = fps;
  item->comp = comp.get();
  comps.push_back(std::move(comp));
  items.push_back(std::move(item));
  return comps.back().get();
}

Item* Project::AddFootage(const std::string& name, std::shared_ptr<Image> image) {
  auto item = std::make_unique<Item>();
  item->id = nextItemId++;
  item->type = AEGP_ItemType_FOOTAGE;
  item->name = name;
  item->image = std::move(image);
  items.push_back(std::move(item));
  return items.back().get();
}

Layer* Project::AddLayer(Comp* comp, const std::string& name) {
  auto layer = std::make_unique<Layer>();
  // Layer ids come from one project-wide counter, so they are unique across compositions. This is
  // why FindLayer can search every composition.
  layer->id = nextLayerId++;
  layer->name = name;
  layer->comp = comp;
  comp->layers.push_back(std::move(layer));
  return comp->layers.back().get();
}

Mask* AddMask(Layer* layer, Keyed<Outline> outline) {
  auto mask = std::make_unique<Mask>();
  mask->outline = std::move(outline);
  layer->masks.push_back(std::move(mask));
  return layer->masks.back().get();
}

Layer* Project::FindLayer(AEGP_LayerIDVal id) const {
  for (const auto& comp : comps)
    for (const auto& layer : comp->layers)
      if (layer->id == id) return layer.get();
  return nullptr;
}

Item* Project::FindItem(AEGP_ItemID id) const {
  for (const auto& item : items)
    if (item->id == id) return item.get();
  return nullptr;
}

Item* Project::ItemOfComp(const Comp* comp) const {
  for (const auto& item : items)
    if (item->comp == comp) return item.get();
  return nullptr;
}

namespace {

A_Matrix4 LayerToWorldAt(const Project& project, const Layer& layer, double compSeconds, int depth) {
  const Vec2d anchor = layer.transform.anchor.At(compSeconds);
  const Vec2d pos = layer.transform.position.At(compSeconds);
  const Vec2d scale = layer.transform.scale.At(compSeconds);
  const double theta = layer.transform.rotation.At(compSeconds) * kPi / 180.0;
  // Scale is in percent. Rotation in degrees becomes the 2x2 matrix rows (a, b) and (c, d) for row
  // vectors, with y down.
  const double sx = scale.x / 100.0, sy = scale.y / 100.0;
  const double a = sx * std::cos(theta), b = sx * std::sin(theta);
  const double c = -sy * std::sin(theta), d = sy * std::cos(theta);
  // Translation chosen so that the anchor lands on the position. For example, at 90 degrees and
  // 100% scale, a=0, b=1, c=-1, d=0. Anchor (10, 0) and position (100, 100) give tx=100 and ty=90,
  // and the anchor maps to (0+100, 10+90) = (100, 100).
  const double tx = pos.x - (a * anchor.x + c * anchor.y);
  const double ty = pos.y - (b * anchor.x + d * anchor.y);

  A_Matrix4 m{};
  m.mat[0][0] = a;
  m.mat[0][1] = b;
  m.mat[1][0] = c;
  m.mat[1][1] = d;
  m.mat[2][2] = 1.0;
  m.mat[3][0] = tx;
  m.mat[3][1] = ty;
  m.mat[3][3] = 1.0;

  const Layer* parent = layer.parentId ? project.FindLayer(layer.parentId) : nullptr;
  // A missing parent, a layer that is its own parent, or a chain reaching kMaxParentDepth ends the
  // chain with the layer's own matrix.
  if (!parent || parent == &layer || depth >= kMaxParentDepth) return m;
  const A_Matrix4 p = LayerToWorldAt(project, *parent, compSeconds, depth + 1);
  A_Matrix4 out{};
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col)
      for (int k = 0; k < 4; ++k) out.mat[r][col] += m.mat[r][k] * p.mat[k][col];
  return out;
}
}  // namespace

A_Matrix4 LayerToWorld(const Project& project, const Layer& layer, double compSeconds) {
  return LayerToWorldAt(project, layer, compSeconds, 0);
}

}  // namespace sim
