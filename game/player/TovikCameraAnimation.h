#pragma once
// Head bob and jump/landing animations of the camera, driven by the movement condition.
#include <string>

#include "engine/object.h"
#include "player/PlayerData.h"

namespace engine { class Animator; }

namespace Tovik {

class Player;

class TovikCameraAnimation : public engine::Behaviour {
 public:
  static constexpr const char* MoveParameterName = "Move";  // float: 0 idle, 0.5 walk, 1 run
  static constexpr const char* JumpNameAnimation = "Jump";  // trigger
  static constexpr const char* FellNameAnimation = "Fell";  // state played on a hard landing

  engine::Ref<Player> player;
  float changeAnimationSpeed = 3.0f;  // per second
  float timeToFallAnimation = 0.6f;   // s in the air before a landing plays "Fell"
  float blendAnimation = 0;
  float currentBlendAnimation = 0;
  float fallTime = 0;  // s in the air; counts while above 0

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnMoveAnimation(MoveConditions condition);

  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::Animator> animator_;
  engine::Ref<Player> subscribed_;  // the player whose event we are on
};

}  // namespace Tovik
