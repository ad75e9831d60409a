#include "SceneContents.h"

#include <functional>
#include <stdexcept>

#include "ShapeBuilder.h"

namespace sim {

using nlohmann::json;

void SceneFail(const std::string& message) { throw std::runtime_error(message); }

double SceneNumber(const json& j, const std::string& what) {
  if (!j.is_number()) SceneFail(what + ": expected a number");
  return j.get<double>();
}

namespace {

template <class T, class Parse>
Keyed<T> KeyedOf(const json& j, const std::string& what, Parse parse) {
  Keyed<T> out;
  if (j.is_object() && j.contains("keys")) {
    const json& keys = j["keys"];
    if (!keys.is_array() || keys.empty()) SceneFail(what + ": keys must be a non-empty list");
    for (const json& k : keys) {
      if (!k.is_array() || k.size() != 2) SceneFail(what + ": a key is [time, value]");
      out.Add(SceneNumber(k[0], what), parse(k[1]));
    }
  } else {
    out.Set(parse(j));
  }
  return out;
}

}  // namespace

Keyed<double> ParseKeyedNumber(const json& j, const std::string& what) {
  return KeyedOf<double>(j, what, [&](const json& v) { return SceneNumber(v, what); });
}

Keyed<Vec2d> ParseKeyedPair(const json& j, const std::string& what) {
  return KeyedOf<Vec2d>(j, what, [&](const json& v) {
    if (!v.is_array() || v.size() != 2) SceneFail(what + ": expected [x, y]");
    return Vec2d{SceneNumber(v[0], what), SceneNumber(v[1], what)};
  });
}

namespace {

Outline ParseVertices(const json& list, bool closed, const std::string& what) {
  if (!list.is_array()) SceneFail(what + ": vertices must be a list");
  Outline out;
  out.open = !closed;
  for (const json& v : list) {
    if (!v.is_array() || (v.size() != 2 && v.size() != 6)) SceneFail(what + ": a vertex is [x, y] or [x, y, inX, inY, outX, outY]");
    AEGP_MaskVertex mv{};
    mv.x = SceneNumber(v[0], what);
    mv.y = SceneNumber(v[1], what);
    if (v.size() == 6) {
      mv.tan_in_x = SceneNumber(v[2], what);
      mv.tan_in_y = SceneNumber(v[3], what);
      mv.tan_out_x = SceneNumber(v[4], what);
      mv.tan_out_y = SceneNumber(v[5], what);
    }
    out.vertices.push_back(mv);
  }
  return out;
}

StreamNode* AddOneD(StreamNode* parent, const std::string& matchName, const json& value, const std::string& what) {
  auto n = MakeStreamNode(matchName, AEGP_StreamGroupingType_LEAF);
  n->valueKind = StreamNode::ValueKind::OneD;
  n->oneD = ParseKeyedNumber(value, what);
  return parent->Add(std::move(n));
}

StreamNode* AddTwoD(StreamNode* parent, const std::string& matchName, const json& value, const std::string& what) {
  auto n = MakeStreamNode(matchName, AEGP_StreamGroupingType_LEAF);
  n->valueKind = StreamNode::ValueKind::TwoD;
  n->twoD = ParseKeyedPair(value, what);
  return parent->Add(std::move(n));
}

// Scene keys of one item kind and the host properties they set.
struct PropSpec {
  const char* key;
  const char* matchName;
  bool twoD;
};

struct ItemSpec {
  const char* type;
  const char* matchName;
  std::vector<PropSpec> props;
};

const std::vector<ItemSpec>& ItemSpecs() {
  static const std::vector<ItemSpec> specs = {
      {"ellipse", "ADBE Vector Shape - Ellipse",
       {{"direction", "ADBE Vector Shape Direction", false},
        {"size", "ADBE Vector Ellipse Size", true},
        {"position", "ADBE Vector Ellipse Position", true}}},
      {"rect", "ADBE Vector Shape - Rect",
       {{"direction", "ADBE Vector Shape Direction", false},
        {"size", "ADBE Vector Rect Size", true},
        {"position", "ADBE Vector Rect Position", true},
        {"roundness", "ADBE Vector Rect Roundness", false}}},
      {"star", "ADBE Vector Shape - Star",
       {{"direction", "ADBE Vector Shape Direction", false},
        {"starType", "ADBE Vector Star Type", false},
        {"points", "ADBE Vector Star Points", false},
        {"position", "ADBE Vector Star Position", true},
        {"rotation", "ADBE Vector Star Rotation", false},
        {"innerRadius", "ADBE Vector Star Inner Radius", false},
        {"outerRadius", "ADBE Vector Star Outer Radius", false},
        {"innerRoundness", "ADBE Vector Star Inner Roundess", false},
        {"outerRoundness", "ADBE Vector Star Outer Roundess", false}}},
  };
  return specs;
}

void AddTransformGroup(StreamNode* group, const json& t, const std::string& what) {
  StreamNode* tg = group->Add(MakeStreamNode("ADBE Vector Transform Group", AEGP_StreamGroupingType_NAMED_GROUP));
  AddTwoD(tg, "ADBE Vector Anchor", t.value("anchor", json::array({0, 0})), what + ".anchor");
  AddTwoD(tg, "ADBE Vector Position", t.value("position", json::array({0, 0})), what + ".position");
  AddTwoD(tg, "ADBE Vector Scale", t.value("scale", json::array({100, 100})), what + ".scale");
  AddOneD(tg, "ADBE Vector Rotation", t.value("rotation", json(0)), what + ".rotation");
}

void AddItem(StreamNode* list, const json& item, const std::string& what) {
  const std::string type = item.value("type", std::string());
  const bool visible = item.value("visible", true);
  StreamNode* node = nullptr;
  if (type == "group") {
    node = list->Add(MakeStreamNode("ADBE Vector Group", AEGP_StreamGroupingType_NAMED_GROUP));
    StreamNode* items = node->Add(MakeStreamNode("ADBE Vectors Group", AEGP_StreamGroupingType_INDEXED_GROUP));
    AddContentsItems(items, item.value("items", json::array()), what + ".items");
    AddTransformGroup(node, item.value("transform", json::object()), what + ".transform");
  } else if (type == "path") {
    node = list->Add(MakeStreamNode("ADBE Vector Shape - Group", AEGP_StreamGroupingType_NAMED_GROUP));
    AddOneD(node, "ADBE Vector Shape Direction", item.value("direction", json(1)), what + ".direction");
    auto path = MakeStreamNode("ADBE Vector Shape", AEGP_StreamGroupingType_LEAF);
    path->valueKind = StreamNode::ValueKind::Path;
    path->path = ParseOutlineKeyed(item, what);
    node->Add(std::move(path));
  } else if (type == "operator") {
    // Any other Contents item by its host match name, with 1D ([x] or x) and 2D ([x, y])
    // properties, and nested property groups as objects.
    node = list->Add(MakeStreamNode(item.value("matchName", std::string()), AEGP_StreamGroupingType_NAMED_GROUP));
    std::function<void(StreamNode*, const json&)> addProps = [&](StreamNode* parent, const json& props) {
      for (auto it = props.begin(); it != props.end(); ++it) {
        if (it->is_object() && !it->contains("keys")) {
          addProps(parent->Add(MakeStreamNode(it.key(), AEGP_StreamGroupingType_NAMED_GROUP)), *it);
        } else if (it->is_array() && it->size() == 2) {
          AddTwoD(parent, it.key(), *it, what + "." + it.key());
        } else {
          AddOneD(parent, it.key(), *it, what + "." + it.key());
        }
      }
    };
    addProps(node, item.value("props", json::object()));
  } else {
    for (const ItemSpec& spec : ItemSpecs()) {
      if (type != spec.type) continue;
      node = list->Add(MakeStreamNode(spec.matchName, AEGP_StreamGroupingType_NAMED_GROUP));
      for (const PropSpec& p : spec.props) {
        if (!item.contains(p.key)) continue;
        if (p.twoD)
          AddTwoD(node, p.matchName, item[p.key], what + "." + p.key);
        else
          AddOneD(node, p.matchName, item[p.key], what + "." + p.key);
      }
    }
    if (!node) SceneFail(what + ": unknown item type \"" + type + "\"");
  }
  node->eyeball = visible;
}

}  // namespace

void AddContentsItems(StreamNode* list, const json& items, const std::string& what) {
  if (!items.is_array()) SceneFail(what + ": expected a list of items");
  for (size_t i = 0; i < items.size(); ++i) AddItem(list, items[i], what + "[" + std::to_string(i) + "]");
}

Keyed<Outline> ParseOutlineKeyed(const json& j, const std::string& what) {
  if (!j.is_object()) SceneFail(what + ": an outline is an object");
  const bool closed = j.value("closed", true);
  if (j.contains("keys")) {
    Keyed<Outline> out;
    for (const json& k : j["keys"]) {
      if (!k.is_array() || k.size() != 2) SceneFail(what + ": a key is [time, vertices]");
      out.Add(SceneNumber(k[0], what), ParseVertices(k[1], closed, what));
    }
    if (out.keys.empty()) SceneFail(what + ": no keys");
    return out;
  }
  Keyed<Outline> out;
  out.Set(ParseVertices(j.value("vertices", json::array()), closed, what));
  return out;
}


}  // namespace sim
