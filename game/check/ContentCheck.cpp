/*
 * Loads scenes and content JSON and gathers everything wrong into one list, printed at the end and
 * turned into the exit status. RunContentCheck scans the clip names first, then loads scenes one
 * after another and gives each a fresh SceneCheck. That object collects the active scene's objects
 * before its passes run, since they all walk the same list. Passes recognise many components by
 * registered name and read their fields as JSON, so they depend on type registration having been
 * done.
 */
#include "check/ContentCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <typeindex>

#include "engine/content.h"
#include "engine/indicator.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "enemy/FemaleAI.h"
#include "flow/GameManager.h"
#include "player/move/core/Player.h"
#include "world/TargetIndicatorManager.h"

namespace game {

namespace {

using engine::OJson;
using engine::Vector3;

// Objectives and her places may stand beside the walkable floor (a fridge, a door leaf, a key on
// a shelf): the nearest floor within this reach counts.
constexpr float kOffMeshReach = 2.0f;

// Walks up the parents and puts each name in front, giving a path such as "House/Hall/Door".
std::string PathOf(const engine::SceneObject* o) {
  std::string path = o->name();
  for (auto* t = o->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
  return path;
}

// Looks up the dynamic type, so a component held by its base reference gets its own name. An
// unregistered type gives "", which matches none of the names tested here.
std::string TypeName(const engine::Component& c) {
  const engine::TypeEntry* e = engine::ComponentRegistry::Global().Find(std::type_index(typeid(c)));
  return e ? e->name : "";
}

// Goes through Reflect, so a pass can read fields of types whose headers are not included here.
// Only reflected fields appear.
OJson Fields(engine::Component& c) {
  engine::FieldList fields;
  c.Reflect(fields);
  return engine::FieldsToJson(fields, engine::SaveContext{});
}

engine::Component* ComponentNamed(engine::SceneObject& o, const std::string& type) {
  for (auto& c : o.components())
    if (TypeName(*c) == type) return c.get();
  return nullptr;
}

// On success onMesh is the nearest floor point, which path queries should use instead of the raw
// position. On failure it is left unchanged.
bool OnMesh(Vector3 point, Vector3& onMesh) {
  engine::NavMeshHit hit;
  if (!engine::NavMesh::SamplePosition(point, hit, kOffMeshReach, engine::NavMesh::AllAreas)) return false;
  onMesh = hit.position;
  return true;
}

// Only a complete path counts; any other status, such as a path that stops short of b, means not
// joined.
bool Joined(Vector3 a, Vector3 b) {
  engine::NavMeshPath path;
  engine::NavMesh::CalculatePath(a, b, engine::NavMesh::AllAreas, path);
  return path.status == engine::NavMeshPathStatus::PathComplete;
}

std::string Text(Vector3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buf;
}

// Meant for one run: Run adds to objects_ and moves problems_ out, so a second check needs a new
// instance.
class SceneCheck {
 public:
  explicit SceneCheck(std::string file) : file_(std::move(file)) {}

  std::vector<ContentProblem> Run() {
    for (engine::SceneObject* o : engine::Runtime::Get().objects())
      if (o && o->sceneName() == engine::SceneManager::GetActiveScene().name) objects_.push_back(o);
    Keys();
    Tappables();
    Buttons();
    // Without a mesh every sample would fail, so a scene that has none skips the walking passes
    // instead of reporting each place.
    if (engine::NavMesh::HasMesh()) {
      Mother();
      Objectives();
    }
    return std::move(problems_);
  }

 private:
  void Problem(const engine::SceneObject* o, const std::string& where, const std::string& what) {
    problems_.push_back({file_, PathOf(o) + (where.empty() ? "" : " " + where), what});
  }

  // Every key opens something: a door's number or another component's item number.
  void Keys() {
    // emplace keeps the first object for a number, so two unused keys numbered 3 give one problem,
    // at the first of them.
    std::map<int, const engine::SceneObject*> keys;
    std::set<int> uses;
    for (auto* o : objects_)
      for (auto& c : o->components()) {
        const std::string type = TypeName(*c);
        OJson f = Fields(*c);
        if (type == "KeyScript") {
          if (f.contains("keyID") && f["keyID"].is_number_integer()) keys.emplace(f["keyID"].get<int>(), o);
          continue;
        }
        // The naming rule stands in for a list of types: an integer field counts as a use when its
        // name ends in "ID" with something before it. "doorID" counts, while "ID" and "doorId" do
        // not. A new field that consumes keys must follow this pattern.
        for (auto& [name, value] : f.items())
          if (value.is_number_integer() && name.size() > 2 && name.compare(name.size() - 2, 2, "ID") == 0)
            uses.insert(value.get<int>());
      }
    for (auto& [id, o] : keys)
      if (!uses.count(id))
        Problem(o, "KeyScript.keyID", "key number " + std::to_string(id) + " opens no door and has no use (no doorID or item ID " + std::to_string(id) + " in the scene)");
  }

  // A tap reaches the handler of the object's tag: tag, collider, layer and component must agree.
  void Tappables() {
    // Any one of the listed components is enough for a tag. An empty list, as for "Vase", asks for
    // no component but still for a collider and a layer.
    static const std::map<std::string, std::vector<std::string>> handlers = {
        {"PickupAbleObject", {"PickupableObject"}}, {"DoorBell", {"DoorBell"}}, {"Vase", {}},
        {"Key", {"KeyScript"}}, {"Carpet", {"CarpetAnimation"}}, {"AnimatedObjects", {"DoorScript", "DoorsController"}},
        {"Door", {"DoorScript"}}, {"Meat", {"MeatBox"}}};
    // The reverse direction, for components with a single right tag. DoorScript is absent because
    // it serves both "Door" and "AnimatedObjects".
    static const std::map<std::string, std::string> tagOf = {{"PickupableObject", "PickupAbleObject"}, {"DoorBell", "DoorBell"},
                                                             {"KeyScript", "Key"}, {"CarpetAnimation", "Carpet"}, {"MeatBox", "Meat"}};
    // Without the interaction ray nothing in the scene can be tapped.
    int mask = -1;
    bool tappable = false;
    for (auto* o : objects_)
      if (auto* ray = ComponentNamed(*o, "CameraRaycast")) {
        tappable = true;
        OJson f = Fields(*ray);
        // A mask of -1 has all bits set and also stands for a mask that could not be read; both
        // skip the layer test. With several rays, the last readable mask wins.
        if (f.contains("interactableLayer") && f["interactableLayer"].is_number_integer()) mask = f["interactableLayer"].get<int>();
      }
    if (!tappable) return;
    for (auto* o : objects_) {
      auto h = handlers.find(o->tag());
      if (h != handlers.end()) {
        if (!o->GetComponent<engine::Collider>())
          Problem(o, "", "tagged \"" + o->tag() + "\" but has no collider: the interaction ray cannot hit it");
        else if (mask != -1 && ((mask >> (o->layer() & 31)) & 1) == 0)
          Problem(o, "layer", "tagged \"" + o->tag() + "\" on layer \"" + engine::LayerMask::LayerToName(o->layer()) + "\", which CameraRaycast.interactableLayer leaves out");
        // A handler whose component the game does not have yet cannot be called: nothing to check.
        bool found = h->second.empty();
        // One unregistered alternative is enough to let the object pass.
        for (auto& need : h->second)
          if (!engine::ComponentRegistry::Global().Find(need)) found = true;
        // Only an object tagged "Door" is searched upwards through its parents, so a door leaf may
        // rely on a DoorScript higher up. For other tags the walk ends after the object itself.
        for (auto& need : h->second)
          for (auto* at = o; at && !found; at = o->tag() == "Door" && at->transform()->parent() ? at->transform()->parent()->gameObject() : nullptr)
            found = ComponentNamed(*at, need) != nullptr;
        if (!found) {
          std::string list;
          for (auto& need : h->second) list += (list.empty() ? "" : " or ") + need;
          Problem(o, "", "tagged \"" + o->tag() + "\" but has no " + list + " for its tap to call");
        }
      }
      // Runs for every object, whatever its tag, so a KeyScript on an untagged object is caught
      // although the handler lookup above found nothing.
      for (auto& [type, tag] : tagOf)
        if (ComponentNamed(*o, type) && o->tag() != tag)
          Problem(o, "tag", "has " + type + " but is tagged \"" + o->tag() + "\": tag it \"" + tag + "\" so a tap reaches it");
    }
  }

  // Buttons hear taps only through the scene's event system.
  void Buttons() {
    const engine::SceneObject* firstButton = nullptr;
    for (auto* o : objects_) {
      // One EventSystem anywhere serves the whole scene, even if it comes after the buttons, so
      // the problem can be reported only once the loop is over.
      if (o->GetComponent<engine::EventSystem>()) return;
      if (!firstButton && o->GetComponent<engine::Selectable>()) firstButton = o;
    }
    if (firstButton)
      Problem(firstButton, "", "is a button, but the scene has no EventSystem: no tap or click reaches it");
  }

  // Her place, the boy's room and the porch are on the mesh and she can walk between them.
  void Mother() {
    for (auto* o : objects_) {
      auto* ai = o->GetComponent<FemaleAI>();
      if (!ai) continue;
      std::vector<std::pair<std::string, Vector3>> places;
      for (auto [name, ref] : {std::pair{"originalPosition", &ai->originalPosition}, std::pair{"roomPosition", &ai->roomPosition},
                               std::pair{"outsidePosition", &ai->outsidePosition}}) {
        if (!*ref) continue;  // the development scenes may leave one out
        Vector3 at;
        if (!OnMesh((*ref)->transform()->position(), at)) {
          Problem(o, std::string("FemaleAI.") + name, "her place " + PathOf(ref->get()) + " at " + Text((*ref)->transform()->position()) + " is not on the navigation mesh");
          // A place off the mesh is reported once and left out of the list, so it does not also
          // cause a walking error.
          continue;
        }
        places.push_back({name, at});
      }
      // Each place is tested against the first one kept, which is roomPosition when
      // originalPosition is unset or off the mesh. With fewer than two places there is nothing to
      // test.
      for (size_t i = 1; i < places.size(); ++i)
        if (!Joined(places[0].second, places[i].second))
          Problem(o, "FemaleAI." + places[i].first, "she cannot walk from her " + places[0].first + " to her " + places[i].first);
    }
  }

  // Every objective can be walked to from where the boy starts.
  void Objectives() {
    const engine::SceneObject* boy = nullptr;
    for (auto* o : objects_)
      if (auto* gm = o->GetComponent<GameManager>(); gm && gm->movementController) boy = gm->movementController->gameObject();
    if (!boy) return;
    Vector3 spawn;
    // Every route below starts from this point, so a bad start is reported once instead of failing
    // each objective.
    if (!OnMesh(boy->transform()->position(), spawn)) {
      Problem(boy, "position", "the boy starts off the navigation mesh at " + Text(boy->transform()->position()));
      return;
    }
    for (auto* o : objects_) {
      auto* guide = o->GetComponent<TargetIndicatorManager>();
      if (!guide) continue;
      for (size_t i = 0; i < guide->targets.size(); ++i) {
        const std::string where = "TargetIndicatorManager.targets[" + std::to_string(i) + "]";
        const auto& t = guide->targets[i];
        if (!t) {
          Problem(o, where, "an empty objective");
          continue;
        }
        Vector3 at;
        // The distance in the message is written by hand and must change together with
        // kOffMeshReach. The walk is tested only when the floor point was found, because `at` is
        // not set otherwise.
        if (!OnMesh(t->transform()->position(), at))
          Problem(o, where, "objective " + PathOf(t->gameObject()) + " is more than 2 m from the navigation mesh");
        else if (!Joined(spawn, at))
          Problem(o, where, "objective " + PathOf(t->gameObject()) + " cannot be walked to from where the boy starts");
      }
    }
  }

  std::string file_;
  std::vector<engine::SceneObject*> objects_;
  std::vector<ContentProblem> problems_;
};

// Descends through arrays and objects while building the JSON path, so a bad clip is reported at a
// place like "$.sounds[2].clip". The rfind from position 0 is a prefix test: text that merely
// contains "clips/" further on is ignored.
void ClipStrings(const nlohmann::json& j, const std::string& path, const std::string& file, const nlohmann::json& clips,
                 std::vector<ContentProblem>& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.rfind("clips/", 0) == 0 && !clips.contains(s))
      out.push_back({file, path, "clip \"" + s + "\" is not in audio/clips.json: add it there (with its length) and a recipe in tools/sound_recipes.json"});
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) ClipStrings(j[i], path + "[" + std::to_string(i) + "]", file, clips, out);
  } else if (j.is_object()) {
    for (auto& [k, v] : j.items()) ClipStrings(v, path + "." + k, file, clips, out);
  }
}

