/*
 * Checked readers over a parsed JSON scene. A SceneValue pairs a JSON node (null when absent) with
 * a pointer to its parent value and its own key or index, so Member and Element chains can build a
 * path without copying. Every Expect and Read function checks the kind and range it needs and
 * calls SceneFail, which throws std::runtime_error prefixed with that path. Callers fetch a
 * required value with RequireMember before reading it, because the readers dereference json
 * without a null check.
 */
#include "SceneValues.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace sim {

using nlohmann::json;

namespace {

const char* KindOf(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    case json::value_t::binary:
    case json::value_t::discarded: return "something else";
    default: return "a number";
  }
}

// What was found instead: the kind, or a number as written.
std::string Got(const json& j) { return j.is_number() ? j.dump() : KindOf(j); }

// Decides between dotted and bracketed spelling in a path. "width" is written .width, while "my
// key" or "2d" becomes ["my key"] or ["2d"] as JSON-quoted text.
bool IsPlainName(const char* key) {
  if (!std::isalpha(static_cast<unsigned char>(*key)) && *key != '_') return false;
  for (const char* c = key; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
  return true;
}

std::string NumberText(double d) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", d);
  return text;
}

void ExpectNumber(const SceneValue& v, const std::string& expected) {
  if (!v.json->is_number()) SceneFail(v, "expected " + expected + ", got " + Got(*v.json));
}

}  // namespace

// Walks up from this value to just below the root, which has no parent, and then spells the steps
// root-first. For example, root → Member("comps") → Element(0) → Member("width") gives
// comps[0].width. The root alone gives "scene".
std::string SceneValue::Path() const {
  std::vector<const SceneValue*> chain;
  for (const SceneValue* p = this; p && p->parent; p = p->parent) chain.push_back(p);
  if (chain.empty()) return "scene";
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const SceneValue& step = **it;
    if (!step.key) {
      path += "[" + std::to_string(step.index) + "]";
    } else if (IsPlainName(step.key)) {
      if (!path.empty()) path += '.';
      path += step.key;
    } else {
      path += "[" + nlohmann::json(step.key).dump() + "]";
    }
  }
  return path;
}

// The child keeps a pointer to this value, so its Path is valid only while every ancestor is still
// alive. An absent member still carries its key, so an error about it names the right place.
SceneValue SceneValue::Member(const char* name) const {
  SceneValue m;
  m.parent = this;
  m.key = name;
  if (json && json->is_object()) {
    auto it = json->find(name);
    if (it != json->end()) m.json = &*it;
  }
  return m;
}

// An index past the end gives an absent element that still records its index.
SceneValue SceneValue::Element(size_t i) const {
  SceneValue e;
  e.parent = this;
  e.index = i;
  if (json && json->is_array() && i < json->size()) e.json = &(*json)[i];
  return e;
}

SceneValue SceneRoot(const json& document) {
  SceneValue root;
  root.json = &document;
  return root;
}

void SceneFail(const SceneValue& at, const std::string& message) { throw std::runtime_error(at.Path() + ": " + message); }

void ExpectObject(const SceneValue& v) {
  if (!v.json->is_object()) SceneFail(v, std::string("expected an object, got ") + Got(*v.json));
}

// Fails on the first key that is not in allowed, listing every allowed key, e.g. unknown key "x"
// (allowed: closed, vertices).
void ExpectObject(const SceneValue& v, const std::vector<const char*>& allowed) {
  ExpectObject(v);
  for (auto it = v.json->begin(); it != v.json->end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (known) continue;
    std::string list;
    for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
    SceneFail(v, "unknown key " + nlohmann::json(it.key()).dump() + " (allowed: " + list + ")");
  }
}

// The message adapts to the bounds. (2,2) with 3 elements reads "a list of 2 elements, got 3"; (1,
// SIZE_MAX) with 0 reads "at least 1 element"; (1,4) reads "1 to 4 elements".
size_t ExpectList(const SceneValue& v, size_t minSize, size_t maxSize) {
  if (!v.json->is_array()) SceneFail(v, std::string("expected a list, got ") + Got(*v.json));
  const size_t n = v.json->size();
  if (n < minSize || n > maxSize) {
    std::string want;
    if (minSize == maxSize)
      want = std::to_string(minSize);
    else if (maxSize == SIZE_MAX)
      want = "at least " + std::to_string(minSize);
    else
      want = std::to_string(minSize) + " to " + std::to_string(maxSize);
    const size_t last = maxSize == SIZE_MAX ? minSize : maxSize;
    SceneFail(v, "expected a list of " + want + (last == 1 ? " element" : " elements") + ", got " +
                     std::to_string(n));
  }
  return n;
}

