#include "Scene.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ImageIO.h"
#include "SceneContents.h"
#include "ShapeBuilder.h"

namespace sim {

using nlohmann::json;

namespace {

void ParseTransform(const json& j, Transform2D* t, const std::string& what) {
  if (j.contains("anchor")) t->anchor = ParseKeyedPair(j["anchor"], what + ".anchor");
  if (j.contains("position")) t->position = ParseKeyedPair(j["position"], what + ".position");
  if (j.contains("scale")) t->scale = ParseKeyedPair(j["scale"], what + ".scale");
  if (j.contains("rotation")) t->rotation = ParseKeyedNumber(j["rotation"], what + ".rotation");
}

std::vector<double> Color(const json& j, const std::string& what) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) SceneFail(what + ": expected [r, g, b] or [r, g, b, a]");
  std::vector<double> c;
  for (const json& v : j) c.push_back(SceneNumber(v, what));
  if (c.size() == 3) c.push_back(1.0);
  return c;
}

// The first layer of the composition with that name, as the host's layer panel finds it.
Layer* LayerNamed(const Comp* comp, const std::string& name) {
  for (const auto& l : comp->layers)
    if (l->name == name) return l.get();
  return nullptr;
}

struct Loader {
  SimHost& host;
  std::string baseDir;
  Scene* scene;
  std::map<std::string, Comp*> comps;

  Project& project() { return host.project(); }

  std::shared_ptr<Image> LoadImage(const json& layer, const std::string& what, int width, int height) {
    if (layer.contains("image")) {
      std::string file = layer["image"].get<std::string>();
      if (!file.empty() && file[0] != '/') file = baseDir + "/" + file;
      auto img = std::make_shared<Image>();
      std::string error;
      if (!ReadPng(file, img.get(), &error)) SceneFail(what + ": " + error);
      return img;
    }
    if (layer.contains("color")) {
      const auto c = Color(layer["color"], what + ".color");
      return std::make_shared<Image>(SolidImage(width, height, c[3], c[0], c[1], c[2]));
    }
    return nullptr;
  }

