/*
 * Builds a simulated host project from a JSON scene, and later writes the scene's control values
 * into the effect's declared parameters. LoadScene reads the file and passes its text and folder
 * to LoadSceneText, which parses it and runs a Loader while holding the host's model lock. The
 * Loader reads every composition before any layer. It keeps name references, which are precomp
 * sources and parents, until all compositions and layers exist. It then picks the effect layer and
 * render settings, estimates picture memory, and decodes PNGs last. ApplySceneParams runs
 * separately, once the plug-in has declared its parameters.
 */
#include "Scene.h"

#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "ImageIO.h"
#include "SceneContents.h"
#include "ShapeBuilder.h"

namespace sim {

namespace {

// Only the four transform keys are accepted; any key left out keeps the value a default
// Transform2D holds.
Transform2D ReadTransform(const SceneValue& v) {
  ExpectObject(v, {"anchor", "position", "scale", "rotation"});
  Transform2D t;
  if (const SceneValue a = v.Member("anchor")) t.anchor = ReadKeyedPair(a);
  if (const SceneValue p = v.Member("position")) t.position = ReadKeyedPair(p);
  if (const SceneValue s = v.Member("scale")) t.scale = ReadKeyedPair(s);
  if (const SceneValue r = v.Member("rotation")) t.rotation = ReadKeyedNumber(r);
  return t;
}

// [r, g, b] or [r, g, b, a], each in 0..1.
std::array<double, 4> ReadColor(const SceneValue& v) {
  const size_t n = ExpectList(v, 3, 4);
  // Alpha starts at 1 and a fourth element overwrites it, so [1, 0.5, 0] gives {1, 0.5, 0, 1}.
  std::array<double, 4> rgba{0.0, 0.0, 0.0, 1.0};
  for (size_t c = 0; c < n; ++c) rgba[c] = ReadNumberIn(v.Element(c), 0.0, 1.0);
  return rgba;
}

// The first layer of the composition with that name, as the host's layer panel finds it.
Layer* LayerNamed(const Comp* comp, const std::string& name) {
  // A linear scan in layer order, so with duplicate names the earliest layer wins; null when none
  // matches.
  for (const auto& l : comp->layers)
    if (l->name == name) return l.get();
  return nullptr;
}

std::string PixelsText(long long width, long long height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Pixels of one picture: refused beyond the limit before anything is allocated.
void CheckPictureSize(const SceneValue& at, long long width, long long height) {
  // Both sides are long long, so 30000 x 30000 = 900,000,000 is computed without int overflow.
  if (width * height > kMaxPicturePixels)
    SceneFail(at, "a picture of " + PixelsText(width, height) + " pixels is more than the " +
                      std::to_string(kMaxPicturePixels) + " one picture may hold");
}

// Bytes per pixel for four channels: depth 32 is float (4 x 4 = 16), depth 16 uses two bytes per
// channel (8), and any other depth counts as 8-bit (4).
long long BytesOfDepth(int depth) { return depth == 32 ? 16 : depth == 16 ? 8 : 4; }

// Layer durations and times stay within what A_Time holds at the highest frame rate.
constexpr double kMaxSeconds = 10000.0;
// Together they bound frame counts: 10000 s at 1000 fps is 10,000,000 frames.
constexpr double kMaxFps = 1000.0;

// The keys a layer of that kind may hold.
std::vector<const char*> LayerKeys(const std::string& kind) {
  // Every kind accepts these shared keys. A precomp adds only "source", the other kinds add
  // "color" and "image", and only shape layers add "contents", so a text layer with "source" is
  // refused by ExpectObject.
  std::vector<const char*> keys = {"name",      "kind",       "id",        "width",    "height",     "startOffset",
                                   "transform", "parent",     "motionBlur", "collapse", "adjustment", "masks"};
  if (kind == "precomp") {
    keys.push_back("source");
  } else {
    keys.push_back("color");
    keys.push_back("image");
    if (kind == "shape") keys.push_back("contents");
  }
  return keys;
}

// A reference by name that is resolved once every composition and layer exists.
struct NameRef {
  // The layer holding the reference; it receives the resolved source item ID or parent ID.
  Layer* layer;
  std::string name;
  std::string where;  // the path of the value that names it
};

// A PNG whose pixels are decoded only once the scene's pictures are known to fit.
struct PendingPng {
  // The Image handed out by LayerPicture, sized from the PNG header only; ReadPng fills its pixels
  // at the end of Load.
  std::shared_ptr<Image> image;
  std::string file;
  std::string where;
};

// The state of one load: compositions by name, the name references and PNGs that wait until
// everything they depend on has been read, and the running estimate of decoded PNG bytes.
struct Loader {
  SimHost& host;
  std::string baseDir;
  Scene* scene;
  std::map<std::string, Comp*> comps;
  std::vector<NameRef> parents, sources;
  std::vector<PendingPng> pngs;
  std::vector<std::pair<int, std::string>> instanceNames;  // slot, layer name
  // Sum of decoded PNG sizes, width x height x 8 for deep files and x 4 otherwise; a 1000 x 500
  // 8-bit PNG adds 2,000,000.
  long long pngBytes = 0;

  Project& project() { return host.project(); }

  // An "image" wins over a "color": the PNG gives the picture its own size, while a color fills
  // width x height. With neither, returns null and the caller decides.
  std::shared_ptr<Image> LayerPicture(const SceneValue& layer, int width, int height) {
    if (const SceneValue imageValue = layer.Member("image")) {
      std::string file = ReadString(imageValue);
      // Relative paths are taken from the scene's folder; paths starting with '/' are kept as they
      // are.
      if (!file.empty() && file[0] != '/') file = baseDir + "/" + file;
      PngHeader header;
      std::string error;
      // Only the header is read now, so the memory estimate can be made before any pixels are
      // decoded.
      if (!ReadPngHeader(file, &header, &error)) SceneFail(imageValue, error);
      auto image = std::make_shared<Image>();
      image->width = header.width;
      image->height = header.height;
      pngBytes += static_cast<long long>(header.width) * header.height * (header.deep ? 8 : 4);
      pngs.push_back({image, file, imageValue.Path()});
      return image;
    }
    if (const SceneValue colorValue = layer.Member("color")) {
      const auto c = ReadColor(colorValue);
      CheckPictureSize(layer, width, height);
      // SolidImage takes alpha before red, green and blue.
      return std::make_shared<Image>(SolidImage(width, height, c[3], c[0], c[1], c[2]));
    }
    return nullptr;
  }

  void ReadLayer(Comp* comp, const SceneValue& v) {
    // Checked as an object before "kind" is read, since the allowed keys depend on the kind.
    ExpectObject(v);
    const SceneValue kindValue = v.Member("kind");
    // A layer without a kind is a solid.
    const std::string kind = kindValue ? ReadString(kindValue) : "solid";
    if (kind != "solid" && kind != "footage" && kind != "shape" && kind != "text" && kind != "precomp")
      SceneFail(kindValue, "unknown kind \"" + kind + "\" (known: solid, footage, shape, text, precomp)");
    ExpectObject(v, LayerKeys(kind));
    const SceneValue nameValue = v.Member("name");
    // The layer exists in the composition from here on, named "Layer" when no name is given.
    Layer* layer = project().AddLayer(comp, nameValue ? ReadString(nameValue) : "Layer");
    const SceneValue w = v.Member("width"), h = v.Member("height");
    // Width and height default to the composition's, so a solid without a size fills the comp.
    const int width = w ? static_cast<int>(ReadInteger(w, 1, 30000)) : comp->width;
    const int height = h ? static_cast<int>(ReadInteger(h, 1, 30000)) : comp->height;
    if (kind == "solid" || kind == "footage") {
      layer->objectType = AEGP_ObjectType_AV;
      auto image = LayerPicture(v, width, height);
      // A solid or footage layer always gets a footage item; with neither image nor color it is a
      // transparent picture of the layer's size.
      if (!image) {
        CheckPictureSize(v, width, height);
        image = std::make_shared<Image>(SolidImage(width, height, 0, 0, 0, 0));
      }
      layer->sourceItemId = project().AddFootage(layer->name, image)->id;
    } else if (kind == "shape" || kind == "text") {
      layer->objectType = kind == "shape" ? AEGP_ObjectType_VECTOR : AEGP_ObjectType_TEXT;
      // Shape and text layers get a footage item only when given an image or a color.
      if (auto image = LayerPicture(v, width, height)) layer->sourceItemId = project().AddFootage(layer->name, image)->id;
    } else {
      layer->objectType = AEGP_ObjectType_AV;
      const SceneValue source = RequireMember(v, "source");
      // The source composition may not have been read yet, so its name is kept and resolved in
      // ResolveNames.
      sources.push_back({layer, ReadString(source), source.Path()});
    }
    if (const SceneValue idValue = v.Member("id")) {
      // The next free ID is one more than the largest: the largest ID must leave room for it.
      const auto id = static_cast<AEGP_LayerIDVal>(ReadInteger(idValue, 1, 2147483646));
      const Layer* holder = project().FindLayer(id);
      // A match with this same layer is not a clash.
      if (holder && holder != layer) SceneFail(idValue, "layer ID " + std::to_string(id) + " is taken");
      layer->id = id;
      // Keeps later automatic IDs above every explicit one: an ID of 7 with nextLayerId 3 raises
      // it to 8. The top ID 2147483646 gives 2147483647, which still fits.
      project().nextLayerId = std::max(project().nextLayerId, id + 1);
    }
    if (const SceneValue o = v.Member("startOffset")) layer->startOffset = ReadNumberIn(o, -kMaxSeconds, kMaxSeconds);
    // Each switch that is present and true sets its flag; a false or absent switch leaves the
    // flags unchanged.
    const std::pair<const char*, AEGP_LayerFlags> switches[] = {{"motionBlur", AEGP_LayerFlag_MOTION_BLUR},
                                                                 {"collapse", AEGP_LayerFlag_COLLAPSE},
                                                                 {"adjustment", AEGP_LayerFlag_ADJUSTMENT_LAYER}};
    for (const auto& [key, flag] : switches)
      if (const SceneValue s = v.Member(key); s && ReadBool(s)) layer->flags |= flag;
    if (const SceneValue t = v.Member("transform")) layer->transform = ReadTransform(t);
    // Parents are named within the layer's own composition and resolved after every layer exists,
    // so a parent may come later in the list.
    if (const SceneValue p = v.Member("parent")) parents.push_back({layer, ReadString(p), p.Path()});
    if (const SceneValue masks = v.Member("masks")) {
      const size_t n = ExpectList(masks);
      for (size_t i = 0; i < n; ++i) {
        const SceneValue m = masks.Element(i);
        ExpectObject(m, {"closed", "vertices", "keys"});
        // Each mask is an outline object, read like a path item from closed, vertices or keys.
        AddMask(layer, ReadOutline(m));
      }
    }
    if (layer->objectType == AEGP_ObjectType_VECTOR) {
      // Every shape layer gets a Contents group, which stays empty when the scene has no
      // "contents".
      StreamNode* contents = MakeShapeContents(layer);
      if (const SceneValue c = v.Member("contents")) AddContentsItems(contents, c);
    }
  }

  void ReadComp(const SceneValue& v) {
    ExpectObject(v, {"name", "width", "height", "fps", "motionBlur", "layers"});
    const SceneValue nameValue = v.Member("name");
    const std::string name = nameValue ? ReadString(nameValue) : "Comp";
    // Two compositions without a name both become "Comp" and clash. The error points at the name
    // when one is given, otherwise at the composition.
    if (comps.count(name)) SceneFail(nameValue ? nameValue : v, "composition names must be unique: " + name);
    const int width = static_cast<int>(ReadInteger(RequireMember(v, "width"), 1, 30000));
    const int height = static_cast<int>(ReadInteger(RequireMember(v, "height"), 1, 30000));
    const SceneValue fpsValue = v.Member("fps");
    // The frame rate defaults to 24 and stays within 0.01 to kMaxFps.
    const double fps = fpsValue ? ReadNumberIn(fpsValue, 0.01, kMaxFps) : 24.0;
    // Registered by name before any layer is read, so precomp sources and the effect can find it.
    Comp* comp = project().AddComp(name, width, height, fps);
    comps[name] = comp;
    if (const SceneValue mb = v.Member("motionBlur")) {
      ExpectObject(mb, {"enabled", "shutterAngle", "shutterPhase", "samples"});
      const SceneValue enabled = mb.Member("enabled");
      // A motionBlur object turns motion blur on unless "enabled" is false.
      if (!enabled || ReadBool(enabled)) comp->flags |= AEGP_CompFlag_ENABLE_MOTION_BLUR;
      const SceneValue angle = mb.Member("shutterAngle"), phase = mb.Member("shutterPhase");
      const SceneValue samples = mb.Member("samples");
      // Degrees as a share of a full turn, in 1/3600ths, so tenths of a degree stay exact.
      comp->shutterAngle = A_Ratio{static_cast<A_long>(std::lround((angle ? ReadNumberIn(angle, 0, 720) : 180.0) * 10.0)), 3600};
      // The phase uses the same scale: the default -90 becomes -900/3600, and the default angle of
      // 180 becomes 1800/3600, half a turn.
      comp->shutterPhase = A_Ratio{static_cast<A_long>(std::lround((phase ? ReadNumberIn(phase, -360, 360) : -90.0) * 10.0)), 3600};
      // Samples default to 16 and range from 1 to 256.
      comp->suggestedSamples = samples ? static_cast<A_long>(ReadInteger(samples, 1, 256)) : 16;
    }
  }

  // Each precomposition layer's source, followed from composition to composition, must never
  // lead back: the composition would contain itself.
  void CheckPrecompCycles() {
    // Source references grouped by the composition that holds their layer. A composition without
    // precomp layers gets an empty list when it is first looked up.
    std::map<const Comp*, std::vector<const NameRef*>> uses;
    for (const NameRef& s : sources) uses[s.layer->comp].push_back(&s);
    std::map<const Comp*, int> state;  // 1 on the current chain, 2 done
    for (const auto& c : project().comps) {
      // Compositions already finished from an earlier start are skipped, so each one is walked
      // once.
      if (state[c.get()]) continue;
      // Depth-first along sources with an explicit chain, so long chains need no stack.
      std::vector<std::pair<const Comp*, size_t>> chain{{c.get(), 0}};
      state[c.get()] = 1;
      while (!chain.empty()) {
        // next indexes the composition's next source reference. It is advanced before any
        // push_back, which may move the chain's elements, and the binding is renewed on each turn.
        auto& [comp, next] = chain.back();
        const auto& list = uses[comp];
        if (next == list.size()) {
          state[comp] = 2;
          chain.pop_back();
          continue;
        }
        const NameRef* ref = list[next++];
        // The lookup cannot fail here, because ResolveNames has already checked every source name.
        const Comp* target = comps.at(ref->name);
        // A target still on the chain means the walk has come back to it. If Main's layer uses
        // Inner and Inner's uses Main, the chain is [Main, Inner] and the message reads "Main >
        // Inner > Main"; a comp using itself gives "Main > Main".
        if (state[target] == 1) {
          std::string cycle;
          bool on = false;
          for (const auto& link : chain) {
            on = on || link.first == target;
            if (on) cycle += link.first->name + " > ";
          }
          throw std::runtime_error(ref->where + ": precompositions form a cycle: " + cycle + target->name);
        }
        // A finished target (state 2) is already known to lead to no cycle and is not walked
        // again.
        if (!state[target]) {
          state[target] = 1;
          chain.push_back({target, 0});
        }
      }
    }
  }

  void ResolveNames() {
    // Sources are resolved first because the cycle check below looks compositions up by these
    // names.
    for (NameRef& s : sources) {
      auto it = comps.find(s.name);
      if (it == comps.end()) throw std::runtime_error(s.where + ": unknown composition \"" + s.name + "\"");
      s.layer->sourceItemId = it->second->itemId;
    }
    CheckPrecompCycles();
    for (const NameRef& p : parents) {
      // Looked up in the child's own composition; a layer whose name finds itself counts as an
      // unknown parent, not its own parent.
      Layer* parent = LayerNamed(p.layer->comp, p.name);
      if (!parent || parent == p.layer)
        throw std::runtime_error(p.where + ": unknown parent \"" + p.name + "\"");
      // Every layer, and so every explicit ID, exists by now, so the parent's ID is final.
      p.layer->parentId = parent->id;
    }
    for (const NameRef& p : parents) {
      // A parent chain must end: a loop would make the layer's transform undefined.
      const Layer* l = p.layer;
      // Walks up from each parented layer. The walk ends at a layer with no parent or at an ID
      // FindLayer does not know, and more than kMaxParentDepth steps counts as a loop.
      for (int depth = 0; l && l->parentId; ++depth) {
        if (depth > kMaxParentDepth) throw std::runtime_error(p.where + ": the parent chain loops");
        l = project().FindLayer(l->parentId);
      }
    }
  }

  void Load(const SceneValue& root) {
    // Only "comps" and "effect" are required; "render" is optional.
    ExpectObject(root, {"comps", "effect", "render"});
    const SceneValue compList = RequireMember(root, "comps");
    // At least one composition is required, because the effect defaults to the first.
    const size_t n = ExpectList(compList, 1);
    for (size_t i = 0; i < n; ++i) ReadComp(compList.Element(i));
    for (size_t i = 0; i < n; ++i) {
      const SceneValue c = compList.Element(i);
      // The project's i-th composition is taken as the one the i-th entry built, since ReadComp
      // added them in list order.
      Comp* comp = project().comps[i].get();
      if (const SceneValue layers = c.Member("layers")) {
        const size_t m = ExpectList(layers);
        for (size_t k = 0; k < m; ++k) ReadLayer(comp, layers.Element(k));
      }
    }
    // Runs once every layer of every composition exists.
    ResolveNames();
    ReadEffect(RequireMember(root, "effect"), project().comps.front()->name);
    if (const SceneValue r = root.Member("render")) ReadRender(r);
    // Needs the effect layer, the render depth and downsampling, and the instance names, so it
    // follows ReadEffect and ReadRender and comes before any PNG is decoded.
    CheckPictureMemory(root);
    // Decoding comes last, so no pixels are allocated for a scene that fails an earlier check.
    for (const PendingPng& p : pngs) {
      std::string error;
      if (!ReadPng(p.file, p.image.get(), &error)) throw std::runtime_error(p.where + ": " + error);
    }
  }

  // Downsampled size of a picture (rounding up), as the frame's worlds will hold it.
  long long WorldBytes(long long width, long long height) const {
    // The denominators are the downsample factors, since the numerators are 1. For example, 1921 x
    // 1080 at [2, 2] and depth 32 gives 961 x 540 = 518,940 pixels x (16 + 16) = 16,606,080 bytes.
    const int fx = static_cast<int>(scene->render.downsampleX.den), fy = static_cast<int>(scene->render.downsampleY.den);
    const long long pixels = ((width + fx - 1) / fx) * ((height + fy - 1) / fy);
    // A downsampled picture passes through one reduced copy of float pixels on its way.
    return pixels * (BytesOfDepth(scene->render.depth) + (fx > 1 || fy > 1 ? 16 : 0));
  }

  // Every picture the frame will hold, estimated before any PNG is decoded or world made:
  // the decoded files, the input and output worlds (the output's pixels are written to the
  // file from where they lie), and the instances.
  void CheckPictureMemory(const SceneValue& root) {
    // The effect layer's own picture sets the world size; a layer without one, such as a shape
    // layer with no image, takes the composition's size.
    const Image* input = LayerImage(project(), *scene->effectLayer);
    const long long width = input ? input->width : scene->effectComp->width;
    const long long height = input ? input->height : scene->effectComp->height;
    // The error points at the effect's "layer" value.
    CheckPictureSize(root.Member("effect").Member("layer"), width, height);
    // Two worlds, input and output, both at the downsampled size.
    long long bytes = pngBytes + 2 * WorldBytes(width, height);
    // Each instance layer found by name in the effect's composition adds one world of its picture
    // size. A name that is not found, or a layer without a picture, adds nothing.
    for (const auto& [slot, name] : instanceNames) {
      const Layer* layer = LayerNamed(scene->effectComp, name);
      if (const Image* image = layer ? LayerImage(project(), *layer) : nullptr)
        bytes += WorldBytes(image->width, image->height);
    }
    // Reported in whole MiB, rounded down by the shift, so 400,000,000 bytes shows as 381.
    if (bytes > kMaxPictureBytes)
      SceneFail(root, "its pictures would take about " + std::to_string(bytes >> 20) + " MiB, more than the " +
                          std::to_string(kMaxPictureBytes >> 20) + " MiB a scene may use");
  }

  void ReadEffect(const SceneValue& e, const std::string& firstComp) {
    ExpectObject(e, {"comp", "layer", "params"});
    const SceneValue compValue = e.Member("comp");
    // Without "comp", the effect sits in the first composition.
    const std::string compName = compValue ? ReadString(compValue) : firstComp;
    auto compIt = comps.find(compName);
    if (compIt == comps.end()) SceneFail(compValue, "unknown composition \"" + compName + "\"");
    scene->effectComp = compIt->second;
    const SceneValue layerValue = RequireMember(e, "layer");
    const std::string layerName = ReadString(layerValue);
    // The layer is searched only in that composition; with duplicate names the first one wins.
    scene->effectLayer = LayerNamed(scene->effectComp, layerName);
    if (!scene->effectLayer) SceneFail(layerValue, "no layer \"" + layerName + "\" in " + compName);
    // The host's effect instance is pointed at the layer before its controls are read.
    host.effect().layer = scene->effectLayer;
    if (const SceneValue p = e.Member("params")) ReadParams(p);
  }

  void ReadRender(const SceneValue& r) {
    ExpectObject(r, {"time", "depth", "downsample", "legacy", "output"});
    SceneRender& out = scene->render;
    if (const SceneValue t = r.Member("time")) out.timeSeconds = ReadNumberIn(t, -kMaxSeconds, kMaxSeconds);
    if (const SceneValue d = r.Member("depth")) {
      // Read within 8..32 first and then narrowed to the three depths, so 24 passes the range but
      // is refused here.
      out.depth = static_cast<int>(ReadInteger(d, 8, 32));
      if (out.depth != 8 && out.depth != 16 && out.depth != 32)
        SceneFail(d, "expected 8, 16 or 32, got " + std::to_string(out.depth));
    }
    if (const SceneValue d = r.Member("downsample")) {
      ExpectList(d, 2, 2);
      // Each factor is a 1/n scale, so [2, 4] renders at half width and quarter height.
      out.downsampleX = PF_RationalScale{1, static_cast<A_u_long>(ReadInteger(d.Element(0), 1, 64))};
      out.downsampleY = PF_RationalScale{1, static_cast<A_u_long>(ReadInteger(d.Element(1), 1, 64))};
    }
    if (const SceneValue l = r.Member("legacy")) out.legacy = ReadBool(l);
    if (const SceneValue o = r.Member("output")) out.output = ReadString(o);
  }

  void AddNumber(int index, double v) {
    SceneParam p;
    p.index = index;
    p.number = v;
    scene->params.push_back(p);
  }

  // A number control, constant or animated as {"keys": [[time, value], ...]} in the effect's
  // time; readOne reads each value with the control's own checks.
  template <class ReadOne>
  void AddKeyedNumber(int index, const SceneValue& v, ReadOne readOne) {
    SceneParam p;
    p.index = index;
    p.keys = ReadKeyed<double>(v, readOne);
    // The constant, or the animated value at time 0, is also stored as the plain number.
    p.number = p.keys.At(0.0);
    // A single key is no animation: the keys are dropped and only the number stays, which
    // ApplySceneParams then writes as a constant.
    if (p.keys.keys.size() < 2) p.keys = Keyed<double>{};
    scene->params.push_back(p);
  }

  // A layer name or null (no layer).
  void AddLayer(int index, const SceneValue& v) {
    SceneParam p;
    p.index = index;
    p.kind = SceneParam::Kind::Layer;
    // JSON null leaves layerName empty, which means no layer.
    if (!v.json->is_null()) p.layerName = ReadString(v);
    scene->params.push_back(p);
  }

  void ReadParams(const SceneValue& p) {
    ExpectObject(p, {"paths", "useAllPaths", "includeSelf", "instances", "instanceScale", "instanceOrder",
                     "randomSeed", "rotationMode", "rotation", "compositeOnOriginal", "growBounds", "dotSize",
                     "dotColor"});
    // Up to five path groups, where group g fills parameters 3 + 5g, 4 + 5g and 5 + 5g, so group 2
    // sets 13, 14 and 15. Keys left out add no parameter, so the plug-in's default stays.
    if (const SceneValue groups = p.Member("paths")) {
      const size_t n = ExpectList(groups, 0, 5);
      for (size_t g = 0; g < n; ++g) {
        const SceneValue grp = groups.Element(g);
        ExpectObject(grp, {"layer", "pathA", "pathB"});
        const int slot = static_cast<int>(g);
        if (const SceneValue l = grp.Member("layer")) AddLayer(3 + 5 * slot, l);
        // Popup values: 1 is "None", k + 1 picks path k of ten.
        if (const SceneValue a = grp.Member("pathA")) AddNumber(4 + 5 * slot, static_cast<double>(ReadInteger(a, 1, 11)));
        if (const SceneValue b = grp.Member("pathB")) AddNumber(5 + 5 * slot, static_cast<double>(ReadInteger(b, 1, 11)));
      }
    }
    // Checkboxes are written as 1 or 0.
    if (const SceneValue v = p.Member("useAllPaths")) AddNumber(27, ReadBool(v) ? 1 : 0);
    if (const SceneValue v = p.Member("includeSelf")) AddNumber(28, ReadBool(v) ? 1 : 0);
    if (const SceneValue inst = p.Member("instances")) {
      // Up to five instance layers go into parameters 31 to 35 in list order; null leaves a slot
      // empty.
      const size_t n = ExpectList(inst, 0, 5);
      for (size_t k = 0; k < n; ++k) {
        const SceneValue l = inst.Element(k);
        AddLayer(31 + static_cast<int>(k), l);
        // The name just read is remembered with its slot, so CheckPictureMemory can count that
        // layer's picture.
        if (!l.json->is_null()) instanceNames.push_back({static_cast<int>(k), scene->params.back().layerName});
      }
    }
    if (const SceneValue v = p.Member("instanceScale")) AddKeyedNumber(36, v, ReadNumber);
    if (const SceneValue v = p.Member("instanceOrder")) AddNumber(37, ReadChoice(v, {"cycle", "random"}));
    if (const SceneValue v = p.Member("randomSeed"))
      AddKeyedNumber(38, v, [](const SceneValue& x) { return static_cast<double>(ReadInteger(x, 0, 10000)); });
    if (const SceneValue v = p.Member("rotationMode"))
      AddNumber(39, ReadChoice(v, {"fixed", "random", "pathA", "bisector"}));
    // An angle control holds 16.16 fixed-point degrees.
    if (const SceneValue v = p.Member("rotation"))
      AddKeyedNumber(40, v, [](const SceneValue& x) { return ReadNumberIn(x, -32767, 32767); });
    if (const SceneValue v = p.Member("compositeOnOriginal")) AddNumber(43, ReadBool(v) ? 1 : 0);
    if (const SceneValue v = p.Member("growBounds")) AddKeyedNumber(44, v, ReadNumber);
    if (const SceneValue v = p.Member("dotSize")) AddKeyedNumber(45, v, ReadNumber);
    if (const SceneValue c = p.Member("dotColor")) {
      ExpectList(c, 3, 3);
      SceneParam sp;
      // PF_Pixel holds alpha, red, green and blue in that order, so alpha is 255 and the scene's
      // [r, g, b] follow it.
      sp.index = 46;
      sp.kind = SceneParam::Kind::Color;
      auto byte = [&](size_t i) { return static_cast<A_u_char>(ReadInteger(c.Element(i), 0, 255)); };
      sp.color = PF_Pixel{255, byte(0), byte(1), byte(2)};
      scene->params.push_back(sp);
    }
  }
};

// A parser's message without the library's bracketed error code.
std::string JsonMessage(const nlohmann::json::exception& e) {
  // nlohmann messages start with a bracketed id such as [json.exception.parse_error.101].
  // Everything after "] " is kept, and a text without it is returned whole.
  std::string text = e.what();
  const size_t close = text.find("] ");
  return close == std::string::npos ? text : text.substr(close + 2);
}

}  // namespace

bool LoadSceneText(const std::string& text, const std::string& baseDir, SimHost& host, Scene* scene,
                   std::string* error) {
  nlohmann::json root;
  try {
    // Parse errors get their own prefix and are reported before the project is touched.
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    *error = "not a JSON scene: " + JsonMessage(e);
    return false;
  }
  try {
    // The host's model stays locked for the whole build; a recursive mutex may be locked again on
    // this thread while it is held.
    std::lock_guard<std::recursive_mutex> lock(host.modelMutex());
    // Each call gets a fresh Loader with empty maps and lists and pngBytes at 0.
    Loader loader{host, baseDir, scene, {}, {}, {}, {}, {}, 0};
    loader.Load(SceneRoot(root));
    return true;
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
  // Image paths are relative to the scene file's folder: "scenes/a.json" gives "scenes", and a
  // bare "a.json" gives ".".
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
    // Parameter 0 and indices past the declared list are refused; parameters applied before a
    // failure stay set.
    if (p.index <= 0 || p.index >= static_cast<int>(effect.params.size())) {
      *error = "parameter " + std::to_string(p.index) + " was not declared";
      return false;
    }
    PF_ParamDef& def = effect.params[p.index];
    switch (p.kind) {
      case SceneParam::Kind::Layer: {
        // An empty name stores ID 0, which means no layer.
        AEGP_LayerIDVal id = 0;
        if (!p.layerName.empty()) {
          // Names are resolved in the effect's composition.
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
        // SetParamNumber refuses a parameter type that holds no numeric value, such as a number
        // given for a color control.
        if (!SetParamNumber(&def, p.number)) {
          *error = "parameter " + std::to_string(p.index) + " takes no number";
          return false;
        }
        // Only controls with two or more keys carry keys, because AddKeyedNumber drops fewer, so
        // only those are animated.
        if (!p.keys.keys.empty()) effect.animatedParams[p.index] = p.keys;
        break;
    }
  }
  return true;
}

const Image* LayerImage(const Project& project, const Layer& layer) {
  // A source item ID of 0 means none; a layer whose item is missing or holds no image yields null.
  const Item* item = layer.sourceItemId ? project.FindItem(layer.sourceItemId) : nullptr;
  return item && item->image ? item->image.get() : nullptr;
}

}  // namespace sim