// Build scenes come first in their own order, then the remaining files by name, such as "dev/Test"
// for scenes/dev/Test.json. Sorting is needed because directory iteration has no fixed order; the
// find keeps a listed scene from being checked twice.
std::vector<std::string> SceneNames() {
  std::vector<std::string> names = engine::SceneManager::buildList();
  auto root = engine::Content::Path("scenes");
  std::vector<std::string> files;
  if (std::filesystem::exists(root))
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.path().extension() == ".json")
        files.push_back(std::filesystem::relative(e.path(), root).replace_extension().generic_string());
  std::sort(files.begin(), files.end());
  for (auto& f : files)
    if (std::find(names.begin(), names.end(), f) == names.end()) names.push_back(f);
  return names;
}

}  // namespace

std::vector<ContentProblem> CheckLoadedScene(const std::string& file) { return SceneCheck(file).Run(); }

std::vector<ContentProblem> CheckClipNames() {
  std::vector<ContentProblem> out;
  std::string error;
  auto manifest = engine::Content::ReadJson(engine::Content::Path("audio/clips.json"), error);
  // Without a manifest every clip would look missing, so this single problem ends the check.
  if (!manifest || !manifest->contains("clips")) {
    out.push_back({engine::Content::Path("audio/clips.json").string(), "$.clips", error.empty() ? "no clips listed" : error});
    return out;
  }
  const auto root = engine::Content::Path("");
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".json" || e.path().filename() == "clips.json") continue;
    if (e.path().string().find("/audio/") != std::string::npos) continue;  // the manifest and the made sounds' index
    auto j = engine::Content::ReadJson(e.path(), error);
    if (!j) {
      // An unreadable file becomes a problem of its own and the scan goes on.
      out.push_back({e.path().string(), "$", error});
      continue;
    }
    ClipStrings(*j, "$", e.path().string(), (*manifest)["clips"], out);
  }
  return out;
}

