#pragma once
// Counts an objective as reached from a button instead of a tap on it: the Dig button reaches
// the dig site's objective as it digs.
#include "engine/indicator.h"
#include "engine/object.h"

class ReachObjective : public engine::Behaviour {
 public:
  engine::Ref<engine::Target> target;  // the objective's marker

  void Reflect(engine::Reflector& r) override;
  // A button target: marks the objective reached, as a tap on it would.
  void Reach();
};
