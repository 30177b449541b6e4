/*
 * Turns JSON scene and prefab descriptions into live objects, copies existing object trees, and
 * keeps the build list that maps scene names to indices. Creation runs between BeginBatch and
 * EndBatch on RuntimeCore: SceneLoader makes objects parent first, queues the references it meets,
 * and resolves them once the objects exist, and EndBatch then wakes the result in that order. A
 * scene load builds the whole new scene before it destroys the old one, so a content error leaves
 * the running scene in place. LoadScene and LoadSceneAsync only queue the work as the runtime's
 * pending load, while LoadSceneNow does it before returning.
 */
#include "engine/scene.h"

#include <filesystem>
#include <set>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/runtime.h"
#include "core/runtime_core.h"

namespace engine {

namespace {

// The members CreatePlain accepts; any other key fails the load by name, so a new member must be
// listed here as well as read there. "comment" passes the check but is not read, which leaves room
// for notes in content files.
const std::vector<std::string> kObjectKeys = {"name",     "tag",   "layer",      "active",   "position",
                                              "rotation", "scale", "components", "children", "prefab",
                                              "overrides", "comment"};
// Keys of a component entry that are not reflected fields: AddComponentFromJson reads "type" and
// "enabled" itself, and "comment" is for notes.
const std::vector<std::string> kComponentReserved = {"type", "enabled", "comment"};

// The members an instance or an override may replace by plain assignment. "components" and
// "children" are left out, so an instance can change single component fields through overrides but
// cannot swap either list.
bool IsObjectProperty(const std::string& k) {
  return k == "name" || k == "tag" || k == "layer" || k == "active" || k == "position" || k == "rotation" ||
         k == "scale" || k == "comment";
}

// The build list and whether it is settled. buildLoaded also becomes true after a failed read, so
// an empty list can mean either no scenes or an unreadable file.
struct BuildState {
  std::vector<std::string> buildList;
  bool buildLoaded = false;
};
// A function-local static is constructed on first use, so the list is ready even when it is asked
// for during static initialization.
BuildState& Build() {
  static BuildState s;
  return s;
}

}  // namespace

// Creates objects from JSON inside a batch; references are resolved once all exist.
class SceneLoader : public LoadContext {
 public:
  std::string sceneName;
  std::vector<SceneObject*> created;  // pre-order, file order
  // The objects without a parent. They are where absolute paths start and also what Rollback
  // destroys, so anything added here for lookup alone must be taken out before a rollback.
  std::vector<SceneObject*> roots;
  // A reference waiting for its target. The prefab root and the JSON path are copied when it is
  // queued, because both have moved on by the time ResolveAll runs.
  struct Pending {
    std::string path;
    SceneObject* prefabRoot;
    std::vector<std::string> where;
    std::function<void(SceneObject*)> set;
  };
  std::vector<Pending> pending;
  // The root that "." and "./" references refer to: the innermost prefab around the object being
  // read, or null outside any prefab.
  SceneObject* currentPrefabRoot = nullptr;
  // The prefabs being expanded, outermost first: a prefab met again inside itself is a cycle.
  std::vector<std::string> prefabChain;
  static constexpr size_t kMaxPrefabNesting = 16;

  // Only queues the reference. The target may stand later in the file, so looking it up here would
  // make the order of objects matter.
  void ResolveObject(const std::string& objectPath, std::function<void(SceneObject*)> set) override {
    pending.push_back({objectPath, currentPrefabRoot, path, std::move(set)});
  }

  // Finds an object by its full path. For "House/Mother" the slash is at 5, so a root named
  // "House" is sought and its transform is asked for "Mother"; without a slash the root itself is
  // the answer. If one "House" has no such child, the next root of that name is tried. The
  // loader's own roots come before kept objects, and null means nothing matched.
  SceneObject* FindAbsolute(const std::string& p) {
    size_t slash = p.find('/');
    std::string rootName = p.substr(0, slash);
    auto search = [&](SceneObject* r) -> SceneObject* {
      if (r->name() != rootName) return nullptr;
      if (slash == std::string::npos) return r;
      Transform* t = r->transform()->Find(p.substr(slash + 1));
      return t ? t->gameObject() : nullptr;
    };
    for (SceneObject* r : roots)
      if (SceneObject* o = search(r)) return o;
    // Objects kept from earlier scenes can be referenced too.
    for (SceneObject* o : Runtime::Get().objects())
      if (o && o->alive() && !o->transform()->parent() && o->sceneName() == "DontDestroyOnLoad")
        if (SceneObject* f = search(o)) return f;
    return nullptr;
  }

