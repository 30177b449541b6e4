#pragma once
// The package crate's buttons: Carry, shown while the boy stands by the crate, picks it up into
// his hands; Drop lets it fall where he stands; Throw sends it along an arc to the floor a few
// metres ahead, short of any wall, where it lands with a thud. Drop and Throw show while he
// carries it. None shows while his controls are away (caught, or looking at something in his hands).
#include "engine/audio.h"
#include "engine/math.h"
#include "engine/object.h"

class PlayerManager;

class CarryButtons : public engine::Behaviour {
 public:
  engine::Ref<PlayerManager> playerManager;     // on the player
  engine::Ref<engine::SceneObject> package;     // the crate
  engine::Ref<engine::SceneObject> carryButton; // shown while he is within carryReach of the crate
  engine::Ref<engine::SceneObject> dropButton;  // shown while something is carried
  engine::Ref<engine::SceneObject> throwButton; // shown while something is carried
  engine::Ref<engine::SceneObject> view;        // his camera: a throw goes the way he looks
  engine::Ref<engine::SceneObject> controls;    // the control canvas; none: the buttons ignore it
  float carryReach = 1.5f;     // metres, across the floor, from him to the crate
  float throwDistance = 4.0f;  // metres ahead of him where a throw lands on open floor
  float throwTime = 0.8f;      // seconds in the air
  engine::Ref<engine::AudioClip> landSound;  // played on the effects channel as it lands

  void Reflect(engine::Reflector& r) override;
  void Update() override;
  // Button targets.
  void Carry();
  void Drop();
  void Throw();

  // Where a throw from `from` the way `ahead` points comes down: `throwDistance` on, short of
  // the first wall by the crate's half width, on the floor under that point, raised by `lift`
  // (the crate's origin above its base). False when a wall is too close to throw at all.
  bool LandingPoint(engine::Vector3 from, engine::Vector3 ahead, float halfWidth, float lift,
                    engine::Vector3& landing) const;

 private:
  bool InReach() const;
};
