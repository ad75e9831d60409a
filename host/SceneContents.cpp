/*
 * Turns a shape layer's "contents" list into the host's tree of StreamNode groups and properties,
 * and reads outlines for both path items and masks. ContentsReader walks nested groups and
 * operator properties with its own stack of pending entries instead of recursion, so deep nesting
 * does not grow the call stack. Each item adds its node to its parent as soon as it is read, so
 * siblings keep scene order, while nested lists are queued and filled later. The SceneValues that
 * queued entries point to are held in a deque, whose elements keep their addresses as more are
 * added.
 */
#include "SceneContents.h"

#include <deque>

#include "ShapeBuilder.h"

namespace sim {

namespace {

// Each vertex is [x, y] or [x, y, inX, inY, outX, outY]; with two numbers, the tangents stay 0
// from the value-initialised vertex.
Outline ReadVertices(const SceneValue& list, bool closed) {
  const size_t n = ExpectList(list);
  Outline out;
  // open is the inverse of the scene's closed flag.
  out.open = !closed;
  out.vertices.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const SceneValue v = list.Element(i);
    if (!v.json->is_array() || (v.json->size() != 2 && v.json->size() != 6))
      SceneFail(v, "expected a vertex [x, y] or [x, y, inX, inY, outX, outY]");
    AEGP_MaskVertex mv{};
    mv.x = ReadNumber(v.Element(0));
    mv.y = ReadNumber(v.Element(1));
    if (v.json->size() == 6) {
      mv.tan_in_x = ReadNumber(v.Element(2));
      mv.tan_in_y = ReadNumber(v.Element(3));
      mv.tan_out_x = ReadNumber(v.Element(4));
      mv.tan_out_y = ReadNumber(v.Element(5));
    }
    out.vertices.push_back(mv);
  }
  return out;
}

void AddOneD(StreamNode* parent, const std::string& matchName, const SceneValue& value) {
  auto n = MakeStreamNode(matchName, AEGP_StreamGroupingType_LEAF);
  n->valueKind = StreamNode::ValueKind::OneD;
  n->oneD = ReadKeyedNumber(value);
  parent->Add(std::move(n));
}

void AddTwoD(StreamNode* parent, const std::string& matchName, const SceneValue& value) {
  auto n = MakeStreamNode(matchName, AEGP_StreamGroupingType_LEAF);
  n->valueKind = StreamNode::ValueKind::TwoD;
  n->twoD = ReadKeyedPair(value);
  parent->Add(std::move(n));
}

// Scene keys of one item kind and the host properties they set.
struct PropSpec {
  const char* key;
  const char* matchName;
  // Whether the key is read as an [x, y] pair rather than a single number.
  bool twoD;
};

struct ItemSpec {
  const char* type;
  const char* matchName;
  std::vector<PropSpec> props;
};

// The keys an item of that kind may hold: its type, its eyeball and its properties.
std::vector<const char*> ItemKeys(const ItemSpec& spec) {
  // Every item kind accepts "type" and "visible" besides its own properties.
  std::vector<const char*> keys = {"type", "visible"};
  for (const PropSpec& p : spec.props) keys.push_back(p.key);
  return keys;
}

const std::vector<ItemSpec>& PrimitiveSpecs() {
  // Built once on first use. Only the keys present in an item add properties; the rest are left
  // out of the node.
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

void AddTransformGroup(StreamNode* group, const SceneValue& t) {
  // Every group gets a transform group with all four properties, at GroupTransform's defaults for
  // any the scene leaves out.
  StreamNode* tg = group->Add(MakeStreamNode("ADBE Vector Transform Group", AEGP_StreamGroupingType_NAMED_GROUP));
  GroupTransform values;
  // An absent transform is not checked, and all its keys then read as missing.
  if (t) ExpectObject(t, {"anchor", "position", "scale", "rotation"});
  auto pair = [&](const char* key, const char* matchName, Vec2d dephault) {
    auto n = MakeProperty2D(matchName, dephault.x, dephault.y);
    if (const SceneValue v = t.Member(key)) n->twoD = ReadKeyedPair(v);
    tg->Add(std::move(n));
  };
  pair("anchor", "ADBE Vector Anchor", values.anchor);
  pair("position", "ADBE Vector Position", values.position);
  pair("scale", "ADBE Vector Scale", values.scale);
  auto rotation = MakeProperty1D("ADBE Vector Rotation", values.rotation);
  if (const SceneValue v = t.Member("rotation")) rotation->oneD = ReadKeyedNumber(v);
  tg->Add(std::move(rotation));
}

// What is left to read: a list of Contents items, or the properties of an operator item.
struct PendingList {
  // Points into kept_, except for the first entry, which points at the caller's items and must
  // outlive Run.
  const SceneValue* value;
  StreamNode* node;
  // True for an operator's property object, false for a list of items.
  bool props;
};

class ContentsReader {
 public:
  void Run(StreamNode* list, const SceneValue& items) {
    pending_.push_back({&items, list, false});
    while (!pending_.empty()) {
      // Entries are taken last-in first-out; each is copied before pop_back destroys it.
      const PendingList next = pending_.back();
      pending_.pop_back();
      if (next.props)
        ReadProps(next.node, *next.value);
      else
        ReadItems(next.node, *next.value);
    }
  }

 private:
  // The values of nested lists stay here until they are read; a deque keeps their addresses.
  const SceneValue* Keep(const SceneValue& v) { return &kept_.emplace_back(v); }

  void ReadItems(StreamNode* list, const SceneValue& items) {
    const size_t n = ExpectList(items);
    for (size_t i = 0; i < n; ++i) AddItem(list, *Keep(items.Element(i)));
  }

  // Any other Contents item by its host match name: a number is a 1D property, [x, y] a 2D
  // one (either may be keyed), and an object a property group.
  void ReadProps(StreamNode* parent, const SceneValue& props) {
    ExpectObject(props);
    for (auto it = props.json->begin(); it != props.json->end(); ++it) {
      // Kept because a nested group queues its address.
      const SceneValue& v = *Keep(props.Member(it.key().c_str()));
      // An object with "keys" is an animated value, not a group. For example, {"ADBE Vector Stroke
      // Width": 4} adds a 1D property, an array or a keyed value that IsKeyedPair accepts adds a
      // 2D one, and a plain object adds a nested group.
      if (it->is_object() && !it->contains("keys")) {
        // The group node is added now to keep its place among siblings; its members are read when
        // this entry is popped.
        pending_.push_back({&v, parent->Add(MakeStreamNode(it.key(), AEGP_StreamGroupingType_NAMED_GROUP)), true});
      } else if (it->is_array() || IsKeyedPair(v)) {
        AddTwoD(parent, it.key(), v);
      } else {
        AddOneD(parent, it.key(), v);
      }
    }
  }

  void AddItem(StreamNode* list, const SceneValue& item) {
    ExpectObject(item);
    // Every item needs a type, and its other allowed keys depend on that type.
    const SceneValue typeValue = RequireMember(item, "type");
    const std::string type = ReadString(typeValue);
    StreamNode* node = nullptr;
    if (type == "group") {
      ExpectObject(item, {"type", "visible", "items", "transform"});
      // A group is a named group holding an indexed list of items, followed by its transform
      // group; the nested items are filled after this item is done.
      node = list->Add(MakeStreamNode("ADBE Vector Group", AEGP_StreamGroupingType_NAMED_GROUP));
      StreamNode* items = node->Add(MakeStreamNode("ADBE Vectors Group", AEGP_StreamGroupingType_INDEXED_GROUP));
      if (item.Member("items")) pending_.push_back({Keep(item.Member("items")), items, false});
      AddTransformGroup(node, item.Member("transform"));
    } else if (type == "path") {
      ExpectObject(item, {"type", "visible", "closed", "vertices", "keys", "direction"});
      node = list->Add(MakeStreamNode("ADBE Vector Shape - Group", AEGP_StreamGroupingType_NAMED_GROUP));
      // The path direction defaults to 1 when it is not given.
      auto direction = MakeProperty1D("ADBE Vector Shape Direction", 1.0);
      if (const SceneValue d = item.Member("direction")) direction->oneD = ReadKeyedNumber(d);
      node->Add(std::move(direction));
      auto path = MakeStreamNode("ADBE Vector Shape", AEGP_StreamGroupingType_LEAF);
      path->valueKind = StreamNode::ValueKind::Path;
      // Read from closed, vertices or keys, the same way masks are read.
      path->path = ReadOutline(item);
      node->Add(std::move(path));
    } else if (type == "operator") {
      ExpectObject(item, {"type", "visible", "matchName", "props"});
      // An operator is any host group named by its match name; ReadProps reads its properties
      // generically.
      node = list->Add(MakeStreamNode(ReadString(RequireMember(item, "matchName")), AEGP_StreamGroupingType_NAMED_GROUP));
      if (item.Member("props")) pending_.push_back({Keep(item.Member("props")), node, true});
    } else {
      // Primitives are matched against the table; an unknown type leaves node null and is refused
      // below.
      for (const ItemSpec& spec : PrimitiveSpecs()) {
        if (type != spec.type) continue;
        ExpectObject(item, ItemKeys(spec));
        node = list->Add(MakeStreamNode(spec.matchName, AEGP_StreamGroupingType_NAMED_GROUP));
        for (const PropSpec& p : spec.props) {
          const SceneValue v = item.Member(p.key);
          if (!v) continue;
          if (p.twoD)
            AddTwoD(node, p.matchName, v);
          else
            AddOneD(node, p.matchName, v);
        }
      }
      if (!node)
        SceneFail(typeValue, "unknown item type \"" + type + "\" (known: group, path, operator, ellipse, rect, star)");
    }
    // The eyeball is set only when "visible" is given, for any item type.
    if (const SceneValue visible = item.Member("visible")) node->eyeball = ReadBool(visible);
  }

  std::vector<PendingList> pending_;
  std::deque<SceneValue> kept_;
};

}  // namespace

// A fresh reader per call, so its pending stack and kept values last only for this one Contents
// list.
void AddContentsItems(StreamNode* list, const SceneValue& items) { ContentsReader().Run(list, items); }

Keyed<Outline> ReadOutline(const SceneValue& v) {
  const SceneValue closedValue = v.Member("closed");
  // Outlines are closed unless "closed" is false.
  const bool closed = closedValue ? ReadBool(closedValue) : true;
  Keyed<Outline> out;
  // "keys" takes precedence over "vertices". Each key is [time, vertices], at least one key is
  // needed, and all keys share the one closed flag.
  if (const SceneValue keys = v.Member("keys")) {
    const size_t n = ExpectList(keys, 1);
    for (size_t i = 0; i < n; ++i) {
      const SceneValue key = keys.Element(i);
      ExpectList(key, 2, 2);
      out.Add(ReadNumber(key.Element(0)), ReadVertices(key.Element(1), closed));
    }
    return out;
  }
  const SceneValue vertices = v.Member("vertices");
  // Without vertices the outline is empty, and it is open exactly when closed is false.
  out.Set(vertices ? ReadVertices(vertices, closed) : Outline{{}, !closed});
  return out;
}

}  // namespace sim
