// The simulated host's project model: items, compositions, layers with time-varying
// transforms, masks, shape Contents trees and footage images. Scene files build it; the
// suites read it. Handles given to the plug-in are addresses of these records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HostInterface.h"

namespace sim {

struct Vec2d {
  double x = 0.0, y = 0.0;
};

// A value that may change over time: linear between keys (times in composition or layer
// seconds, as the owner says), held before the first and after the last key.
template <class T>
struct Keyed {
  std::vector<std::pair<double, T>> keys;

  Keyed() = default;
  Keyed(const T& v) { keys.push_back({0.0, v}); }  // NOLINT: a constant converts implicitly
  void Set(const T& v) { keys.assign(1, {0.0, v}); }
  void Add(double t, const T& v) {
    keys.push_back({t, v});
    std::sort(keys.begin(), keys.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
  }
  T At(double t) const;
};

double Lerp(double a, double b, double u);
Vec2d Lerp(const Vec2d& a, const Vec2d& b, double u);

// A path outline with tangents relative to each vertex, as the AEGP layer delivers it.
struct Outline {
  std::vector<AEGP_MaskVertex> vertices;
  bool open = false;
};
Outline Lerp(const Outline& a, const Outline& b, double u);  // vertex by vertex; a's shape if counts differ

template <class T>
T Keyed<T>::At(double t) const {
  if (keys.empty()) return T{};
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].first) {
      const auto& k0 = keys[i - 1];
      const auto& k1 = keys[i];
      const double u = (t - k0.first) / (k1.first - k0.first);
      return Lerp(k0.second, k1.second, u);
    }
  }
  return keys.back().second;
}

// Layer transform: point p goes to position + R(rotation)·S(scale/100)·(p − anchor), then
// through the parent's transform if there is one.
struct Transform2D {
  Keyed<Vec2d> anchor;
  Keyed<Vec2d> position;
  Keyed<Vec2d> scale = Vec2d{100.0, 100.0};
  Keyed<double> rotation;  // degrees, clockwise on screen (y down)
};

struct Mask {
  Keyed<Outline> outline;  // keyed in layer seconds
};

// One stream of a shape layer's Contents: a group (named or indexed) or a property.
struct StreamNode {
  enum class ValueKind { None, OneD, TwoD, Path };
  std::string matchName;
  AEGP_StreamGroupingType groupingType = AEGP_StreamGroupingType_LEAF;
  bool eyeball = true;
  ValueKind valueKind = ValueKind::None;
  Keyed<double> oneD;
  Keyed<Vec2d> twoD;
  Keyed<Outline> path;
  std::vector<std::unique_ptr<StreamNode>> children;

  StreamNode() = default;
  StreamNode(const StreamNode&) = delete;
  StreamNode& operator=(const StreamNode&) = delete;
  ~StreamNode();  // takes deep trees apart without recursion

  StreamNode* Add(std::unique_ptr<StreamNode> child) {
    children.push_back(std::move(child));
    return children.back().get();
  }
};

// A picture in one of the worlds' pixel formats, so it reaches a world of its own format by
// copying rows: straight ARGB pixels row after row, tightly packed, at the format's full scale
// (255, 32768 or 1.0). A solid picture keeps one pixel for all of them. Image.h works on it.
struct Image {
  int width = 0, height = 0;
  PF_PixelFormat format = PF_PixelFormat_ARGB32;
  bool solid = false;
  std::vector<unsigned char> pixels;
};

struct Comp;

struct Layer {
  AEGP_LayerIDVal id = 0;
  std::string name;
  AEGP_ObjectType objectType = AEGP_ObjectType_AV;
  AEGP_LayerFlags flags = AEGP_LayerFlag_VIDEO_ACTIVE;
  double startOffset = 0.0;  // seconds: layer time = composition time − startOffset
  Transform2D transform;     // keyed in composition seconds
  AEGP_LayerIDVal parentId = 0;
  std::vector<std::unique_ptr<Mask>> masks;
  std::unique_ptr<StreamNode> root;  // the layer's stream root; Contents lie below it
  // Footage or composition shown by the layer. A layer's pixels (the effect's input, an
  // instance layer's image) are its footage item's image; other layers have none.
  AEGP_ItemID sourceItemId = 0;
  Comp* comp = nullptr;               // the composition that holds the layer
};

struct Comp {
  AEGP_ItemID itemId = 0;
  std::string name;
  int width = 0, height = 0;
  double fps = 24.0;
  AEGP_CompFlags flags = 0;
  A_Ratio shutterAngle{180, 360};  // as a share of a full turn: 180/360 is 180 degrees
  A_Ratio shutterPhase{-90, 360};
  A_long suggestedSamples = 16;
  std::vector<std::unique_ptr<Layer>> layers;  // index order
};

struct Item {
  AEGP_ItemID id = 0;
  AEGP_ItemType type = AEGP_ItemType_NONE;
  std::string name;
  Comp* comp = nullptr;                // for a composition item
  std::shared_ptr<Image> image;        // for a footage item
};

struct Project {
  std::vector<std::unique_ptr<Item>> items;  // project order
  std::vector<std::unique_ptr<Comp>> comps;

  Comp* AddComp(const std::string& name, int width, int height, double fps);
  Item* AddFootage(const std::string& name, std::shared_ptr<Image> image);
  Layer* AddLayer(Comp* comp, const std::string& name);
  Layer* FindLayer(AEGP_LayerIDVal id) const;
  Item* FindItem(AEGP_ItemID id) const;
  Item* ItemOfComp(const Comp* comp) const;

  AEGP_LayerIDVal nextLayerId = 1;
  AEGP_ItemID nextItemId = 1;
};

// Appends a mask to the layer's masks, which keep the order they are added in.
Mask* AddMask(Layer* layer, Keyed<Outline> outline);

// Layer time from composition time, in seconds.
inline double LayerSeconds(const Layer& layer, double compSeconds) { return compSeconds - layer.startOffset; }

// Parent chains longer than this are treated as loops: the transform ends there and scene
// files refuse them.
inline constexpr int kMaxParentDepth = 64;

// The layer's 2D layer-to-world matrix (row vectors, translation in row 3) at composition time.
A_Matrix4 LayerToWorld(const Project& project, const Layer& layer, double compSeconds);

}  // namespace sim
