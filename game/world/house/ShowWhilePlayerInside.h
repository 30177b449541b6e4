#pragma once
// Shows an object only while the boy stands in this object's trigger volume and, when an item
// number is given, only while that item is the one selected in the inventory: the dig button at
// the dig site shows while he stands there with the shovel in hand. With `controls` given, only
// while those show too: his controls go while he is caught or looks at something in his hands.
#include "engine/object.h"
#include "engine/physics.h"

class ShowWhilePlayerInside : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> target;  // shown and hidden; hidden before the first frame
  int requiredItemID = -1;                  // inventory number that must be selected; -1: none needed
  engine::Ref<engine::SceneObject> controls;  // the control canvas; none: no such condition

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  bool ItemInHand() const;
  bool inside_ = false;
};