  // Must run after the last object is created. An empty path sets null; "." and "./Child" start at
  // the prefab root stored with the reference; other paths go through FindAbsolute. A target that
  // cannot be found fails the whole load instead of leaving a null.
  void ResolveAll() {
    auto saved = path;
    for (auto& p : pending) {
      // Puts back the place where the reference was written, so that a failure points there and
      // not at the end of the file.
      path = p.where;
      if (p.path.empty()) {
        p.set(nullptr);
        continue;
      }
      SceneObject* target = nullptr;
      if (p.path == "." || p.path.rfind("./", 0) == 0) {
        if (!p.prefabRoot) Fail("relative reference \"" + p.path + "\" outside a prefab; write the full path");
        if (p.path == ".") target = p.prefabRoot;
        else if (Transform* t = p.prefabRoot->transform()->Find(p.path.substr(2))) target = t->gameObject();
        if (!target)
          Fail("no object at \"" + p.path + "\" inside prefab root \"" + p.prefabRoot->name() + "\"");
      } else {
        target = FindAbsolute(p.path);
        if (!target)
          Fail("no object at \"" + p.path +
               "\" (references name the full path from the top of the scene, e.g. \"House/Mother\", or "
               "\"./Child\" inside a prefab)");
      }
      p.set(target);
    }
    path = saved;
  }

  // Reads a prefab file and applies an instance's members and overrides to a copy of it.
  nlohmann::json ExpandPrefab(const nlohmann::json& inst) {
    // CreateObject has already pushed this id. The reference stays valid because the chain does
    // not change until this method returns.
    const std::string& id = prefabChain.back();
    std::string error;
    auto j = Content::ReadJson(Content::Path(id + ".json"), error);
    if (!j) Fail("cannot read prefab \"" + id + "\": " + error);
    nlohmann::json obj = std::move(*j);
    if (!obj.is_object()) Fail("prefab \"" + id + "\" must hold one object");
    for (const char* k : {"prefab", "overrides"})
      if (obj.contains(k))
        Fail("prefab \"" + id + "\" has \"" + k + "\" at its root; a prefab's root is a plain object "
             "(make the instance a child of it instead)");
    // Instance members go in first and overrides after them, so where both set the same member of
    // the root, the value under the "" path wins.
    for (auto& [k, v] : inst.items()) {
      if (k == "prefab" || k == "overrides") continue;
      if (!IsObjectProperty(k)) Fail("unknown member \"" + k + "\" of a prefab instance (expected name, tag, layer, active, position, rotation, scale, overrides)");
      obj[k] = v;
    }
    if (inst.contains("overrides")) {
      LoadContext::Scope s(*this, "overrides");
      const auto& ov = inst["overrides"];
      if (!ov.is_object()) Fail("expected an object of child path to overrides");
      for (auto& [childPath, members] : ov.items()) {
        // An empty child path means the prefab's root; it is shown as a pair of quotes so the
        // error path does not have a blank step.
        LoadContext::Scope s2(*this, childPath.empty() ? "\"\"" : childPath);
        nlohmann::json* target = FindSpec(obj, childPath);
        if (!target) Fail("prefab \"" + id + "\" has no child \"" + childPath + "\"");
        if (!members.is_object()) Fail("expected an object of members and component types");
        for (auto& [k, v] : members.items()) {
          if (IsObjectProperty(k)) {
            (*target)[k] = v;
            continue;
          }
          LoadContext::Scope s3(*this, k);
          // A key that is no object property is taken as a component type, with an optional "#n".
          // Only the fields named in the override are replaced; the others keep the prefab's
          // values.
          nlohmann::json* comp = FindComponentSpec(*target, k);
          if (!comp) Fail("prefab \"" + id + "\" object \"" + childPath + "\" has no " + k + " component");
          if (!v.is_object()) Fail("expected an object of fields");
          for (auto& [fk, fv] : v.items()) (*comp)[fk] = fv;
        }
      }
    }
    return obj;
  }

