#pragma once
// The player's sensor: switches the music between zones, tells the mother whether the boy is
// in his room, and finds the floor surface under him for the footsteps.
#include "engine/object.h"

class SoundPlayer : public engine::Behaviour {
 public:
  int surfaceLayerMask = 0;  // layers the downward surface ray may hit (bit mask)

  void Reflect(engine::Reflector& r) override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  static void SetPlayerInRoom(bool inRoom);
};
