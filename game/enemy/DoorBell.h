#pragma once
// The door bell the boy can ring to send his mother outside for a while.
#include "engine/object.h"

class DoorBell : public engine::Behaviour {
 public:
  // One tap of the bell; every tap rings again.
  void PlaybellSound();
};