  // Walks "children" lists by name. For "Door/Handle" the first pass takes "Door" and moves start
  // to 5, and the second takes "Handle", finds no further slash and returns it. The first child
  // with a matching name is followed with no return to later ones. It works on the JSON of this
  // one prefab file, so a path cannot lead into a child that is itself a prefab instance, whose
  // children are not expanded yet.
  static nlohmann::json* FindSpec(nlohmann::json& obj, const std::string& childPath) {
    if (childPath.empty()) return &obj;
    nlohmann::json* cur = &obj;
    size_t start = 0;
    while (true) {
      size_t slash = childPath.find('/', start);
      std::string part = childPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (!cur->contains("children") || !(*cur)["children"].is_array()) return nullptr;
      nlohmann::json* next = nullptr;
      for (auto& c : (*cur)["children"])
        if (c.is_object() && c.contains("name") && c["name"].is_string() && c["name"].get<std::string>() == part) {
          next = &c;
          break;
        }
      if (!next) return nullptr;
      cur = next;
      if (slash == std::string::npos) return cur;
      start = slash + 1;
    }
  }

  // Picks the n-th component of a type, counting from 0. "Door#1" gives type "Door" and index 1:
  // the first Door compares 1 with 0 and lowers the index, and the second compares 0 with 0 and is
  // returned. Without "#" the first one is taken.
  static nlohmann::json* FindComponentSpec(nlohmann::json& obj, const std::string& key) {
    std::string type = key;
    int index = 0;
    if (size_t hash = key.find('#'); hash != std::string::npos) {
      type = key.substr(0, hash);
      // The cap keeps a huge number within int; such an index simply matches no component.
      index = static_cast<int>(std::min(std::strtol(key.c_str() + hash + 1, nullptr, 10), 1L << 20));
    }
    if (!obj.contains("components") || !obj["components"].is_array()) return nullptr;
    // The decrement stands last in the condition, so components of other types do not use up the
    // count.
    for (auto& c : obj["components"])
      if (c.is_object() && c.contains("type") && c["type"].is_string() && c["type"].get<std::string>() == type &&
          index-- == 0)
        return &c;
    return nullptr;
  }

  // Makes one object with its subtree, expanding a prefab instance first. If prefab A holds B and
  // B holds A, the second A is found in the chain and the error reads "A > B > A".
  SceneObject* CreateObject(const nlohmann::json& desc, Transform* parent) {
    if (!desc.is_object()) Fail("expected an object description");
    if (desc.contains("prefab")) {
      std::string id;
      {
        LoadContext::Scope s(*this, "prefab");
        if (!desc["prefab"].is_string()) Expect("a prefab id string, e.g. \"prefabs/Player\"", desc["prefab"]);
        id = desc["prefab"].get<std::string>();
      }
      // The chain stays until the prefab's own children are made: they may name prefabs too.
      if (std::find(prefabChain.begin(), prefabChain.end(), id) != prefabChain.end()) {
        std::string chain;
        for (const std::string& p : prefabChain) chain += p + " > ";
        Fail("prefab \"" + id + "\" includes itself: " + chain + id);
      }
      // Sixteen prefabs may be open at once and a seventeenth fails. This bounds the recursion for
      // long chains that never repeat an id.
      if (prefabChain.size() >= kMaxPrefabNesting)
        Fail("prefabs nested more than " + std::to_string(kMaxPrefabNesting) + " deep at \"" + id + "\"");
      prefabChain.push_back(id);
      nlohmann::json expanded = ExpandPrefab(desc);
      // A nested prefab gets its own root while its objects are made. Putting the outer one back
      // lets later siblings resolve "./" against the prefab they are written in.
      SceneObject* savedRoot = currentPrefabRoot;
      SceneObject* o = CreatePlain(expanded, parent, /*isPrefabRoot=*/true);
      currentPrefabRoot = savedRoot;
      prefabChain.pop_back();
      return o;
    }
    return CreatePlain(desc, parent, false);
  }

