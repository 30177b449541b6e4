/*
 * Turns a character towards a target in two ranges of the angle that AngleToPlayer measures from
 * her forward direction. OnAnimatorIK aims the head inside the narrow range, Update turns the body
 * beyond the wide one, and between the two neither moves. Both wait for Start to raise
 * isInitialized.
 */
#include "enemy/CharacterLookAtPlayer.h"

#include "engine/animation.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/time.h"

using engine::Quaternion;
using engine::Vector3;

void CharacterLookAtPlayer::Reflect(engine::Reflector& r) {
  r.field("player", player);                                // object looked at
  r.field("maxHeadTurnAngle", maxHeadTurnAngle);            // degrees, default 60
  r.field("lookAtWeight", lookAtWeight);                    // 0..1, default 1
  r.field("turnSpeed", turnSpeed);                          // factor, default 2
  r.field("bodyRotationThreshold", bodyRotationThreshold);  // degrees, default 150
  r.field("animator", animator);                            // her Animator
  r.field("isInitialized", isInitialized);                  // default false
}

void CharacterLookAtPlayer::Start() { isInitialized = true; }

float CharacterLookAtPlayer::AngleToPlayer() const {
  return Vector3::Angle(transform()->forward(), player->transform()->position() - transform()->position());
}

void CharacterLookAtPlayer::Update() {
  if (!player || !isInitialized) return;
  if (AngleToPlayer() <= bodyRotationThreshold) return;
  Vector3 toPlayer = player->transform()->position() - transform()->position();
  // Dropping the height difference keeps her upright; a target straight above or below then leaves
  // no direction, hence the zero test.
  toPlayer.y = 0.0f;
  const Vector3 flat = toPlayer.normalized();
  if (flat == Vector3::zero()) return;
  // Each frame closes a share of the remaining turn: 0.02 s at speed 2 gives 4 percent.
  transform()->setRotation(Quaternion::Slerp(transform()->rotation(), Quaternion::LookRotation(flat),
                                             engine::Time::deltaTime * turnSpeed));
}

void CharacterLookAtPlayer::OnAnimatorIK(int /*layer*/) {
  if (!player || !isInitialized || !animator) return;
  if (AngleToPlayer() < maxHeadTurnAngle) {
    animator->SetLookAtWeight(lookAtWeight);
    animator->SetLookAtPosition(player->transform()->position());
  } else {
    // Weight 0 releases the head from its last target.
    animator->SetLookAtWeight(0.0f);
  }
}
