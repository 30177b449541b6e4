/*
 * Plays a configured state on the Animator of an Enemy collider that enters or leaves; both
 * trigger actions go through PlayOn, which ignores colliders with other tags.
 */
#include "world/props/PlayTriggerAnimation.h"

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/reflect.h"

void PlayTriggerAnimation::Reflect(engine::Reflector& r) {
  r.field("TriggerEnterAnim", TriggerEnterAnim);  // animation state, configured
  r.field("TriggerExitAnim", TriggerExitAnim);    // animation state, configured
  r.field("animator", animator);                  // kept from the last event; default none
}

void PlayTriggerAnimation::OnTriggerEnterAction(engine::Collider& other) { PlayOn(other, TriggerEnterAnim); }

void PlayTriggerAnimation::OnTriggerExitAction(engine::Collider& other) { PlayOn(other, TriggerExitAnim); }

void PlayTriggerAnimation::PlayOn(engine::Collider& other, const std::string& state) {
  if (!other.CompareTag("Enemy")) return;
  // Looked up afresh at each event, so different enemies can use one volume; a failed lookup also
  // clears the Animator kept from before.
  animator = other.GetComponent<engine::Animator>();
  if (!animator) {
    engine::Log::Warning("PlayTriggerAnimation \"" + name() + "\": the Enemy \"" + other.name() +
                         "\" has no Animator on its own object; put the collider beside her Animator");
    return;
  }
  animator->Play(state);
}