  // Builds an object from a description whose prefab, if any, is already expanded. Unknown members
  // are rejected before the object exists. Later errors throw with the object half made, and the
  // caller's Rollback is what removes it.
  SceneObject* CreatePlain(const nlohmann::json& desc, Transform* parent, bool isPrefabRoot) {
    for (auto& [k, _] : desc.items())
      if (std::find(kObjectKeys.begin(), kObjectKeys.end(), k) == kObjectKeys.end())
        Fail("unknown member \"" + k + "\" of an object (expected name, tag, layer, active, position, rotation, scale, components, children or prefab)");
    std::string name = "GameObject";
    if (desc.contains("name")) {
      LoadContext::Scope s(*this, "name");
      FieldTraits<std::string>::FromJson(desc["name"], name, *this);
    }
    SceneObject* obj = RuntimeCore::Get().NewObject(name, parent);
    obj->sceneName_ = sceneName;
    // Recorded before the children are made, so a parent stands ahead of its subtree in the list
    // that EndBatch receives.
    created.push_back(obj);
    if (!parent) roots.push_back(obj);
    if (isPrefabRoot) currentPrefabRoot = obj;
    if (desc.contains("tag")) {
      LoadContext::Scope s(*this, "tag");
      std::string tag;
      FieldTraits<std::string>::FromJson(desc["tag"], tag, *this);
      obj->setTag(tag);
    }
    if (desc.contains("layer")) {
      LoadContext::Scope s(*this, "layer");
      const auto& l = desc["layer"];
      const std::string expected = "expected a layer name from content/project.json or a number 0..31";
      // -1 stands for "no layer found": a value that is neither an integer nor a string keeps it
      // and is refused by the range check below, as is any result of the name lookup outside
      // 0..31.
      int layer = -1;
      if (l.is_number_integer()) layer = static_cast<int>(Integer(l, 0, 31, expected));
      else if (l.is_string()) layer = LayerMask::NameToLayer(l.get<std::string>());
      if (layer < 0 || layer > 31) FailGot(expected, l);
      obj->setLayer(layer);
    }
    Transform* t = obj->transform();
    if (desc.contains("position")) {
      LoadContext::Scope s(*this, "position");
      Vector3 p;
      FieldTraits<Vector3>::FromJson(desc["position"], p, *this);
      t->setLocalPosition(p);
    }
    if (desc.contains("rotation")) {
      LoadContext::Scope s(*this, "rotation");
      Quaternion q;
      FieldTraits<Quaternion>::FromJson(desc["rotation"], q, *this);
      t->setLocalRotation(q);
    }
    if (desc.contains("scale")) {
      LoadContext::Scope s(*this, "scale");
      Vector3 sc;
      FieldTraits<Vector3>::FromJson(desc["scale"], sc, *this);
      t->setLocalScale(sc);
    }
    if (desc.contains("active")) {
      LoadContext::Scope s(*this, "active");
      bool a = true;
      FieldTraits<bool>::FromJson(desc["active"], a, *this);
      obj->activeSelf_ = a;  // in a batch: nothing has woken yet
    }
    if (desc.contains("components")) {
      LoadContext::Scope s(*this, "components");
      const auto& comps = desc["components"];
      if (!comps.is_array()) Fail("expected a list of components");
      for (size_t i = 0; i < comps.size(); ++i) {
        LoadContext::Scope s2(*this, "[" + std::to_string(i) + "]");
        AddComponentFromJson(obj, comps[i]);
      }
    }
    if (desc.contains("children")) {
      LoadContext::Scope s(*this, "children");
      const auto& kids = desc["children"];
      if (!kids.is_array()) Fail("expected a list of child objects");
      for (size_t i = 0; i < kids.size(); ++i) {
        LoadContext::Scope s2(*this, "[" + std::to_string(i) + "]");
        SceneObject* savedRoot = currentPrefabRoot;
        CreateObject(kids[i], t);
        currentPrefabRoot = savedRoot;
      }
    }
    return obj;
  }

