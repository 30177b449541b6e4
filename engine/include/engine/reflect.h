#pragma once
// Field lists. A component, data asset or record names its fields once:
//   void Reflect(Reflector& r) override { Base::Reflect(r); r.field("timer", timer); }
// and the same list serves scene files, prefab overrides, JSON records, Instantiate,
// content checks and the inspector.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
// The whole library, not its forward declarations: the field traits below read JSON inline.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Asset;

// Written JSON keeps members in declaration order.
using OJson = nlohmann::ordered_json;

// A content error: names the file, the JSON path and what was expected.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string jsonPath, std::string message)
      : std::runtime_error(file + ": " + jsonPath + ": " + message),
        file_(std::move(file)),
        path_(std::move(jsonPath)),
        message_(std::move(message)) {}
  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return path_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_, path_, message_;
};

// One line for an error caught while reading `file`: a content error names its own path;
// any other (a library's) is told against the file.
inline std::string DescribeError(const std::exception& e, const std::string& file) {
  if (dynamic_cast<const ContentError*>(&e)) return e.what();
  return file + ": " + e.what();
}

// What reading a field needs from its surroundings: where we are (for errors), and how to
// find scene objects and assets by id.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  std::string file;
  std::vector<std::string> path;  // JSON path segments, "objects[3]", "components[0]", "timer"

  std::string jsonPath() const;
  [[noreturn]] void Fail(const std::string& message) const;
  // Pushes a path segment for the lifetime of the returned guard.
  struct Scope {
    LoadContext& ctx;
    Scope(LoadContext& c, std::string segment) : ctx(c) { ctx.path.push_back(std::move(segment)); }
    ~Scope() { ctx.path.pop_back(); }
  };

  // ---- reading by hand ----
  // Files that are not field lists (clips, controllers, timelines, input scripts, scene
  // settings) read through these, so every file names its file, JSON path and the expected
  // form the same way, and an unknown member fails everywhere.

  // "expected <form>, got <value>".
  [[noreturn]] void Expect(const std::string& form, const nlohmann::json& got) const;
  // "<what>, got <value>", for messages that say the fix their own way.
  [[noreturn]] void FailGot(const std::string& what, const nlohmann::json& got) const;
  // A value as a message shows it: short, and safe for any value.
  static std::string Shown(const nlohmann::json& j);
  // The member `key`, or null.
  static const nlohmann::json* Member(const nlohmann::json& obj, const char* key);
  // Fails on a member not in `known`, at that member's path; the message lists them.
  void OnlyKeys(const nlohmann::json& obj, std::initializer_list<const char*> known);
  const nlohmann::json& Object(const nlohmann::json& j, const std::string& form) const;
  const nlohmann::json& Array(const nlohmann::json& j) const;
  float Float(const nlohmann::json& j) const;
  double Double(const nlohmann::json& j) const;
  // An integer in [lowest, highest]; `what` says the form when it is not.
  std::int64_t Integer(const nlohmann::json& j, std::int64_t lowest, std::int64_t highest,
                       const std::string& what) const;
  std::string String(const nlohmann::json& j) const;
  bool Bool(const nlohmann::json& j) const;

  // Calls `each(element)` for every element of the list `list`, with "[i]" on the path.
  template <class F>
  void ForEach(const nlohmann::json& list, F&& each) {
    Array(list);
    for (size_t i = 0; i < list.size(); ++i) {
      Scope s(*this, "[" + std::to_string(i) + "]");
      each(list[i]);
    }
  }
  // Calls `read(value)` with the member's name on the path when `obj` has `key`.
  template <class F>
  bool IfMember(const nlohmann::json& obj, const char* key, F&& read) {
    const nlohmann::json* v = Member(obj, key);
    if (!v) return false;
    Scope s(*this, key);
    read(*v);
    return true;
  }
  // As IfMember, but a missing member fails with `missing` on the member's path.
  template <class F>
  void Required(const nlohmann::json& obj, const char* key, const std::string& missing, F&& read) {
    if (!IfMember(obj, key, read)) {
      Scope s(*this, key);
      Fail(missing);
    }
  }

  // Scene references may point forward, so they are set once every object exists.
  // `set` gets null when `objectPath` is null in the file; an unresolved path is an error.
  virtual void ResolveObject(const std::string& objectPath, std::function<void(SceneObject*)> set);
  // Loads (or finds) an asset; fails with a content error when it cannot.
  virtual Asset* LoadAsset(const std::string& id, std::type_index type, const std::string& typeName);
};

