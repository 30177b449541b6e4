#pragma once
// The carpet in the boy's room: tapped, it folds away and shows the key beneath it.
#include "engine/object.h"

class CarpetAnimation : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> mainCarpet;    // the flat carpet
  engine::Ref<engine::SceneObject> foldedCarpet;  // the folded carpet
  engine::Ref<engine::SceneObject> LockerKey;     // the key under it: hidden until the fold
  bool isFolded = false;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  // The "Carpet" tap: folds once; there is no unfolding.
  void FoldCarpet();
};
