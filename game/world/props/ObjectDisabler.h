#pragma once
// An object that switches itself off a while after each time it is switched on.
#include "engine/object.h"
#include "engine/routine.h"

class ObjectDisabler : public engine::Behaviour {
 public:
  float Time = 0;  // s before the object switches itself off; default 0

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;

 private:
  engine::Routine DisableLater();
};
