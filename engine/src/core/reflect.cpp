/*
 * Reads JSON values into typed fields with checked conversions, and writes fields and object
 * references back to JSON. ApplyFields finds the reflected field for a key and calls its reader,
 * which uses the LoadContext methods or the FieldTraits. Scope objects keep the context's path in
 * step with the value being read. The first mismatch therefore ends in Fail, which throws a
 * ContentError with file, JSON path and message. Reading stops there, and values already written
 * stay.
 */
#include "engine/reflect.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/content.h"

namespace engine {

// Joins the segments below "$". Members get a dot and index segments do not, so "items", "[2]",
// "color" gives "$.items[2].color".
std::string LoadContext::jsonPath() const {
  std::string p = "$";
  for (auto& s : path) {
    if (!s.empty() && s[0] == '[') p += s;
    else p += "." + s;
  }
  return p;
}

// Does not return. The readers rely on that and use the value right after a failed check without
// another branch.
void LoadContext::Fail(const std::string& message) const { throw ContentError(file, jsonPath(), message); }

namespace {
// Deeper than this a value is shown by its kind alone: showing it must not recurse without end.
constexpr size_t kShownDepth = 8;
constexpr size_t kShownLength = 60;

// Uses its own stack instead of recursion, so deeply nested input cannot exhaust the call stack.
// The outermost list or object has depth 1 and plain values do not count: with limit 1, [1] passes
// and [[1]] is deeper.
bool DeeperThan(const nlohmann::json& j, size_t limit) {
  std::vector<std::pair<const nlohmann::json*, size_t>> open{{&j, 1}};
  while (!open.empty()) {
    auto [v, depth] = open.back();
    open.pop_back();
    if (!v->is_structured()) continue;
    if (depth > limit) return true;
    for (const auto& e : *v) open.push_back({&e, depth + 1});
  }
  return false;
}
}  // namespace

std::string LoadContext::Shown(const nlohmann::json& j) {
  // Must come before dump, which recurses into nested values.
  if (DeeperThan(j, kShownDepth)) return j.is_array() ? "[...]" : "{...}";
  // With replace, invalid UTF-8 is substituted. The strict default would throw from inside the
  // building of an error message.
  std::string shown = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (shown.size() > kShownLength) shown = shown.substr(0, kShownLength - 3) + "...";
  return shown;
}

void LoadContext::Expect(const std::string& form, const nlohmann::json& got) const {
  Fail("expected " + form + ", got " + Shown(got));
}

void LoadContext::FailGot(const std::string& what, const nlohmann::json& got) const {
  Fail(what + ", got " + Shown(got));
}

// Gives null for a missing key and for a value that is not an object. A member that is present
// with the value null still gives a pointer.
const nlohmann::json* LoadContext::Member(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

void LoadContext::OnlyKeys(const nlohmann::json& obj, std::initializer_list<const char*> known) {
  for (auto& [k, _] : obj.items()) {
    bool ok = false;
    std::string list;
    for (const char* n : known) {
      ok |= k == n;
      list += (list.empty() ? "" : ", ") + std::string(n);
    }
    if (ok) continue;
    // Adds the unknown key to the path, so the error points at the member and not at the object
    // around it.
    Scope s(*this, k);
    Fail("unknown member \"" + k + "\" (expected " + list + ")");
  }
}

const nlohmann::json& LoadContext::Object(const nlohmann::json& j, const std::string& form) const {
  if (!j.is_object()) Expect(form, j);
  return j;
}

const nlohmann::json& LoadContext::Array(const nlohmann::json& j) const {
  if (!j.is_array()) Expect("a list", j);
  return j;
}

double LoadContext::Double(const nlohmann::json& j) const {
  if (!j.is_number()) Expect("a number", j);
  double v = j.get<double>();
  // Uses Fail without the value, because dump writes a non-finite number as null.
  if (!std::isfinite(v)) Fail("expected a finite number");
  return v;
}

float LoadContext::Float(const nlohmann::json& j) const {
  double v = Double(j);
  // Checked before the cast, since converting a double beyond float's range is undefined
  // behaviour.
  if (std::fabs(v) > std::numeric_limits<float>::max()) FailGot("expected a number within a float's range", j);
  return static_cast<float>(v);
}

std::int64_t LoadContext::Integer(const nlohmann::json& j, std::int64_t lowest, std::int64_t highest,
                                  const std::string& what) const {
  if (!j.is_number_integer()) FailGot(what, j);
  // The parser stores non-negative integers as unsigned, so they are compared as such. Read as
  // signed, 18446744073709551615 would turn into -1 and could pass a range that allows negatives.
  // A number like 1.0 is stored as a float and was already rejected above.
  if (j.is_number_unsigned()) {
    auto u = j.get<std::uint64_t>();
    if (highest < 0 || u > static_cast<std::uint64_t>(highest)) FailGot(what, j);
    if (lowest > 0 && u < static_cast<std::uint64_t>(lowest)) FailGot(what, j);
    return static_cast<std::int64_t>(u);
  }
  auto n = j.get<std::int64_t>();
  if (n < lowest || n > highest) FailGot(what, j);
  return n;
}

std::string LoadContext::String(const nlohmann::json& j) const {
  if (!j.is_string()) Expect("a string", j);
  return j.get<std::string>();
}

bool LoadContext::Bool(const nlohmann::json& j) const {
  if (!j.is_boolean()) Expect("true or false", j);
  return j.get<bool>();
}

void LoadContext::ResolveObject(const std::string& objectPath, std::function<void(SceneObject*)> set) {
  if (objectPath.empty()) {
    set(nullptr);
    return;
  }
  SceneObject* o = FindObjectByPath(objectPath);
  if (!o) Fail("no object at \"" + objectPath + "\" (write the full path from the top of the scene, e.g. \"House/Mother\")");
  set(o);
}

Asset* LoadContext::LoadAsset(const std::string& id, std::type_index, const std::string& typeName) {
  std::string error;
  Asset* a = AssetDatabase::Load(id, error);
  if (!a) Fail("cannot load " + typeName + " asset \"" + id + "\": " + error);
  return a;
}

// An asset becomes its id string, a scene object {"ref": path}, and a component the path of its
// object plus its type name. Null and other kinds of object become null.
OJson SaveContext::ObjectId(const Object* target) const {
  if (!target) return nullptr;
  if (auto* a = dynamic_cast<const Asset*>(target)) return a->id;
  if (auto* o = dynamic_cast<const SceneObject*>(target)) return {{"ref", o->path()}};
  if (auto* c = dynamic_cast<const Component*>(target))
    return {{"ref", c->gameObject()->path()}, {"component", c->typeName()}};
  return nullptr;
}

namespace detail {

std::string DemangledName(std::type_index t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : t.name();
  // __cxa_demangle allocates the result with malloc, so it is freed here, after the copy. On
  // failure d is null, which free accepts.
  std::free(d);
  for (const char* prefix : {"engine::", "game::"})
    for (size_t pos; (pos = s.find(prefix)) != std::string::npos;) s.erase(pos, std::strlen(prefix));
  return s;
}

void ExpectFail(LoadContext& ctx, const char* expected, const nlohmann::json& got) { ctx.Expect(expected, got); }

float ReadFloat(const nlohmann::json& j, LoadContext& ctx) { return ctx.Float(j); }

// Takes a list of exactly n numbers or an object with members from names. Members left out stay 0:
// with names x, y, z, {"y": 2} gives 0, 2, 0. For object input, names must hold n entries.
std::vector<float> ReadFloats(const nlohmann::json& j, size_t n, const char* expected, LoadContext& ctx,
                              const char* const* names) {
  std::vector<float> out(n, 0.0f);
  if (j.is_array()) {
    if (j.size() != n) ExpectFail(ctx, expected, j);
    for (size_t i = 0; i < n; ++i) {
      if (!j[i].is_number()) ExpectFail(ctx, expected, j);
      LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
      out[i] = ctx.Float(j[i]);
    }
    return out;
  }
  if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      size_t i = 0;
      while (i < n && k != names[i]) ++i;
      if (i == n || !v.is_number()) ExpectFail(ctx, expected, j);
      LoadContext::Scope s(ctx, k);
      out[i] = ctx.Float(v);
    }
    return out;
  }
  ExpectFail(ctx, expected, j);
}

Object* ComponentOn(SceneObject* obj, std::type_index type, const std::string& componentName,
                    LoadContext& ctx, bool (*isT)(Object*)) {
  auto& reg = ComponentRegistry::Global();
  // Checked first, so a misspelled type is reported as unknown and not as absent from this object.
  if (!componentName.empty() && !reg.Find(componentName))
    ctx.Fail("unknown component type \"" + componentName + "\" in a reference");
  for (auto& c : obj->components()) {
    if (!isT(c.get())) continue;
    if (componentName.empty() || c->typeName() == componentName) return c.get();
  }
  ctx.Fail("object \"" + obj->path() + "\" has no " +
           (componentName.empty() ? DemangledName(type) : componentName) + " component");
}

}  // namespace detail

