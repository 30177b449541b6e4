/*
 * Plays the open or close state according to isOpen, then flips that flag.
 */
#include "world/props/ToggleObject.h"

#include "engine/log.h"
#include "engine/reflect.h"

void ToggleObject::Reflect(engine::Reflector& r) {
  r.field("objectAnimator", objectAnimator);          // configured
  r.field("openAnimationName", openAnimationName);    // state, default ""
  r.field("closeAnimationName", closeAnimationName);  // state, default ""
  r.field("isOpen", isOpen);                          // default false
  r.field("keySystem", keySystem);
}

void ToggleObject::Start() {
  // Only a hint in the log: the toggle below works the same with or without a padlock.
  if (keySystem.enabled && !keySystem.LockPrefab)
    engine::Log::Warning(name() + ": you can set a padlock prefab if you want.");
}

void ToggleObject::ToggleFucntionality() {
  if (engine::Animator* animator = objectAnimator.get())
    animator->Play(isOpen ? closeAnimationName : openAnimationName);
  // Flips even without an animator, so the flag counts toggles, not finished animations.
  isOpen = !isOpen;
}