  void ParseLayer(Comp* comp, const json& j, std::vector<std::pair<Layer*, std::string>>* parents,
                  std::vector<std::pair<Layer*, std::string>>* sources) {
    const std::string name = j.value("name", std::string("Layer"));
    const std::string what = comp->name + "/" + name;
    Layer* layer = project().AddLayer(comp, name);
    const std::string kind = j.value("kind", std::string("solid"));
    const int width = j.value("width", comp->width);
    const int height = j.value("height", comp->height);
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 26))
      SceneFail(what + ": size out of range");
    if (kind == "solid" || kind == "footage") {
      layer->objectType = AEGP_ObjectType_AV;
      auto image = LoadImage(j, what, width, height);
      if (!image) image = std::make_shared<Image>(SolidImage(width, height, 0, 0, 0, 0));
      layer->sourceItemId = project().AddFootage(name, image)->id;
    } else if (kind == "shape" || kind == "text") {
      layer->objectType = kind == "shape" ? AEGP_ObjectType_VECTOR : AEGP_ObjectType_TEXT;
      if (auto image = LoadImage(j, what, width, height)) layer->sourceItemId = project().AddFootage(name, image)->id;
    } else if (kind == "precomp") {
      layer->objectType = AEGP_ObjectType_AV;
      sources->push_back({layer, j.value("source", std::string())});
    } else {
      SceneFail(what + ": unknown kind " + kind);
    }
    if (j.contains("id")) {
      const int id = j["id"].get<int>();
      if (id <= 0 || project().FindLayer(id)) SceneFail(what + ": id must be positive and unique");
      layer->id = id;
      project().nextLayerId = std::max(project().nextLayerId, id + 1);
    }
    layer->startOffset = j.value("startOffset", 0.0);
    if (j.value("motionBlur", false)) layer->flags |= AEGP_LayerFlag_MOTION_BLUR;
    if (j.value("collapse", false)) layer->flags |= AEGP_LayerFlag_COLLAPSE;
    if (j.value("adjustment", false)) layer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
    if (j.contains("transform")) ParseTransform(j["transform"], &layer->transform, what + ".transform");
    if (j.contains("parent")) parents->push_back({layer, j["parent"].get<std::string>()});
    if (j.contains("masks")) {
      for (const json& m : j["masks"]) AddMask(layer, ParseOutlineKeyed(m, what + ".masks"));
    }
    if (j.contains("contents")) {
      if (layer->objectType != AEGP_ObjectType_VECTOR) SceneFail(what + ": only shape layers have contents");
      AddContentsItems(MakeShapeContents(layer), j["contents"], what + ".contents");
    } else if (layer->objectType == AEGP_ObjectType_VECTOR) {
      MakeShapeContents(layer);
    }
  }

  void ParseComp(const json& j) {
    const std::string name = j.value("name", std::string("Comp"));
    if (comps.count(name)) SceneFail("composition names must be unique: " + name);
    const int width = j.value("width", 0), height = j.value("height", 0);
    const double fps = j.value("fps", 24.0);
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000) SceneFail(name + ": composition size out of range");
    if (!(fps > 0.0 && fps <= 1000.0)) SceneFail(name + ": fps out of range");
    Comp* comp = project().AddComp(name, width, height, fps);
    comps[name] = comp;
    if (j.contains("motionBlur")) {
      const json& mb = j["motionBlur"];
      if (mb.value("enabled", true)) comp->flags |= AEGP_CompFlag_ENABLE_MOTION_BLUR;
      // Degrees as a share of a full turn, in 1/3600ths, so tenths of a degree stay exact.
      comp->shutterAngle = A_Ratio{static_cast<A_long>(std::lround(mb.value("shutterAngle", 180.0) * 10.0)), 3600};
      comp->shutterPhase = A_Ratio{static_cast<A_long>(std::lround(mb.value("shutterPhase", -90.0) * 10.0)), 3600};
      comp->suggestedSamples = mb.value("samples", 16);
    }
  }

  void Load(const json& root) {
    if (!root.is_object() || !root.contains("comps") || !root["comps"].is_array()) SceneFail("a scene needs \"comps\"");
    for (const json& c : root["comps"]) ParseComp(c);
    std::vector<std::pair<Layer*, std::string>> parents, sources;
    for (const json& c : root["comps"]) {
      Comp* comp = comps[c.value("name", std::string("Comp"))];
      for (const json& l : c.value("layers", json::array())) ParseLayer(comp, l, &parents, &sources);
    }
    for (auto& [layer, name] : sources) {
      auto it = comps.find(name);
      if (it == comps.end()) SceneFail(layer->name + ": unknown source composition " + name);
      layer->sourceItemId = it->second->itemId;
    }
    for (auto& [layer, name] : parents) {
      Layer* parent = LayerNamed(layer->comp, name);
      if (!parent || parent == layer) SceneFail(layer->name + ": unknown parent " + name);
      layer->parentId = parent->id;
    }
    for (auto& [layer, name] : parents) {
      // A parent chain must end: a loop would make the layer's transform undefined.
      const Layer* p = layer;
      for (int depth = 0; p && p->parentId; ++depth) {
        if (depth > kMaxParentDepth) SceneFail(layer->name + ": parent chain loops");
        p = project().FindLayer(p->parentId);
      }
    }

    if (!root.contains("effect")) SceneFail("a scene needs \"effect\"");
    const json& e = root["effect"];
    auto compIt = comps.find(e.value("comp", root["comps"][0].value("name", std::string("Comp"))));
    if (compIt == comps.end()) SceneFail("effect: unknown composition");
    scene->effectComp = compIt->second;
    scene->effectLayer = LayerNamed(scene->effectComp, e.value("layer", std::string()));
    if (!scene->effectLayer) SceneFail("effect: unknown layer");
    host.effect().layer = scene->effectLayer;
    if (e.contains("params")) ParseParams(e["params"]);

    if (root.contains("render")) {
      const json& r = root["render"];
      SceneRender& out = scene->render;
      out.timeSeconds = r.value("time", 0.0);
      out.depth = r.value("depth", 8);
      if (out.depth != 8 && out.depth != 16 && out.depth != 32) SceneFail("render.depth must be 8, 16 or 32");
      if (r.contains("downsample")) {
        const json& d = r["downsample"];
        if (!d.is_array() || d.size() != 2) SceneFail("render.downsample is [x, y], e.g. [2, 2] for half size");
        const int dx = d[0].get<int>(), dy = d[1].get<int>();
        if (dx < 1 || dy < 1 || dx > 64 || dy > 64) SceneFail("render.downsample out of range");
        out.downsampleX = PF_RationalScale{1, static_cast<A_u_long>(dx)};
        out.downsampleY = PF_RationalScale{1, static_cast<A_u_long>(dy)};
      }
      out.legacy = r.value("legacy", false);
      out.output = r.value("output", std::string());
    }
  }

  void AddNumber(int index, double v) {
    SceneParam p;
    p.index = index;
    p.number = v;
    scene->params.push_back(p);
  }
  // A number control that may be animated: {"keys": [[time, value], ...]} in the effect's time.
  void AddKeyedNumber(int index, const json& v, const std::string& what) {
    SceneParam p;
    p.index = index;
    p.keys = ParseKeyedNumber(v, what);
    p.number = p.keys.At(0.0);
    if (p.keys.keys.size() < 2) p.keys = Keyed<double>{};
    scene->params.push_back(p);
  }
  void AddLayer(int index, const json& v) {
    SceneParam p;
    p.index = index;
    p.kind = SceneParam::Kind::Layer;
    if (!v.is_null()) p.layerName = v.get<std::string>();
    scene->params.push_back(p);
  }
  static double Choice(const json& v, const std::vector<std::string>& names, const std::string& what) {
    if (v.is_number()) return v.get<double>();
    for (size_t i = 0; i < names.size(); ++i)
      if (v == names[i]) return static_cast<double>(i + 1);
    SceneFail(what + ": unknown choice");
  }

  void ParseParams(const json& p) {
    if (p.contains("paths")) {
      const json& groups = p["paths"];
      if (!groups.is_array() || groups.size() > 5) SceneFail("params.paths holds at most five groups");
      for (size_t g = 0; g < groups.size(); ++g) {
        const json& grp = groups[g];
        const int slot = static_cast<int>(g);
        if (grp.contains("layer")) AddLayer(3 + 5 * slot, grp["layer"]);
        if (grp.contains("pathA")) AddNumber(4 + 5 * slot, SceneNumber(grp["pathA"], "pathA"));
        if (grp.contains("pathB")) AddNumber(5 + 5 * slot, SceneNumber(grp["pathB"], "pathB"));
      }
    }
    if (p.contains("useAllPaths")) AddNumber(27, p["useAllPaths"].get<bool>() ? 1 : 0);
    if (p.contains("includeSelf")) AddNumber(28, p["includeSelf"].get<bool>() ? 1 : 0);
    if (p.contains("instances")) {
      const json& inst = p["instances"];
      if (!inst.is_array() || inst.size() > 5) SceneFail("params.instances holds at most five layers");
      for (size_t k = 0; k < inst.size(); ++k) AddLayer(31 + static_cast<int>(k), inst[k]);
    }
    if (p.contains("instanceScale")) AddKeyedNumber(36, p["instanceScale"], "instanceScale");
    if (p.contains("instanceOrder")) AddNumber(37, Choice(p["instanceOrder"], {"cycle", "random"}, "instanceOrder"));
    if (p.contains("randomSeed")) AddKeyedNumber(38, p["randomSeed"], "randomSeed");
    if (p.contains("rotationMode"))
      AddNumber(39, Choice(p["rotationMode"], {"fixed", "random", "pathA", "bisector"}, "rotationMode"));
    if (p.contains("rotation")) AddKeyedNumber(40, p["rotation"], "rotation");
    if (p.contains("compositeOnOriginal")) AddNumber(43, p["compositeOnOriginal"].get<bool>() ? 1 : 0);
    if (p.contains("growBounds")) AddKeyedNumber(44, p["growBounds"], "growBounds");
    if (p.contains("dotSize")) AddKeyedNumber(45, p["dotSize"], "dotSize");
    if (p.contains("dotColor")) {
      const json& c = p["dotColor"];
      if (!c.is_array() || c.size() != 3) SceneFail("dotColor is [r, g, b] in 0..255");
      SceneParam sp;
      sp.index = 46;
      sp.kind = SceneParam::Kind::Color;
      auto byte = [](const json& v) { return static_cast<A_u_char>(std::clamp(v.get<int>(), 0, 255)); };
      sp.color = PF_Pixel{255, byte(c[0]), byte(c[1]), byte(c[2])};
      scene->params.push_back(sp);
    }
  }
};

}  // namespace

