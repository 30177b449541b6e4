/*
 * Turns the names used in content into files, components and assets. The registry maps type names
 * to factories and callable methods, and Content finds files under the content or generated root
 * and parses them. AssetDatabase ties these together: it returns a stored asset if there is one,
 * else gives the id to the loader with a matching prefix, else reads the id's JSON file and fills
 * a registered asset type from it. Loaders and JSON readers report failure through the caller's
 * string along with a null or empty result.
 */
#include "engine/content.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace engine {

// ---- registry ----

ComponentRegistry& ComponentRegistry::Global() {
  // Allocated and not deleted, so it can still be used while other statics are destroyed at exit.
  // The registration functions must use the registry passed to them: calling Global() from inside
  // this initialiser would enter it again before it is done.
  static ComponentRegistry* registry = [] {
    auto* r = new ComponentRegistry();
    RegisterEngineComponents(*r);
    return r;
  }();
  return *registry;
}

void RegisterEngineComponents(ComponentRegistry& r) {
  RegisterPhysicsTypes(r);
  RegisterNavigationTypes(r);
  RegisterAnimationTypes(r);
  RegisterAudioTypes(r);
  RegisterUiTypes(r);
  RegisterRenderTypes(r);
  RegisterIndicatorTypes(r);
  RegisterTweenTypes(r);
}

TypeEntry& ComponentRegistry::Add(const std::string& name, std::type_index type) {
  // An existing entry is kept, so registering the same name and type again returns it with the
  // methods it already has.
  auto [it, fresh] = byName_.try_emplace(name);
  if (!fresh && it->second.type != type)
    Log::Error("Component type name \"" + name + "\" registered twice for different types");
  it->second.name = name;
  it->second.type = type;
  byType_.insert_or_assign(type, name);
  return it->second;
}

const TypeEntry* ComponentRegistry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const TypeEntry* ComponentRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : Find(it->second);
}

// Null for an unknown name and for asset types. The asset check is also what makes the cast from
// Object to Component valid.
std::unique_ptr<Component> ComponentRegistry::CreateComponent(const std::string& name) const {
  const TypeEntry* e = Find(name);
  if (!e || e->isAsset) return nullptr;
  std::unique_ptr<Object> o = e->create();
  return std::unique_ptr<Component>(static_cast<Component*>(o.release()));
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [n, _] : byName_) out.push_back(n);
  return out;
}

const std::function<void(Object*)>* ComponentRegistry::FindMethod(std::type_index type,
                                                                  const std::string& method) const {
  // Starts at the exact type and climbs one recorded base at a time, so a method of the derived
  // type hides one of the same name further up. A type without a recorded base ends the search,
  // which means the links must not form a circle.
  for (std::type_index t = type;;) {
    if (const TypeEntry* e = Find(t)) {
      auto it = e->methods.find(method);
      if (it != e->methods.end()) return &it->second;
    }
    auto b = bases_.find(t);
    if (b == bases_.end()) return nullptr;
    t = b->second;
  }
}

bool ComponentRegistry::CallMethod(Object* target, const std::string& method) const {
  if (!target) return false;
  // typeid on the object itself gives its run-time type, so a call through a base pointer still
  // finds the derived type's methods. The null check has to come first, because typeid throws on a
  // null dereference.
  const auto* fn = FindMethod(typeid(*target), method);
  if (!fn) return false;
  (*fn)(target);
  return true;
}

void ComponentRegistry::InheritMethods(std::type_index derived, std::type_index base) {
  // One base is kept for each type; a second call for the same type replaces the first.
  bases_.insert_or_assign(derived, base);
}

// ---- content root ----

namespace {
std::filesystem::path& RootOverride() {
  static std::filesystem::path p;
  return p;
}
}  // namespace

// A root given to SetRoot wins, then a non-empty environment variable, then the directory built in
// at compile time. Setting an empty path removes the override.
std::filesystem::path Content::Root() {
  if (!RootOverride().empty()) return RootOverride();
  if (const char* env = std::getenv("SNEAKOUT_CONTENT_DIR"); env && *env) return env;
  return SNEAKOUT_CONTENT_DIR;
}

void Content::SetRoot(const std::filesystem::path& root) { RootOverride() = root; }

std::filesystem::path Content::GeneratedRoot() {
  if (const char* env = std::getenv("SNEAKOUT_GENERATED_DIR"); env && *env) return env;
  return SNEAKOUT_GENERATED_DIR;
}

// A file in the content root hides one of the same relative path in the generated root. When
// neither exists the content path is returned, so a later "cannot open" message names the place
// where the file is normally kept.
std::filesystem::path Content::Path(const std::string& relative) {
  auto path = Root() / relative;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    auto made = GeneratedRoot() / relative;
    if (std::filesystem::exists(made, ec)) return made;
  }
  return path;
}

std::optional<nlohmann::json> Content::ReadJson(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot open file";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string why;
  auto j = ParseJson(ss.str(), why);
  if (!j) error = file.string() + ": " + why;
  return j;
}

namespace {
// Not derived from the JSON library's exceptions, so ParseJson can tell it from a syntax error and
// give it a message of its own.
struct TooDeep {};
}  // namespace

std::optional<nlohmann::json> Content::ParseJson(std::string_view text, std::string& why) {
  // Refused while parsing, before a hostile file can build a structure that every later
  // walk (copies, messages) would recurse through.
  auto depthCap = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    // A depth equal to the limit still passes.
    if (depth > kMaxJsonDepth) throw TooDeep{};
    return true;
  };
  try {
    return nlohmann::json::parse(text, depthCap);
  } catch (const TooDeep&) {
    why = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  } catch (const nlohmann::json::exception& e) {
    // Numbers too large for a double are out_of_range errors of the parser.
    why = std::string("not valid JSON: ") + e.what();
  }
  return std::nullopt;
}

