// Scene files: JSON that builds the simulated host's project (compositions, layers,
// transforms, masks, shape Contents, images), names the layer the effect sits on, sets the
// effect's controls and says which frame to render. The format is described in README.md.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ImageIO.h"
#include "SimHost.h"

namespace sim {

// All pictures of a scene together (decoded files, the frame's worlds and its output),
// estimated before anything is decoded or allocated, may take at most this much: enough for
// a 4K frame of float pixels, and with the rest of the renderer the whole run stays well
// within a gigabyte. One picture holds at most kMaxPicturePixels.
inline constexpr long long kMaxPictureBytes = 384LL << 20;

// One control value from a scene, applied once the plug-in has declared its parameters.
struct SceneParam {
  int index = 0;
  enum class Kind { Number, Layer, Color } kind = Kind::Number;
  double number = 0.0;
  Keyed<double> keys;     // Number: two keys or more animate the control, in the effect's time
  std::string layerName;  // Layer: empty means none
  PF_Pixel color{};
};

struct SceneRender {
  double timeSeconds = 0.0;
  int depth = 8;  // 8, 16 or 32 (float)
  PF_RationalScale downsampleX{1, 1};
  PF_RationalScale downsampleY{1, 1};
  bool legacy = false;  // legacy render command instead of smart pre-render + smart render
  std::string output;   // default output path, relative to the working folder
};

struct Scene {
  Comp* effectComp = nullptr;
  Layer* effectLayer = nullptr;
  std::vector<SceneParam> params;
  SceneRender render;
};

// Builds the scene into host's project and sets host.effect().layer. Relative image paths are
// taken from the scene file's folder.
bool LoadScene(const std::string& path, SimHost& host, Scene* scene, std::string* error);
bool LoadSceneText(const std::string& text, const std::string& baseDir, SimHost& host, Scene* scene,
                   std::string* error);

// Writes the scene's control values into the declared parameters (host.effect().params) and
// the layer parameters' layer IDs (host.effect().layerParams).
bool ApplySceneParams(SimHost& host, const Scene& scene, std::string* error);

// The pixels of a layer: its footage item's image, or null.
const Image* LayerImage(const Project& project, const Layer& layer);

}  // namespace sim
