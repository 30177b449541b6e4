#pragma once
// The dog's meat box: with the meat selected in the inventory, a tap puts it down; the dog
// walks to it and eats, its trigger areas go off for good, and that is saved.
#include <vector>

#include "engine/object.h"

class DogController;

class MeatBox : public engine::Behaviour {
 public:
  static constexpr const char* PrefsKey = "DogStateData";

  engine::Ref<DogController> _dogController;
  engine::Ref<engine::SceneObject> Meat;                            // shown at the dog's MeatPosition
  int MeatID = 0;                                                   // the meat's inventory number
  std::vector<engine::Ref<engine::SceneObject>> DetectingColliders;  // the dog's trigger areas

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  // The "Meat" tap.
  void EnableMeat();
  void SaveGameState(bool isMeatActive);
  void LoadGameState();

 private:
  void SwitchOffDetectors();
};
