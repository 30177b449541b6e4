#pragma once
// Turning an inspected object by dragging; an object that hides a key lets it out, once, when
// it is turned upside down: the key grows from nothing beside it, with a sound.
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

class SmoothRotate : public engine::Behaviour {
 public:
  static constexpr float kUpsideDown = 0.9f;     // up·down above this: the top points down (~25.8°)
  static constexpr float kGrowSeconds = 0.5f;    // the revealed key's scale-in

  engine::Vector2 lastTouchPosition;             // pointer of the drag's previous frame
  bool isRotating = false;                       // a drag is on
  float rotationSpeed = 1.0f;                    // degrees per pixel
  engine::Quaternion originalRotation;           // world rotation at home, taken at start
  bool isSelected = false;                       // set while inspected
  engine::Ref<engine::SceneObject> keyPrefab;    // the hidden key's template; none: no key
  engine::Ref<engine::SceneObject> keySpawnPoint;
  float spawnDelay = 1.0f;                       // seconds from upside down to the key
  bool hasKeyDropped = false;                    // the key is out (once per object and scene run)

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

  void ResetRotation();
  // Turns by a drag of (dx, dy) pixels: only the larger direction counts.
  void Turn(engine::Vector2 delta);

 private:
  void CheckUpsideDown();
  void Drag();
  engine::Routine RevealKey();
};
