#pragma once
// A stand-in punishment scene: names the chore, then after a while goes back to the house.
#include <string>

#include "engine/object.h"

namespace engine {
class Text;
}

class PunishmentStub : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> choreText;            // where the chore is named
  std::string chore;                              // the chore's text, default ""
  std::string nextScene = "dev/MotherCycleAway";  // loaded when the chore is over
  float delay = 3.0f;                             // seconds before that load, default 3

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void LoadNextScene();
};
