#pragma once
// The saved state of the dog and its meat ("DogStateData"): {"isEating":true,"isMeatActive":true}.
#include "engine/reflect.h"

struct GameState {
  bool isEating = false;      // the dog has been fed
  bool isMeatActive = false;  // the meat lies in the box

  void Reflect(engine::Reflector& r) {
    r.field("isEating", isEating);
    r.field("isMeatActive", isMeatActive);
  }
};
