#pragma once
// The fridge door: a tap opens it, the next closes it. No lock.
#include <string>

#include "engine/object.h"
#include "world/doors/DoorScript.h"

namespace engine {
class Animation;
}

class DoorsController : public engine::Behaviour {
 public:
  static constexpr float kClearTextSeconds = 1.0f;  // a fridge text, then a blank line

  using DoorSounds = DoorScript::DoorSounds;
  struct DoorTexts {
    bool enabled = false;
    std::string openingText = "Fridge door is opening...";
    std::string closingText = "Fridge door is closing...";
    void Reflect(engine::Reflector& r);
  };

  std::string openAnimation = "OpenDoor";
  std::string closeAnimation = "CloseDoor";
  DoorSounds doorSounds;  // open and close are used
  DoorTexts doorTexts;
  engine::Ref<engine::Animation> fridgeDoorAnimation;  // its own object's, taken at start
  bool isOpen = false;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  void ToggleDoor();
  void ClearText();

 private:
  void Feedback(const engine::Ref<engine::AudioClip>& clip, const std::string& text);
};