  // Fills the fields before the component joins the object, so it already holds its values from
  // the file when it is added. References among them are still pending then and are set by
  // ResolveAll.
  void AddComponentFromJson(SceneObject* obj, const nlohmann::json& desc) {
    if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
      Fail("expected a component {\"type\": \"Name\", fields...}");
    std::string type = desc["type"].get<std::string>();
    auto& reg = ComponentRegistry::Global();
    std::unique_ptr<Component> c = reg.CreateComponent(type);
    if (!c) Fail("unknown component type \"" + type + "\" (is it registered in its register.cpp?)");
    FieldList fields;
    c->Reflect(fields);
    ApplyFields(desc, fields, *this, kComponentReserved);
    bool enabled = true;
    if (desc.contains("enabled")) {
      LoadContext::Scope s(*this, "enabled");
      FieldTraits<bool>::FromJson(desc["enabled"], enabled, *this);
    }
    // The mere presence of "enabled" is refused here, even with the value true, for a component
    // without a switch.
    if (desc.contains("enabled") && !c->hasEnabledSwitch()) {
      LoadContext::Scope s(*this, "enabled");
      Fail(type + " has no on/off switch; remove \"enabled\"");
    }
    Component* raw = obj->AddComponent(std::move(c));
    if (!enabled) raw->setEnabledSwitch(false);
  }

  // Creates every object of a scene file and resolves the references between them.
  void CreateScene(const nlohmann::json& scene) {
    if (!scene.is_object()) Fail("expected a scene object with \"objects\"");
    for (auto& [k, _] : scene.items())
      if (k != "objects" && k != "settings" && k != "name" && k != "comment")
        Fail("unknown member \"" + k + "\" of a scene (expected objects, settings)");
    IfMember(scene, "settings", [&](const nlohmann::json& settings) {
      Object(settings, "an object");
      // Systems read their own member after the load; its form is checked with the rest.
      NavMeshBuildSettings navigation;
      NavigationSystem::ReadSettings(settings, *this, navigation);
    });
    // A scene without "objects" is valid and empty. The conditional yields a temporary json, a
    // copy of the list, which the const reference keeps alive to the end of the method.
    const auto& objects = scene.contains("objects") ? scene["objects"] : nlohmann::json::array();
    {
      LoadContext::Scope s(*this, "objects");
      if (!objects.is_array()) Fail("expected a list of objects");
      for (size_t i = 0; i < objects.size(); ++i) {
        LoadContext::Scope s2(*this, "[" + std::to_string(i) + "]");
        CreateObject(objects[i], nullptr);
      }
    }
    ResolveAll();
  }

  // A content error names file and path itself; anything else the loader let through is
  // still this file's fault and is told as one line.
  std::string Describe(const std::exception& e) const {
    if (dynamic_cast<const ContentError*>(&e)) return e.what();
    return file + ": " + e.what();
  }

  // Throws away what was created (nothing has woken yet).
  void Rollback() {
    // Destroying a root takes its children along, so the created list does not have to be walked.
    for (SceneObject* r : roots)
      if (r->alive()) RuntimeCore::Get().DestroyNow(r);
    created.clear();
    roots.clear();
  }
};

// ---- build list ----

bool SceneManager::LoadBuildSettings(std::string& error) {
  // The names are gathered in a local list and handed over only when every entry is a string. On
  // any failure the previous build list stays as it was, and error says why.
  auto file = Content::Path("build.json");
  auto j = Content::ReadJson(file, error);
  if (!j) return false;
  if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array()) {
    error = file.string() + ": $.scenes: expected the list of scene names in build order";
    return false;
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < (*j)["scenes"].size(); ++i) {
    const auto& n = (*j)["scenes"][i];
    if (!n.is_string()) {
      error = file.string() + ": $.scenes[" + std::to_string(i) + "]: expected a scene name";
      return false;
    }
    names.push_back(n.get<std::string>());
  }
  SetBuildList(std::move(names));
  return true;
}

void SceneManager::SetBuildList(std::vector<std::string> names) {
  Build().buildList = std::move(names);
  // Marks the list as settled, so that buildList() does not read build.json over names set by
  // hand.
  Build().buildLoaded = true;
}