void FieldTraits<Color>::FromJson(const nlohmann::json& j, Color& v, LoadContext& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    auto hex = [&](size_t i) -> float {
      return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
    };
    // Length and digits are checked before hex runs, because stoi throws its own exception on text
    // without a leading hex digit.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) detail::ExpectFail(c, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
    // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because the text has
    // 7 characters.
    v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float f[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) detail::ExpectFail(c, "a colour [r, g, b] or [r, g, b, a]", j);
      LoadContext::Scope s(c, "[" + std::to_string(i) + "]");
      f[i] = c.Float(j[i]);
    }
    v = {f[0], f[1], f[2], f[3]};
    return;
  }
  detail::ExpectFail(c, "a colour [r, g, b, a] or \"#RRGGBB\"", j);
}

// The members of j drive the loop, so fields that j does not mention keep their current values.
// Reserved keys are skipped, and any other key without a field is an error.
void ApplyFields(const nlohmann::json& j, FieldList& fields, LoadContext& ctx,
                 const std::vector<std::string>& reservedKeys) {
  for (auto& [key, value] : j.items()) {
    if (std::find(reservedKeys.begin(), reservedKeys.end(), key) != reservedKeys.end()) continue;
    const FieldInfo* f = fields.Find(key);
    if (!f) {
      std::string known;
      for (auto& k : fields.fields) known += (known.empty() ? "" : ", ") + std::string(k.name);
      ctx.Fail("unknown field \"" + key + "\"" +
               (known.empty() ? std::string(" (this type has no fields)") : " (known fields: " + known + ")"));
    }
    LoadContext::Scope s(ctx, key);
    f->fromJson(value, f->ptr, ctx);
  }
}

OJson FieldsToJson(const FieldList& fields, const SaveContext& ctx) {
  OJson out = OJson::object();
  for (auto& f : fields.fields) out[f.name] = f.toJson(f.ptr, ctx);
  return out;
}

}  // namespace engine
