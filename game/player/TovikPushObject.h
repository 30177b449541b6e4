#pragma once
// Lets the walking player shove loose physics objects.
#include "engine/object.h"
#include "engine/physics.h"

namespace Tovik {

class TovikPushObject : public engine::Behaviour {
 public:
  float forcePush = 0;  // impulse given to a pushed object

  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace Tovik