// Reads build.json on first use unless SetBuildList came earlier. The returned reference is to the
// shared list, whose contents change with the next SetBuildList.
const std::vector<std::string>& SceneManager::buildList() {
  if (!Build().buildLoaded) {
    std::string error;
    if (!LoadBuildSettings(error)) {
      Log::Error(error);
      // Settles on the empty list after a failed read, so the error is logged once and not on
      // every call.
      Build().buildLoaded = true;
    }
  }
  return Build().buildList;
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(buildList().size()); }

// Returns an empty name for an index outside the list, which LoadScene(int) tests for.
std::string SceneManager::GetSceneNameByBuildIndex(int index) {
  const auto& l = buildList();
  if (index < 0 || index >= static_cast<int>(l.size())) return "";
  return l[static_cast<size_t>(index)];
}

int SceneManager::GetBuildIndexByName(const std::string& name) {
  const auto& l = buildList();
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == name) return static_cast<int>(i);
  return -1;
}

// A name ending in .json is used as a path if that file exists; otherwise "Arena" becomes
// scenes/Arena.json under the content folder.
std::string SceneManager::SceneFile(const std::string& name) {
  std::filesystem::path p(name);
  if (p.extension() == ".json" && std::filesystem::exists(p)) return p.string();
  return Content::Path("scenes/" + name + ".json").string();
}

Scene SceneManager::GetActiveScene() {
  auto& rt = RuntimeCore::Get();
  return {rt.activeSceneName(), rt.activeBuildIndex()};
}

// ---- loading ----

namespace {
// Reduces a file path to the name a scene goes by: "tmp/Arena.json" gives "Arena", while a name
// without that extension is returned as it is. The build list is searched with this form.
std::string SceneNameOf(const std::string& name) {
  std::filesystem::path p(name);
  if (p.extension() == ".json") return p.stem().string();
  return name;
}
}  // namespace

namespace {
// True while EndBatch wakes a freshly loaded scene. A plain Instantiate does not set it, but one
// called from a waking component still runs while it is true.
bool g_waking = false;
}  // namespace

bool SceneManager::IsWaking() { return g_waking; }

bool SceneManager::LoadSceneFromJson(const nlohmann::json& scene, const std::string& name,
                                     const std::string& file, std::string& error) {
  auto& rt = Runtime::Get();
  SceneLoader loader;
  loader.file = file;
  loader.sceneName = SceneNameOf(name);
  // Collected before the batch creates anything, so it holds no object of the new scene. Objects
  // kept across scenes are left out and survive the switch.
  std::vector<SceneObject*> oldRoots;
  for (SceneObject* o : rt.objects())
    if (o && o->alive() && !o->transform()->parent() && o->sceneName() != "DontDestroyOnLoad")
      oldRoots.push_back(o);
  RuntimeCore::Get().BeginBatch();
  try {
    loader.CreateScene(scene);
  } catch (const std::exception& e) {
    loader.Rollback();
    // The runtime counts batch depth, so a failed load must close its batch too; the empty order
    // gives it nothing to wake.
    RuntimeCore::Get().EndBatch({});
    error = loader.Describe(e);
    return false;
  }
  // The new scene is whole: the old one goes, then the new one wakes in file order.
  RuntimeCore::Get().DestroyNow(oldRoots);
  // Set before EndBatch, so components that wake already see the new scene as the active one. The
  // index is -1 for a scene outside the build list.
  std::string sceneName = SceneNameOf(name);
  RuntimeCore::Get().SetActiveScene(sceneName, GetBuildIndexByName(sceneName));
  g_waking = true;
  RuntimeCore::Get().EndBatch(loader.created);
  g_waking = false;
  rt.GetSystem<NavigationSystem>();  // builds or clears the mesh also in scenes without agents
  RuntimeCore::Get().NotifySceneLoaded(scene.contains("settings") ? scene["settings"] : nlohmann::json::object());
  return true;
}

