#pragma once
// A dig site: dug once, the undisturbed ground gives way to the dust, the revealed content
// and the buried box.
#include "engine/object.h"

class GroundDigging : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> main;      // the undisturbed ground
  engine::Ref<engine::SceneObject> Child;     // the revealed content
  engine::Ref<engine::SceneObject> Box;       // the buried box
  engine::Ref<engine::SceneObject> Particle;  // dust
  bool isDigging = false;                     // the site has been dug

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  // A button target: digs the site, once.
  void StartGroundDigging();
};