int RunContentCheck() {
  std::vector<ContentProblem> problems = CheckClipNames();
  // Counts scenes only. A missing clip alone can therefore give "0 with errors" and still exit
  // with 2.
  int failedScenes = 0;
  const auto names = SceneNames();
  for (const std::string& name : names) {
    std::string error;
    std::vector<ContentProblem> found;
    try {
      // A failed load skips the scene checks, since the active scene would not be the one named.
      if (!engine::SceneManager::LoadSceneNow(name, error)) {
        problems.push_back({engine::SceneManager::SceneFile(name), "", error});
        ++failedScenes;
        continue;
      }
      found = CheckLoadedScene(engine::SceneManager::SceneFile(name));
    } catch (const std::exception& e) {
      // One file's fault must not hide the files after it.
      found.push_back({engine::SceneManager::SceneFile(name), "", e.what()});
    }
    if (found.empty()) std::printf("ok %s\n", name.c_str());
    else ++failedScenes;
    problems.insert(problems.end(), found.begin(), found.end());
  }
  for (auto& p : problems)
    std::fprintf(stderr, "content error: %s%s%s: %s\n", p.file.c_str(), p.path.empty() ? "" : ": ", p.path.c_str(), p.what.c_str());
  std::printf("%zu scenes checked, %d with errors, %zu problems in all\n", names.size(), failedScenes, problems.size());
  return problems.empty() ? 0 : 2;
}

}  // namespace game