// Switches scenes before it returns, so after a success pointers to objects of the old scene are
// dead. Callers in the middle of a frame have LoadScene for that reason.
bool SceneManager::LoadSceneNow(const std::string& name, std::string& error) {
  std::string file = SceneFile(name);
  auto j = Content::ReadJson(file, error);
  if (!j) return false;
  return LoadSceneFromJson(*j, name, file, error);
}

// Runs the same creation and reference checks as a real load, then discards the objects whether or
// not it succeeded. Rollback comes before EndBatch, so none of them wakes, and the active scene is
// not replaced. Absolute references can still match objects kept from earlier scenes.
bool SceneManager::CheckScene(const std::string& name, std::string& error) {
  std::string file = SceneFile(name);
  auto j = Content::ReadJson(file, error);
  if (!j) return false;
  SceneLoader loader;
  loader.file = file;
  loader.sceneName = "(check)";
  RuntimeCore::Get().BeginBatch();
  bool ok = true;
  try {
    loader.CreateScene(*j);
  } catch (const std::exception& e) {
    error = loader.Describe(e);
    ok = false;
  }
  loader.Rollback();
  RuntimeCore::Get().EndBatch({});
  return ok;
}

namespace {
// Only the file's existence is checked at once; reading and building wait for the pending load to
// run. The runtime holds a single pending load, so a second request made before then replaces the
// first.
void RequestLoad(const std::string& name, std::shared_ptr<AsyncOperation> op) {
  std::string file = SceneManager::SceneFile(name);
  if (!std::filesystem::exists(file)) {
    Log::Error("Scene \"" + name + "\" couldn't be loaded: no file " + file +
               " (add the scene under content/scenes/ and to content/build.json)");
    return;
  }
  // Loading happens at the start of the next frame; an async load then waits there, loaded,
  // until its activation gate opens.
  auto parsed = std::make_shared<std::optional<nlohmann::json>>();
  std::function<void()> step;
  // The closure sees itself weakly: only the pending load owns it, so a load that never runs
  // (a reset, a failure) frees it.
  auto self = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weakSelf = self;
  *self = [name, file, op, parsed, weakSelf] {
    // The parsed document is shared between runs of the closure, so the file is read once however
    // many frames the activation gate stays closed.
    if (!*parsed) {
      std::string error;
      *parsed = Content::ReadJson(file, error);
      if (!*parsed) {
        Log::Error(error);
        return;
      }
      if (op) op->progress = 0.9f;
    }
    if (op && !op->allowSceneActivation) {
      // Queues itself again with a strong reference; the weak one alone would let the closure die
      // before the next try.
      if (auto me = weakSelf.lock()) RuntimeCore::Get().SetPendingLoad([me] { (*me)(); });
      return;
    }
    std::string error;
    if (!SceneManager::LoadSceneFromJson(**parsed, name, file, error)) {
      Log::Error("Scene \"" + name + "\" failed to load: " + error);
      return;
    }
    if (op) {
      op->progress = 1.0f;
      op->isDone = true;
    }
  };
  RuntimeCore::Get().SetPendingLoad([self] { (*self)(); });
}
}  // namespace

void SceneManager::LoadScene(const std::string& name) { RequestLoad(name, nullptr); }

