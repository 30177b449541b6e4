#pragma once
// A small stage for tapping the world: the sound manager, the gameplay manager with its UI
// holder, guidance and door registry, the key inventory with its strip and message line, an
// event system, and an eye at (0, 1, 0) looking north (+z) carrying the interaction ray. Tests
// add their own objects and tap them at the screen point of a world position.
#include <string>
#include <vector>

#include "audio/ApplicationManager.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "game_world.h"
#include "world/inventory/InventoryManager.h"

namespace taptest {

using engine::Vector2;
using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;

// `objects` is a comma-led list of extra scene objects (",{...},{...}") or empty.
// `rayFields`, `guidanceFields` and `doorFields` are comma-led fields for the ray, the guidance
// and the door registry.
inline std::string Stage(const std::string& objects, const std::string& rayFields = "",
                         const std::string& guidanceFields = "", const std::string& doorFields = "") {
  return R"({"objects": [
    {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SoundManager", "audioSource": {"ref": "Sound"}, "loopAudioSource": {"ref": "Sound"}}]},
    {"name": "Manager", "components": [
      {"type": "GameManager", "uI_Manager": {"ref": "Manager"}, "SoundData": "data/SoundsData",
       "_targetIndicatorManager": {"ref": "Manager"}, "doorInventory": {"ref": "Manager"}, "pickupPos": {"ref": "HoldPoint"}},
      {"type": "UI_Manager", "fadeScreen": {"ref": "Fade"}, "PickupCanvas": {"ref": "Screens/Inspection"},
       "GameplayCanvas": {"ref": "Screens/Gameplay"}, "InventoryCanvas": {"ref": "Inventory/Strip"},
       "ExitButtonOnPick": {"ref": "Screens/Inspection/Exit"}, "ResetButtonOnPick": {"ref": "Screens/Inspection/Reset"}},
      {"type": "TargetIndicatorManager")" + guidanceFields + R"(},
      {"type": "DoorInventory")" + doorFields + R"(}]},
    {"name": "Fade", "active": false},
    {"name": "HoldPoint", "position": [0, 1, 0.6]},
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Inventory", "layer": "UI", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]},
      {"type": "InventoryManager", "inventoryParent": {"ref": "Inventory/Strip", "component": "RectTransform"},
       "inventoryButtonPrefab": {"ref": "Inventory/Strip/Template", "component": "Button"},
       "animatedObjectText": {"ref": "Inventory/Message", "component": "Text"}}],
     "children": [
      {"name": "Strip", "layer": "UI", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
         "pivot": [0, 1], "anchoredPosition": [40, -40], "sizeDelta": [300, 100]}],
       "children": [{"name": "Template", "layer": "UI", "active": false, "components": [
         {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [80, 80]},
         {"type": "Image"}, {"type": "Button"}]}]},
      {"name": "Message", "layer": "UI", "components": [{"type": "RectTransform"}, {"type": "Text", "raycastTarget": false}]}]},
    {"name": "Screens", "layer": "UI", "components": [{"type": "Canvas", "sortingOrder": 5, "referenceResolution": [1920, 1080]}],
     "children": [
      {"name": "Gameplay", "layer": "UI", "components": [{"type": "RectTransform"}]},
      {"name": "Inspection", "layer": "UI", "active": false, "components": [{"type": "RectTransform"}],
       "children": [
        {"name": "Exit", "layer": "UI", "components": [{"type": "RectTransform", "anchoredPosition": [800, 400], "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Reset", "layer": "UI", "components": [{"type": "RectTransform", "anchoredPosition": [650, 400], "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]},
    {"name": "Eye", "position": [0, 1, 0], "components": [{"type": "Camera"},
      {"type": "CameraRaycast", "mainCamera": {"ref": "Eye"}, "interactableLayer": -1)" +
         rayFields + R"(}]})" + objects + "]}";
}

// A box on the Default layer, tagged, with extra components (a comma-led list or empty).
inline std::string Box(const std::string& name, const std::string& tag, Vector3 at, const std::string& components = "",
                       const std::string& children = "") {
  auto n = [](float v) { return std::to_string(v); };
  std::string out = R"(,{"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" + n(at.x) + "," + n(at.y) +
                    "," + n(at.z) + R"(], "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]})" + components + "]";
  if (!children.empty()) out += R"(, "children": [)" + children + "]";
  return out + "}";
}

// A key lying in the world: number, name and funnel name (none when empty).
inline std::string Key(const std::string& name, int id, Vector3 at, bool withEventName = true) {
  std::string comps = R"(,{"type": "KeyScript", "keyID": )" + std::to_string(id) + R"(, "keyName": ")" + name + R"("})";
  if (withEventName) comps += R"(,{"type": "EventName", "funnelEventName": ")" + name + R"("})";
  return Box(name, "Key", at, comps);
}

class TapWorld : public gametest::GameWorld {
 public:
  TapWorld() {
    ApplicationManager::ResetForTests();
    engine::Input::Reset();
  }
  ~TapWorld() { ApplicationManager::ResetForTests(); }

  bool Load(const std::string& objects, const std::string& rayFields = "", const std::string& guidanceFields = "",
            const std::string& doorFields = "") {
    if (!LoadSceneJson(Stage(objects, rayFields, guidanceFields, doorFields))) return false;
    Step(2, kDt);
    return true;
  }
  Vector2 ScreenOf(Vector3 world) {
    Vector3 s = Find("Eye")->GetComponent<engine::Camera>()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // A finger down at `from` and up at `to` a frame later.
  void Tap(Vector2 from, Vector2 to) {
    engine::ScriptedInput::TouchBegin(0, from);
    Step(1, kDt);
    engine::ScriptedInput::TouchEnd(0, to);
    Step(1, kDt);
  }
  void Tap(Vector2 at) { Tap(at, at); }
  void TapWorldPoint(Vector3 at) { Tap(ScreenOf(at)); }
  void Click(Vector2 down, Vector2 up) {
    engine::ScriptedInput::MouseDown(0, down);
    Step(1, kDt);
    engine::ScriptedInput::MouseUp(0, up);
    Step(1, kDt);
  }
  InventoryManager& Inventory() { return *InventoryManager::Instance.get(); }
  // The message line's texts, in order.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& e : trace().OfKind("message")) out.push_back(e["text"].get<std::string>());
    return out;
  }
  int Plays(const std::string& clip) const {
    int n = 0;
    for (const auto& p : engine::SilentAudio::plays()) n += p.clip == clip;
    return n;
  }
};

}  // namespace taptest
