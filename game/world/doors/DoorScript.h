#pragma once
// A door, window, main gate or light switch that the boy opens and closes by tapping it. A
// locked door opens only with its key selected in the inventory; the main gate's key ends the
// game. The mother opens ordinary doors she walks into (their trigger volume) and closes them
// behind her.
//
// Scene set-up: the door's own object carries the clip player, the trigger volume the mother
// walks into (tag "AnimatedObjects", tapped to open) and this component; the leaf is a child
// with a solid collider tagged "Door" (tapped to close). The door's object moves as a kinematic
// body (added on creation when it has none), so a leaf never cuts the navigation mesh.
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class Animation;
class AudioClip;
class Collider;
}  // namespace engine

class DoorScript : public engine::Behaviour {
 public:
  static constexpr float kPadlockSeconds = 0.5f;   // the padlock goes, then the door opens
  static constexpr float kEndSceneSeconds = 1.0f;  // the gate's fade, then the ending loads
  static constexpr float kReverseUntil = 0.98f;    // a close before this point reverses mid-run
  static constexpr const char* kEndScene = "EndingCutScene";

  struct DoorControls {
    float openingSpeed = 1.0f;    // clip speed opening
    float closingSpeed = 1.3f;    // clip speed closing (run backwards)
    float closeStartFrom = 0.6f;  // normalized time a close starts from when the clip is still
    bool autoClose = false;       // a tap on the leaf does not close the door
    void Reflect(engine::Reflector& r);
  };
  struct AnimNames {
    std::string OpeningAnim = "Door_open";   // forwards to open, backwards to close
    std::string LockedAnim = "Door_locked";  // a locked door tried
    void Reflect(engine::Reflector& r);
  };
  struct DoorSounds {
    bool enabled = true;  // the open and close clips sound only when set
    engine::Ref<engine::AudioClip> open;
    engine::Ref<engine::AudioClip> close;
    engine::Ref<engine::AudioClip> closed;  // a locked door tried
    // Kept for content; the shared effects channel plays every one-shot at pitch 1, so door
    // sounds do not vary.
    float pitchRandom = 0.2f;
    void Reflect(engine::Reflector& r);
  };
  struct DoorTexts {
    bool enabled = false;  // the opening and closing texts show only when set
    std::string openingText = "Press [BUTTON] to open";
    std::string closingText = "Press [BUTTON] to close";
    std::string lockText = "You need a key!";  // shown whatever `enabled` says
    void Reflect(engine::Reflector& r);
  };
  struct KeySystem {
    bool enabled = false;   // needs a key; off for good once opened with it
    bool isUnlock = false;  // unlocked by its key, now or in an earlier run
    engine::Ref<engine::SceneObject> LockPrefab;  // the padlock on the door
    void Reflect(engine::Reflector& r);
  };

  bool isLightSwitch = false;                 // RoomLight follows the door
  engine::Ref<engine::SceneObject> RoomLight;
  int doorID = 0;                             // lock number; saved as "Door_<n>"
  bool isDoor = false;                        // the mother's volume opens and closes it
  bool isWindow = false;
  bool isMainGate = false;
  bool isFemaleAi = false;                    // run-time: the mother holds it open
  std::vector<engine::Ref<engine::Collider>> _colliders;  // the door object's own, taken at start
  DoorControls controls;
  AnimNames AnimationNames;
  DoorSounds doorSounds;
  DoorTexts doorTexts;
  KeySystem keySystem;
  bool Opened = false;
  engine::Ref<engine::Animation> doorAnimation;  // the door object's own, taken at start

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // A tap on the door's own object: window, main gate or door, in that order. False when a
  // lock that stays shut turned it away (locked, or the gate, without its key selected).
  bool Tap();
  // The same tap, as the UI's click calls name it.
  void PlayAnimatedObject() { Tap(); }
  // A tap on the leaf: closes an open door unless it closes by itself.
  void ClosedDoor();
  void OpenDoor();
  void CloseDoor();
  void Unlock() { keySystem.isUnlock = true; }
  void OpenMianLockDoor() { keySystem.enabled = false; }
  void LoadGameEndScene();

 private:
  void StopEffectsIfStill() const;
  bool DoorFunctionality();
  bool MainDoorFunctionality();
  void WindowFunctionality();
  bool UseSelectedKey();
  void OpenLockDoor();
  void PlayClosedFXs();
  void LockText() const;
  void SetOwnColliders(bool on);
  void PlaySound(engine::AudioClip* clip) const;
};