// What writing a field needs: turning objects into stable ids.
class SaveContext {
 public:
  virtual ~SaveContext() = default;
  virtual OJson ObjectId(const Object* target) const;  // path or asset id; null if none
};

// Remaps references inside a copy (Instantiate).
struct CopyContext {
  std::unordered_map<const Object*, Object*> map;
  Object* Remap(Object* o) const {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  }
};

template <class T, class Enable = void>
struct FieldTraits;

// Optional names for enum values in content files: specialise `EnumNames<E>::names`.
template <class E>
struct EnumNames {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> none;
    return none;
  }
};

struct FieldInfo {
  const char* name = "";
  void* ptr = nullptr;
  std::string typeName;
  void (*fromJson)(const nlohmann::json&, void*, LoadContext&) = nullptr;
  OJson (*toJson)(const void*, const SaveContext&) = nullptr;
  void (*assign)(void* dst, const void* src) = nullptr;
  void (*remap)(void* value, const CopyContext&) = nullptr;

  template <class T>
  static FieldInfo Of(const char* name, T& value) {
    FieldInfo f;
    f.name = name;
    f.ptr = &value;
    f.typeName = FieldTraits<T>::TypeName();
    f.fromJson = [](const nlohmann::json& j, void* p, LoadContext& c) {
      FieldTraits<T>::FromJson(j, *static_cast<T*>(p), c);
    };
    f.toJson = [](const void* p, const SaveContext& c) {
      return FieldTraits<T>::ToJson(*static_cast<const T*>(p), c);
    };
    f.assign = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
    f.remap = [](void* p, const CopyContext& c) { FieldTraits<T>::Remap(*static_cast<T*>(p), c); };
    return f;
  }
};

class Reflector {
 public:
  virtual ~Reflector() = default;
  template <class T>
  void field(const char* name, T& value) {
    visit(FieldInfo::Of(name, value));
  }
  virtual void visit(const FieldInfo& field) = 0;
};

// Collects the fields of anything with Reflect(Reflector&).
class FieldList : public Reflector {
 public:
  std::vector<FieldInfo> fields;
  void visit(const FieldInfo& f) override { fields.push_back(f); }
  const FieldInfo* Find(const std::string& name) const {
    for (auto& f : fields)
      if (name == f.name) return &f;
    return nullptr;
  }
};

template <class T>
concept Reflectable = requires(T& t, Reflector& r) { t.Reflect(r); };

// Reads every member of `j` into the matching field; unknown members are errors.
void ApplyFields(const nlohmann::json& j, FieldList& fields, LoadContext& ctx,
                 const std::vector<std::string>& reservedKeys = {});
OJson FieldsToJson(const FieldList& fields, const SaveContext& ctx);

// ---- traits ----

namespace detail {
template <class F>
F Finite(F v) {
  if (v != v) return F(0);
  return std::clamp(v, std::numeric_limits<F>::lowest(), std::numeric_limits<F>::max());
}
[[noreturn]] void ExpectFail(LoadContext& ctx, const char* expected, const nlohmann::json& got);
float ReadFloat(const nlohmann::json& j, LoadContext& ctx);
std::vector<float> ReadFloats(const nlohmann::json& j, size_t n, const char* expected,
                              LoadContext& ctx, const char* const* names);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static std::string TypeName() { return "bool"; }
  static void FromJson(const nlohmann::json& j, bool& v, LoadContext& c) {
    if (j.is_boolean()) v = j.get<bool>();
    else v = c.Integer(j, 0, 1, "expected true or false") == 1;
  }
  static OJson ToJson(bool v, const SaveContext&) { return v; }
  static void Remap(bool&, const CopyContext&) {}
};

template <>
struct FieldTraits<int> {
  static std::string TypeName() { return "int"; }
  static void FromJson(const nlohmann::json& j, int& v, LoadContext& c) {
    if (!j.is_number_integer()) detail::ExpectFail(c, "an integer", j);
    v = static_cast<int>(c.Integer(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                   "expected an integer from " + std::to_string(std::numeric_limits<int>::min()) +
                                       " to " + std::to_string(std::numeric_limits<int>::max())));
  }
  static OJson ToJson(int v, const SaveContext&) { return v; }
  static void Remap(int&, const CopyContext&) {}
};

