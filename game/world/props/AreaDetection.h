#pragma once
// A room's volume: the first time the boy walks into it after being elsewhere, the room becomes
// the last area he stayed in and analytics hears where he is.
#include <string>

#include "engine/object.h"

class AreaDetection : public engine::Behaviour {
 public:
  std::string areaName;  // e.g. "PlayerIn_Kitchen"; the timer events drop the "PlayerIn_"

  void Reflect(engine::Reflector& r) override;
  void OnTriggerEnter(engine::Collider& other) override;
};
