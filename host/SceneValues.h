// Reading scene values: one reader per value kind, so every field of the scene file gets the
// same checks, and every error names where it is as a path into the file, for example
// `comps[0].layers[2].width: expected an integer in 1..30000, got a string`.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Project.h"

namespace sim {

// A value of the scene file and where it lies. The path is spelled out only for an error, by
// following the parents; keys point into the document or at literals, which outlive the value.
struct SceneValue {
  const nlohmann::json* json = nullptr;  // null: the member is absent
  const SceneValue* parent = nullptr;
  const char* key = nullptr;  // the member name in an object parent; null for a list element
  size_t index = 0;           // the element index in a list parent

  explicit operator bool() const { return json != nullptr; }
  std::string Path() const;
  // The member `key` of this object (absent when this is no object or has no such member).
  SceneValue Member(const char* key) const;
  SceneValue Element(size_t i) const;
};

SceneValue SceneRoot(const nlohmann::json& document);

// Throws std::runtime_error("<path>: <message>").
[[noreturn]] void SceneFail(const SceneValue& at, const std::string& message);

// An object with any keys.
void ExpectObject(const SceneValue& v);
// An object whose keys are all among `allowed`; an unknown key is an error that lists them.
void ExpectObject(const SceneValue& v, const std::vector<const char*>& allowed);
// A list of minSize to maxSize elements; returns its size.
size_t ExpectList(const SceneValue& v, size_t minSize = 0, size_t maxSize = SIZE_MAX);
// The member `key`, which must be present.
SceneValue RequireMember(const SceneValue& object, const char* key);

double ReadNumber(const SceneValue& v);
// A number within lo..hi.
double ReadNumberIn(const SceneValue& v, double lo, double hi);
// An integral number within lo..hi (1.5 and 1e308 are refused before any conversion).
long long ReadInteger(const SceneValue& v, long long lo, long long hi);
bool ReadBool(const SceneValue& v);
std::string ReadString(const SceneValue& v);
// One of names, given by name or by its number 1..n; returns the number.
int ReadChoice(const SceneValue& v, std::initializer_list<const char*> names);
Vec2d ReadPair(const SceneValue& v);

// A value of one kind, or that kind animated as {"keys": [[time, value], ...]}.
template <class T, class ReadOne>
Keyed<T> ReadKeyed(const SceneValue& v, ReadOne readOne) {
  Keyed<T> out;
  if (!v.json->is_object()) {
    out.Set(readOne(v));
    return out;
  }
  ExpectObject(v, {"keys"});
  const SceneValue keys = RequireMember(v, "keys");
  const size_t n = ExpectList(keys, 1);
  for (size_t i = 0; i < n; ++i) {
    const SceneValue key = keys.Element(i);
    ExpectList(key, 2, 2);
    out.Add(ReadNumber(key.Element(0)), readOne(key.Element(1)));
  }
  return out;
}

Keyed<double> ReadKeyedNumber(const SceneValue& v);
Keyed<Vec2d> ReadKeyedPair(const SceneValue& v);

// Whether v is a keyed value ({"keys": ...}) whose first key holds a list, that is a pair.
bool IsKeyedPair(const SceneValue& v);

}  // namespace sim