bool Content::LoadProjectSettings(std::string& error) {
  auto file = Path("project.json");
  // Having no settings file counts as success and leaves the current layer names as they are.
  if (!std::filesystem::exists(file)) return true;
  auto j = ReadJson(file, error);
  if (!j) return false;
  // Names from an earlier load are cleared first, so a layer taken out of the file does not keep
  // its old name. If a later entry is refused, the names set before it stay.
  LayerMask::ResetNames();
  if (j->contains("layers")) {
    const auto& layers = (*j)["layers"];
    if (!layers.is_object()) {
      error = file.string() + ": $.layers: expected an object of layer number to name";
      return false;
    }
    for (auto& [k, v] : layers.items()) {
      char* end = nullptr;
      long n = std::strtol(k.c_str(), &end, 10);
      // The whole key must be a number: "12a" stops strtol at the "a" and is refused, and an empty
      // key gives 0, which is out of range.
      if (*end || n < 8 || n > 31 || !v.is_string()) {
        error = file.string() + ": $.layers." + k + ": expected a layer number 8..31 with a name";
        return false;
      }
      LayerMask::SetLayerName(static_cast<int>(n), v.get<std::string>());
    }
  }
  if (j->contains("tags") && !(*j)["tags"].is_array()) {
    error = file.string() + ": $.tags: expected a list of tag names";
    return false;
  }
  return true;
}

// ---- assets ----

namespace {
struct AssetStore {
  std::map<std::string, std::unique_ptr<Asset>> assets;
  std::vector<std::pair<std::string, AssetDatabase::Loader>> loaders;
};
// Built on first use because the clip loader is registered from a static initialiser, which may
// run before this file's own statics are set up.
AssetStore& Store() {
  static AssetStore s;
  return s;
}

class AssetLoadContext : public LoadContext {};
}  // namespace

Asset* AssetDatabase::Find(const std::string& id) {
  auto& s = Store();
  auto it = s.assets.find(id);
  return it == s.assets.end() ? nullptr : it->second.get();
}

Asset* AssetDatabase::Add(std::unique_ptr<Asset> asset) {
  Asset* raw = asset.get();
  // The id is the key, so it must be set before the asset is added. An asset already stored under
  // that id is destroyed.
  Store().assets[raw->id] = std::move(asset);
  return raw;
}

void AssetDatabase::Clear() { Store().assets.clear(); }

// A known prefix has its loader replaced in place, so the audio code can register its clip loader
// repeatedly without the list growing.
void AssetDatabase::RegisterLoader(const std::string& prefix, Loader loader) {
  auto& l = Store().loaders;
  for (auto& [p, fn] : l)
    if (p == prefix) {
      fn = std::move(loader);
      return;
    }
  l.push_back({prefix, std::move(loader)});
}

std::unique_ptr<Asset> AssetDatabase::LoadDataAsset(const std::string& id, const nlohmann::json& j,
                                                    const std::string& file, std::string& error) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    error = file + ": $.type: expected the asset's type name, e.g. \"type\": \"PlayerData\"";
    return nullptr;
  }
  std::string type = j["type"].get<std::string>();
  const TypeEntry* e = ComponentRegistry::Global().Find(type);
  if (!e || !e->isAsset) {
    error = file + ": $.type: unknown asset type \"" + type + "\"";
    return nullptr;
  }
  std::unique_ptr<Object> o = e->create();
  // The isAsset check above is what allows this cast; a component type named in the file has been
  // refused by then.
  std::unique_ptr<Asset> asset(static_cast<Asset*>(o.release()));
  asset->id = id;
  AssetLoadContext ctx;
  ctx.file = file;
  try {
    FieldList fields;
    // The fields are listed from this new asset and then filled from the JSON. If either step
    // throws, the partly filled asset is destroyed here and does not reach the store.
    asset->Reflect(fields);
    ApplyFields(j, fields, ctx, {"type"});
  } catch (const std::exception& err) {
    error = DescribeError(err, file);
    return nullptr;
  }
  return asset;
}

Asset* AssetDatabase::Load(const std::string& id, std::string& error) {
  // Only successes are stored, so an id that failed to load is tried again on the next call.
  if (Asset* a = Find(id)) return a;
  ComponentRegistry::Global();  // the engine kinds register their asset loaders with their types
  auto& s = Store();
  // The first registered prefix that matches decides: if its loader fails, the JSON file below is
  // not tried. A loader must not register a new prefix while it runs, since a growing list would
  // invalidate this loop.
  for (auto& [prefix, loader] : s.loaders) {
    if (id.rfind(prefix, 0) != 0) continue;
    auto asset = loader(id, error);
    if (!asset) return nullptr;
    // Loaders need not set the id, and the clip loader sets only the name; Add stores under the
    // id, so it is filled in here first.
    asset->id = id;
    return Add(std::move(asset));
  }
  // With no matching prefix, an id such as "enemies/guard" is read from "enemies/guard.json".
  auto file = Content::Path(id + ".json");
  auto j = Content::ReadJson(file, error);
  if (!j) return nullptr;
  auto asset = LoadDataAsset(id, *j, file.string(), error);
  if (!asset) return nullptr;
  return Add(std::move(asset));
}

}  // namespace engine