void SceneManager::LoadScene(int buildIndex) {
  std::string name = GetSceneNameByBuildIndex(buildIndex);
  if (name.empty()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded: the build list has " + std::to_string(sceneCountInBuildSettings()) +
               " scenes");
    return;
  }
  LoadScene(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  RequestLoad(name, op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  return LoadSceneAsync(GetSceneNameByBuildIndex(buildIndex));
}

// ---- instantiate ----

SceneObject* InstantiateFromJson(const nlohmann::json& object, const std::string& file, std::string& error) {
  auto& rt = Runtime::Get();
  SceneLoader loader;
  loader.file = file;
  loader.sceneName = rt.activeSceneName();
  RuntimeCore::Get().BeginBatch();
  SceneObject* root = nullptr;
  try {
    // The new object is the loader's first root and the live roots are added behind it, so an
    // absolute path that fits both resolves to the new object.
    root = loader.CreateObject(object, nullptr);
    // Absolute references may point into the live scene.
    for (SceneObject* o : rt.objects())
      if (o && o->alive() && !o->transform()->parent() && o != root) loader.roots.push_back(o);
    loader.ResolveAll();
  } catch (const std::exception& e) {
    // The list may hold the live scene's roots by now; cutting it down to the new root keeps
    // Rollback from destroying them.
    loader.roots = {root};
    if (root) loader.Rollback();
    RuntimeCore::Get().EndBatch({});
    error = loader.Describe(e);
    return nullptr;
  }
  RuntimeCore::Get().EndBatch(loader.created);
  return root;
}

namespace {
// Copies one object and then its children, parent before child. Field values are copied as they
// are, so references still point into the original; map records each original object and component
// with its copy for the remap that follows in Instantiate.
void CopyTree(const SceneObject* src, Transform* parent, CopyContext& map,
              std::vector<std::pair<Component*, const Component*>>& pairs, std::vector<SceneObject*>& order,
              bool isRoot) {
  SceneObject* dst = RuntimeCore::Get().NewObject(isRoot ? src->name() + "(Clone)" : src->name(), parent);
  order.push_back(dst);
  map.map[src] = dst;
  dst->setTag(src->tag());
  dst->setLayer(src->layer());
  Transform* t = dst->transform();
  t->setLocalPosition(src->transform()->localPosition());
  t->setLocalRotation(src->transform()->localRotation());
  t->setLocalScale(src->transform()->localScale());
  if (!src->activeSelf()) dst->SetActive(false);
  auto& reg = ComponentRegistry::Global();
  for (auto& c : src->components()) {
    if (!c->alive()) continue;
    // Looks up the registry by the dynamic type, since the copy is made by registered name. An
    // unregistered component is logged and skipped, and the rest of the object is still copied.
    const TypeEntry* e = reg.Find(typeid(*c));
    if (!e) {
      Log::Error("Instantiate: component type " + detail::DemangledName(typeid(*c)) +
                 " is not registered and was not copied");
      continue;
    }
    std::unique_ptr<Component> copy = reg.CreateComponent(e->name);
    FieldList from, to;
    c->Reflect(from);
    copy->Reflect(to);
    // Fields are paired by position, so Reflect must list them in the same order for every
    // instance of a type.
    for (size_t i = 0; i < from.fields.size() && i < to.fields.size(); ++i)
      to.fields[i].assign(to.fields[i].ptr, from.fields[i].ptr);
    Component* raw = dst->AddComponent(std::move(copy));
    if (!c->enabledSwitch()) raw->setEnabledSwitch(false);
    map.map[c.get()] = raw;
    pairs.push_back({raw, c.get()});
  }
  // Children already marked for destruction are not copied.
  for (Transform* child : src->transform()->children())
    if (!child->gameObject()->destroyRequested()) CopyTree(child->gameObject(), t, map, pairs, order, false);
}
}  // namespace

// Copies the tree in one batch, so the copies wake together only after their references have been
// redirected.
SceneObject* Instantiate(const SceneObject* original, Transform* parent) {
  if (!original || !original->alive()) {
    Log::Error("Instantiate: the object to copy is null or destroyed");
    return nullptr;
  }
  RuntimeCore::Get().BeginBatch();
  CopyContext map;
  std::vector<std::pair<Component*, const Component*>> pairs;
  std::vector<SceneObject*> order;
  CopyTree(original, nullptr, map, pairs, order, true);
  SceneObject* root = order.front();
  // The copy is made without a parent and attached afterwards. If parent lies inside the original,
  // attaching first would put the copy among the children that CopyTree is still walking.
  if (parent) root->transform()->SetParent(parent, false);
  // Remapping needs the complete map, because a field may refer to an object or component that was
  // copied later than its own.
  for (auto& [dst, src] : pairs) {
    FieldList fl;
    dst->Reflect(fl);
    for (auto& f : fl.fields) f.remap(f.ptr, map);
  }
  RuntimeCore::Get().EndBatch(order);
  return root;
}

SceneObject* Instantiate(const SceneObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
  SceneObject* o = Instantiate(original, parent);
  if (o) o->transform()->SetPositionAndRotation(position, rotation);
  return o;
}

}  // namespace engine
