#pragma once
// Objects kept out of sight while this component is on.
#include <vector>

#include "engine/object.h"

class ObjectsToHide : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> Objects;

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowAll(bool shown);
};