bool LoadSceneText(const std::string& text, const std::string& baseDir, SimHost& host, Scene* scene,
                   std::string* error) {
  try {
    const json root = json::parse(text);
    std::lock_guard<std::recursive_mutex> lock(host.modelMutex());
    Loader loader{host, baseDir, scene, {}};
    loader.Load(root);
    return true;
  } catch (const json::exception& e) {
    *error = e.what();
  } catch (const std::runtime_error& e) {
    *error = e.what();
  }
  return false;
}

bool LoadScene(const std::string& path, SimHost& host, Scene* scene, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const size_t slash = path.find_last_of('/');
  const std::string baseDir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  return LoadSceneText(text.str(), baseDir, host, scene, error);
}

bool ApplySceneParams(SimHost& host, const Scene& scene, std::string* error) {
  EffectInstance& effect = host.effect();
  // A layer parameter that defaults to the effect's own layer starts out naming it.
  for (size_t i = 1; i < effect.params.size(); ++i) {
    const PF_ParamDef& def = effect.params[i];
    if (def.param_type == PF_Param_LAYER && def.u.ld.dephault == PF_LayerDefault_MYSELF && scene.effectLayer)
      effect.layerParams.emplace(static_cast<int>(i), scene.effectLayer->id);
  }
  for (const SceneParam& p : scene.params) {
    if (p.index <= 0 || p.index >= static_cast<int>(effect.params.size())) {
      *error = "parameter " + std::to_string(p.index) + " was not declared";
      return false;
    }
    PF_ParamDef& def = effect.params[p.index];
    switch (p.kind) {
      case SceneParam::Kind::Layer: {
        AEGP_LayerIDVal id = 0;
        if (!p.layerName.empty()) {
          const Layer* layer = LayerNamed(scene.effectComp, p.layerName);
          if (!layer) {
            *error = "unknown layer " + p.layerName;
            return false;
          }
          id = layer->id;
        }
        effect.layerParams[p.index] = id;
        break;
      }
      case SceneParam::Kind::Color:
        def.u.cd.value = p.color;
        break;
      case SceneParam::Kind::Number:
        if (!SetParamNumber(&def, p.number)) {
          *error = "parameter " + std::to_string(p.index) + " takes no number";
          return false;
        }
        if (!p.keys.keys.empty()) effect.animatedParams[p.index] = p.keys;
        break;
    }
  }
  return true;
}

const Image* LayerImage(const Project& project, const Layer& layer) {
  const Item* item = layer.sourceItemId ? project.FindItem(layer.sourceItemId) : nullptr;
  return item && item->image ? item->image.get() : nullptr;
}

}  // namespace sim
