#pragma once
// Owns the input proxy and the look sensitivity, and switches the proxy's source with the
// input type.
#include "engine/object.h"

namespace Tovik {

class PlayerInputTuner : public engine::Behaviour {
 public:
  void Reflect(engine::Reflector& r) override;
};

}  // namespace Tovik
