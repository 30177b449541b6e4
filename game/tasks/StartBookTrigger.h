#pragma once
// The study book at the boy's desk: open while he stands at it, closing when he walks away.
#include "engine/object.h"
#include "world/props/TriggerHandler.h"

class StartBookTrigger : public TriggerHandler {
 public:
  engine::Ref<engine::SceneObject> OpeningBook;  // the book opening or open
  engine::Ref<engine::SceneObject> ClosingBook;  // the book closing

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnTriggerEnterAction(engine::Collider& other) override;
  void OnTriggerExitAction(engine::Collider& other) override;
  // 0.3 s after he leaves: the closing sound, and the closing book goes.
  void DisableBook();

 private:
  void Open();
};