template <>
struct FieldTraits<float> {
  static std::string TypeName() { return "float"; }
  static void FromJson(const nlohmann::json& j, float& v, LoadContext& c) { v = detail::ReadFloat(j, c); }
  // JSON has no infinity: a record keeps the largest float of that sign (NaN as 0), so it
  // still reads back.
  static OJson ToJson(float v, const SaveContext&) { return detail::Finite(v); }
  static void Remap(float&, const CopyContext&) {}
};

template <>
struct FieldTraits<double> {
  static std::string TypeName() { return "double"; }
  static void FromJson(const nlohmann::json& j, double& v, LoadContext& c) { v = c.Double(j); }
  static OJson ToJson(double v, const SaveContext&) { return detail::Finite(v); }
  static void Remap(double&, const CopyContext&) {}
};

template <>
struct FieldTraits<std::string> {
  static std::string TypeName() { return "string"; }
  static void FromJson(const nlohmann::json& j, std::string& v, LoadContext& c) {
    if (!j.is_string()) detail::ExpectFail(c, "a string", j);
    v = j.get<std::string>();
  }
  static OJson ToJson(const std::string& v, const SaveContext&) { return v; }
  static void Remap(std::string&, const CopyContext&) {}
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string TypeName() { return "enum"; }
  static void FromJson(const nlohmann::json& j, E& v, LoadContext& c) {
    const auto& names = EnumNames<E>::names();
    if (j.is_number_integer()) {
      v = static_cast<E>(c.Integer(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                   "expected an enum value that fits an int"));
      return;
    }
    if (j.is_string()) {
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == j.get<std::string>()) {
          v = static_cast<E>(static_cast<int>(i));
          return;
        }
    }
    std::string expected = "an integer";
    for (size_t i = 0; i < names.size(); ++i) expected += (i ? ", \"" : " or one of \"") + names[i] + "\"";
    detail::ExpectFail(c, expected.c_str(), j);
  }
  static OJson ToJson(E v, const SaveContext&) {
    const auto& names = EnumNames<E>::names();
    int i = static_cast<int>(v);
    if (i >= 0 && static_cast<size_t>(i) < names.size()) return names[static_cast<size_t>(i)];
    return i;
  }
  static void Remap(E&, const CopyContext&) {}
};

template <>
struct FieldTraits<Vector2> {
  static std::string TypeName() { return "Vector2"; }
  static void FromJson(const nlohmann::json& j, Vector2& v, LoadContext& c) {
    static const char* const names[] = {"x", "y"};
    auto f = detail::ReadFloats(j, 2, "[x, y]", c, names);
    v = {f[0], f[1]};
  }
  static OJson ToJson(Vector2 v, const SaveContext&) { return {detail::Finite(v.x), detail::Finite(v.y)}; }
  static void Remap(Vector2&, const CopyContext&) {}
};

template <>
struct FieldTraits<Vector3> {
  static std::string TypeName() { return "Vector3"; }
  static void FromJson(const nlohmann::json& j, Vector3& v, LoadContext& c) {
    static const char* const names[] = {"x", "y", "z"};
    auto f = detail::ReadFloats(j, 3, "[x, y, z]", c, names);
    v = {f[0], f[1], f[2]};
  }
  static OJson ToJson(Vector3 v, const SaveContext&) {
    return {detail::Finite(v.x), detail::Finite(v.y), detail::Finite(v.z)};
  }
  static void Remap(Vector3&, const CopyContext&) {}
};

// Orientations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldTraits<Quaternion> {
  static std::string TypeName() { return "Quaternion"; }
  static void FromJson(const nlohmann::json& j, Quaternion& v, LoadContext& c) {
    static const char* const names[] = {"x", "y", "z"};
    auto f = detail::ReadFloats(j, 3, "Euler angles [x, y, z] in degrees", c, names);
    v = Quaternion::Euler(f[0], f[1], f[2]);
  }
  static OJson ToJson(Quaternion q, const SaveContext&) {
    Vector3 e = q.eulerAngles();
    return {e.x, e.y, e.z};
  }
  static void Remap(Quaternion&, const CopyContext&) {}
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
  static std::string TypeName() { return "Color"; }
  static void FromJson(const nlohmann::json& j, Color& v, LoadContext& c);
  static OJson ToJson(Color v, const SaveContext&) {
    return {detail::Finite(v.r), detail::Finite(v.g), detail::Finite(v.b), detail::Finite(v.a)};
  }
  static void Remap(Color&, const CopyContext&) {}
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static std::string TypeName() { return "list of " + FieldTraits<T>::TypeName(); }
  static void FromJson(const nlohmann::json& j, std::vector<T>& v, LoadContext& c) {
    if (!j.is_array()) detail::ExpectFail(c, ("a list of " + FieldTraits<T>::TypeName()).c_str(), j);
    // Sized first: deferred references keep pointing at stable elements.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::Scope s(c, "[" + std::to_string(i) + "]");
      FieldTraits<T>::FromJson(j[i], v[i], c);
    }
  }
  static OJson ToJson(const std::vector<T>& v, const SaveContext& c) {
    OJson a = OJson::array();
    for (auto& e : v) a.push_back(FieldTraits<T>::ToJson(e, c));
    return a;
  }
  static void Remap(std::vector<T>& v, const CopyContext& c) {
    for (auto& e : v) FieldTraits<T>::Remap(e, c);
  }
};

