#pragma once
// The component registry and the asset database.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/object.h"
#include "engine/reflect.h"

namespace engine {

// An asset: shared content loaded once by id ("clips/CheckBoy", "data/PlayerData").
class Asset : public Object {
 public:
  std::string id;
  virtual void Reflect(Reflector&) {}
};

// A data asset: a plain record of fields read from content/<id>.json, {"type": Name, ...}.
class DataAsset : public Asset {};

struct TypeEntry {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Object>()> create;
  bool isAsset = false;
  // Methods that scene content may name: button targets, SendMessage, Invoke by name.
  std::map<std::string, std::function<void(Object*)>> methods;

  template <class T>
  TypeEntry& Method(const std::string& methodName, void (T::*m)()) {
    methods[methodName] = [m](Object* o) {
      if (T* t = dynamic_cast<T*>(o)) (t->*m)();
    };
    return *this;
  }
};

class ComponentRegistry {
 public:
  // The registry scene loading uses. The engine's own types are in it from the start.
  static ComponentRegistry& Global();

  template <class T>
  TypeEntry& Register(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>, "register components with Register");
    TypeEntry& e = Add(name, typeid(T));
    e.create = [] { return std::make_unique<T>(); };
    return e;
  }
  template <class T>
  TypeEntry& RegisterAsset(const std::string& name) {
    static_assert(std::is_base_of_v<Asset, T>, "register data assets with RegisterAsset");
    TypeEntry& e = Add(name, typeid(T));
    e.create = [] { return std::make_unique<T>(); };
    e.isAsset = true;
    return e;
  }
  const TypeEntry* Find(const std::string& name) const;
  const TypeEntry* Find(std::type_index type) const;
  std::unique_ptr<Component> CreateComponent(const std::string& name) const;
  std::vector<std::string> Names() const;
  // Calls `method` on `target` when its type (or a base registered with it) has it.
  bool CallMethod(Object* target, const std::string& method) const;
  const std::function<void(Object*)>* FindMethod(std::type_index type, const std::string& method) const;
  // Registers a base type's methods under a derived type too (for inherited operations).
  void InheritMethods(std::type_index derived, std::type_index base);

 private:
  TypeEntry& Add(const std::string& name, std::type_index type);
  std::map<std::string, TypeEntry> byName_;
  std::map<std::type_index, std::string> byType_;
  std::map<std::type_index, std::type_index> bases_;
};

// Where content lives: --content, else $SNEAKOUT_CONTENT_DIR, else the build-time default.
class Content {
 public:
  static std::filesystem::path Root();
  static void SetRoot(const std::filesystem::path& root);
  // Content made at build time (the UI's pictures): $SNEAKOUT_GENERATED_DIR, else the build's.
  static std::filesystem::path GeneratedRoot();
  // Resolves a content-relative path ("scenes/dev/MotherCycle.json"): under Root(), or under
  // GeneratedRoot() when only a made file is there.
  static std::filesystem::path Path(const std::string& relative);
  // Reads and parses a JSON file under the root; nullopt with `error` set on failure.
  static std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file, std::string& error);
  // Parses JSON text of any origin: nullopt with `why` set ("not valid JSON: ...", "nested
  // deeper than 128 levels") instead of an exception, whatever the bytes.
  static std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& why);
  // Content nests objects a few levels deep; far deeper text is a broken or hostile file.
  static constexpr int kMaxJsonDepth = 128;
  // Reads content/project.json (layer names, tags) if present.
  static bool LoadProjectSettings(std::string& error);
};

class AssetDatabase {
 public:
  using Loader = std::function<std::unique_ptr<Asset>(const std::string& id, std::string& error)>;

  // Finds or loads an asset by id; null with `error` set when it cannot.
  static Asset* Load(const std::string& id, std::string& error);
  template <class T>
  static T* Load(const std::string& id) {
    std::string error;
    return dynamic_cast<T*>(Load(id, error));
  }
  // Ids under `prefix` ("clips/") are loaded by `loader`; the rest by the data-asset loader
  // (content/<id>.json with a "type" member naming a registered asset type).
  static void RegisterLoader(const std::string& prefix, Loader loader);
  // Adds an asset made in code (tests, generated content).
  static Asset* Add(std::unique_ptr<Asset> asset);
  static Asset* Find(const std::string& id);
  static void Clear();
  // Reads a data asset from JSON text already parsed.
  static std::unique_ptr<Asset> LoadDataAsset(const std::string& id, const nlohmann::json& j,
                                              const std::string& file, std::string& error);
};

// Registers the engine's own component types (called by Global() once), kind by kind:
// each engine/src/<kind>/register.cpp defines its function.
void RegisterEngineComponents(ComponentRegistry& registry);
void RegisterPhysicsTypes(ComponentRegistry& registry);
void RegisterNavigationTypes(ComponentRegistry& registry);
void RegisterAnimationTypes(ComponentRegistry& registry);
void RegisterAudioTypes(ComponentRegistry& registry);
void RegisterUiTypes(ComponentRegistry& registry);
void RegisterRenderTypes(ComponentRegistry& registry);
void RegisterIndicatorTypes(ComponentRegistry& registry);
void RegisterTweenTypes(ComponentRegistry& registry);

}  // namespace engine