SceneValue RequireMember(const SceneValue& object, const char* key) {
  SceneValue m = object.Member(key);
  if (!m) SceneFail(object, std::string("missing key \"") + key + "\"");
  return m;
}

double ReadNumber(const SceneValue& v) {
  ExpectNumber(v, "a number");
  return v.json->get<double>();
}

// Bounds print with %g, so 30000 shows as 30000 and 1e6 as 1e+06. The negated test refuses any
// value that fails either comparison.
double ReadNumberIn(const SceneValue& v, double lo, double hi) {
  const std::string expected = "a number in " + NumberText(lo) + ".." + NumberText(hi);
  ExpectNumber(v, expected);
  const double d = v.json->get<double>();
  if (!(d >= lo && d <= hi)) SceneFail(v, "expected " + expected + ", got " + Got(*v.json));
  return d;
}

// nlohmann stores a non-negative integer as unsigned, so it is compared with hi before being
// narrowed to long long. Values like 5.0 arrive as floating point and pass as 5.
long long ReadInteger(const SceneValue& v, long long lo, long long hi) {
  const std::string expected = "an integer in " + std::to_string(lo) + ".." + std::to_string(hi);
  ExpectNumber(v, expected);
  const json& j = *v.json;
  bool fits = false;
  long long n = 0;
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    fits = u <= static_cast<unsigned long long>(hi);
    n = fits ? static_cast<long long>(u) : 0;
  } else if (j.is_number_integer()) {
    n = j.get<long long>();
    fits = true;
  } else {
    // Compared as a double before any conversion, so no value outside the range is ever cast.
    const double d = j.get<double>();
    // floor(d) == d refuses 1.5, and the range test refuses 1e308, before the cast could go out of
    // range.
    fits = std::floor(d) == d && d >= static_cast<double>(lo) && d <= static_cast<double>(hi);
    n = fits ? static_cast<long long>(d) : 0;
  }
  if (!fits || n < lo || n > hi) SceneFail(v, "expected " + expected + ", got " + Got(j));
  return n;
}

bool ReadBool(const SceneValue& v) {
  if (!v.json->is_boolean()) SceneFail(v, std::string("expected true or false, got ") + Got(*v.json));
  return v.json->get<bool>();
}

std::string ReadString(const SceneValue& v) {
  if (!v.json->is_string()) SceneFail(v, std::string("expected a string, got ") + Got(*v.json));
  return v.json->get<std::string>();
}

// With names {"a","b","c"}, "b" returns 2 and 3 returns 3. The number 4 fails inside ReadInteger
// with its 1..3 message, and an unmatched string falls through to the message listing every name.
int ReadChoice(const SceneValue& v, std::initializer_list<const char*> names) {
  std::string list;
  for (const char* n : names) list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
  if (v.json->is_number()) return static_cast<int>(ReadInteger(v, 1, static_cast<long long>(names.size())));
  if (v.json->is_string()) {
    int k = 1;
    for (const char* n : names) {
      if (*v.json == n) return k;
      ++k;
    }
  }
  SceneFail(v, "expected one of " + list + " or 1.." + std::to_string(names.size()) + ", got " +
                   (v.json->is_string() ? v.json->dump() : Got(*v.json)));
}

Vec2d ReadPair(const SceneValue& v) {
  // Length is checked first; a non-number element then fails with a path ending in [0] or [1].
  if (!v.json->is_array() || v.json->size() != 2) SceneFail(v, std::string("expected [x, y], got ") + Got(*v.json));
  return Vec2d{ReadNumber(v.Element(0)), ReadNumber(v.Element(1))};
}

Keyed<double> ReadKeyedNumber(const SceneValue& v) { return ReadKeyed<double>(v, ReadNumber); }

Keyed<Vec2d> ReadKeyedPair(const SceneValue& v) { return ReadKeyed<Vec2d>(v, ReadPair); }

// Looks only at keys[0][1]: any absent step leaves first empty and gives false. The remaining keys
// are checked when the value is actually read.
bool IsKeyedPair(const SceneValue& v) {
  if (!v.json->is_object()) return false;
  const SceneValue first = v.Member("keys").Element(0).Element(1);
  return first && first.json->is_array();
}

}  // namespace sim
