#pragma once
// Wipes the saved progress when the gameplay scene is entered straight after a cutscene: doors,
// objectives, the play-minute counter, the inventory and the dog. It acts as it is switched on,
// before the door registry and the guidance take their first frame.
#include "engine/object.h"

class TargetIndicatorManager;
class DoorInventory;

class StringArrayClearer : public engine::Behaviour {
 public:
  engine::Ref<TargetIndicatorManager> _TargetIndicatorManager;  // the scene's guidance
  engine::Ref<DoorInventory> _DoorInventory;                    // the scene's door registry

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
};
