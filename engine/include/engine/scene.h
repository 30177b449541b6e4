#pragma once
// Scenes: JSON files under content/scenes/, listed in build order by content/build.json.
//
// A scene file:
//   { "settings": { "navigation": {...}, ... },          systems read their own member
//     "objects": [ <object>, ... ] }
// An object:
//   { "name": "Mother", "tag": "Enemy", "layer": "Default" or 0, "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//     "components": [ { "type": "FemaleAI", "enabled": true, "timer": 20, ... } ],
//     "children": [ <object>, ... ] }
// A prefab instance (prefab files under content/prefabs/ hold one object):
//   { "prefab": "prefabs/Player", "name": ..., "position": ..., (any object member),
//     "overrides": { "": { "Player": { "speed": 3 } }, "Camera": { "active": false,
//                    "TovikCameraRotation": { "limit": 80 } } } }
//   An override path names a child of the prefab ("" is its root); its members are object
//   members or component types ("Type#1" for the second of a type) with fields to replace.
// References: {"ref": "House/Mother"} from the top of the scene, {"ref": "./Camera"}
// relative to the enclosing prefab's root ("." is that root), with "component": "Type"
// where the field's type does not make the component clear. Assets by id: "clips/CheckBoy".
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

struct Scene {
  std::string name;
  int buildIndex = -1;
  bool IsValid() const { return !name.empty(); }
};

class AsyncOperation {
 public:
  float progress = 0.0f;  // 0.9 once loaded and waiting for activation, 1 when done
  bool isDone = false;
  // While false the loaded scene waits and does not replace the current one.
  bool allowSceneActivation = true;
};

class SceneManager {
 public:
  // Replaces the current scene at the start of the next frame.
  static void LoadScene(const std::string& name);
  static void LoadScene(int buildIndex);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  static Scene GetActiveScene();
  // True while a scene being loaded wakes its objects (Awake, OnEnable), before its "scene"
  // trace event: nothing of it has been seen yet.
  static bool IsWaking();

  // The build list (content/build.json).
  static bool LoadBuildSettings(std::string& error);
  static void SetBuildList(std::vector<std::string> names);
  static const std::vector<std::string>& buildList();
  static int sceneCountInBuildSettings();
  static std::string GetSceneNameByBuildIndex(int index);  // "" when out of range
  static int GetBuildIndexByName(const std::string& name);  // -1 when not listed

  // Loads at once, replacing the current scene (sim start-up, tests). On a content error
  // nothing changes and `error` names the file, the JSON path and what was expected.
  static bool LoadSceneNow(const std::string& name, std::string& error);
  static bool LoadSceneFromJson(const nlohmann::json& scene, const std::string& name,
                                const std::string& file, std::string& error);
  // Reads and checks a scene file without creating anything that stays.
  static bool CheckScene(const std::string& name, std::string& error);
  // content/scenes/<name>.json, or `name` itself when it is a path to a file.
  static std::string SceneFile(const std::string& name);
};

// Creates objects from a prefab or object description into the current scene at once
// (Awake/OnEnable run). Null with `error` set on a content error.
SceneObject* InstantiateFromJson(const nlohmann::json& object, const std::string& file, std::string& error);

}  // namespace engine
