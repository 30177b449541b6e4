#include "player/TovikCameraAnimation.h"

#include "engine/animation.h"
#include "engine/time.h"
#include "player/move/core/Player.h"

namespace Tovik {

void TovikCameraAnimation::Awake() {
  animator_ = GetComponent<engine::Animator>();
  fallTime = 0;
}

void TovikCameraAnimation::OnEnable() {
  if (Player* p = player.get()) {
    p->OnMoveCondition.Add(this, &TovikCameraAnimation::OnMoveAnimation);
    subscribed_ = p;
  }
}

void TovikCameraAnimation::OnDisable() {
  if (Player* p = subscribed_.get()) p->OnMoveCondition.Remove(this, &TovikCameraAnimation::OnMoveAnimation);
  subscribed_ = nullptr;
}

void TovikCameraAnimation::OnMoveAnimation(MoveConditions condition) {
  if (static_cast<int>(condition) > static_cast<int>(MoveConditions::Sit)) return;
  engine::Animator* anim = animator_.get();
  // The air time ends on the ground: also without a Fell, when a jump in the landing frame
  // turns Fall straight into Jump; left running, it would make the next small hop land hard.
  if (condition != MoveConditions::Fall && condition != MoveConditions::Fell) fallTime = 0;
  switch (condition) {
    case MoveConditions::Walk: blendAnimation = 0.5f; break;
    case MoveConditions::Run: blendAnimation = 1.0f; break;
    case MoveConditions::Jump:
      if (anim) anim->SetTrigger(JumpNameAnimation);
      break;
    case MoveConditions::Fell:
      if (fallTime >= timeToFallAnimation && anim) anim->Play(FellNameAnimation);
      fallTime = 0;
      break;
    case MoveConditions::Fall: fallTime += engine::Time::deltaTime; break;
    default: blendAnimation = 0; break;  // Idle, Climb, Sit
  }
}

void TovikCameraAnimation::Update() {
  float dt = engine::Time::deltaTime;
  currentBlendAnimation += (blendAnimation - currentBlendAnimation) * engine::Mathf::Clamp(dt * changeAnimationSpeed, 0.0f, 1.0f);
  if (engine::Animator* anim = animator_.get()) anim->SetFloat(MoveParameterName, currentBlendAnimation);
  if (fallTime > 0) fallTime += dt;
}

void TovikCameraAnimation::Reflect(engine::Reflector& r) {
  r.field("player", player);                              // whose condition drives the camera
  r.field("changeAnimationSpeed", changeAnimationSpeed);  // per second, default 3
  r.field("timeToFallAnimation", timeToFallAnimation);    // s, default 0.6
}

}  // namespace Tovik