// Configuration groups: small structs with their own Reflect.
template <class T>
struct FieldTraits<T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Object, T>>> {
  static std::string TypeName() { return "object"; }
  static void FromJson(const nlohmann::json& j, T& v, LoadContext& c) {
    if (!j.is_object()) detail::ExpectFail(c, "an object of fields", j);
    FieldList fl;
    v.Reflect(fl);
    ApplyFields(j, fl, c);
  }
  static OJson ToJson(const T& v, const SaveContext& c) {
    FieldList fl;
    const_cast<T&>(v).Reflect(fl);
    return FieldsToJson(fl, c);
  }
  static void Remap(T& v, const CopyContext& c) {
    FieldList fl;
    v.Reflect(fl);
    for (auto& f : fl.fields) f.remap(f.ptr, c);
  }
};

namespace detail {
std::string DemangledName(std::type_index t);
// Finds `T` on an object for a reference: the registry name in "component" wins.
Object* ComponentOn(SceneObject* obj, std::type_index type, const std::string& componentName,
                    LoadContext& ctx, bool (*isT)(Object*));
}  // namespace detail

// References: assets by id ("clips/CheckBoy"), scene objects by path
// ({"ref": "House/Mother"}, with "component": "Type" where the type is not clear).
template <class T>
struct FieldTraits<Ref<T>> {
  static std::string TypeName() { return "reference to " + detail::DemangledName(typeid(T)); }
  static void FromJson(const nlohmann::json& j, Ref<T>& v, LoadContext& c) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if constexpr (std::is_base_of_v<Asset, T>) {
      if (!j.is_string()) detail::ExpectFail(c, "an asset id string", j);
      Asset* a = c.LoadAsset(j.get<std::string>(), typeid(T), detail::DemangledName(typeid(T)));
      T* t = dynamic_cast<T*>(a);
      if (!t) c.Fail("asset \"" + j.get<std::string>() + "\" is not a " + TypeName());
      v = t;
    } else {
      std::string path, component;
      if (j.is_string()) {
        path = j.get<std::string>();
      } else if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
        path = j["ref"].get<std::string>();
        if (j.contains("component")) {
          if (!j["component"].is_string()) detail::ExpectFail(c, "a component type name", j["component"]);
          component = j["component"].get<std::string>();
        }
        for (auto& [k, _] : j.items())
          if (k != "ref" && k != "component") c.Fail("unknown key \"" + k + "\" in a reference (expected \"ref\" and \"component\")");
      } else {
        detail::ExpectFail(c, "{\"ref\": \"Path/To/Object\"} or null", j);
      }
      Ref<T>* target = &v;
      LoadContext* ctx = &c;
      std::vector<std::string> where = c.path;
      c.ResolveObject(path, [target, ctx, where, component](SceneObject* obj) {
        if (!obj) {
          *target = nullptr;
          return;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
          *target = obj;
        } else if constexpr (std::is_same_v<T, Transform>) {
          // Transforms are not Objects; not referenced this way.
          static_assert(!std::is_same_v<T, Transform>, "reference the SceneObject instead");
        } else {
          auto saved = ctx->path;
          ctx->path = where;
          Object* o = detail::ComponentOn(obj, typeid(T), component, *ctx,
                                          [](Object* x) { return dynamic_cast<T*>(x) != nullptr; });
          ctx->path = saved;
          *target = dynamic_cast<T*>(o);
        }
      });
    }
  }
  static OJson ToJson(const Ref<T>& v, const SaveContext& c) { return c.ObjectId(v.get()); }
  static void Remap(Ref<T>& v, const CopyContext& c) {
    if (T* t = v.get()) v = dynamic_cast<T*>(c.Remap(t));
  }
};

}  // namespace engine
