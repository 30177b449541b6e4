#pragma once
// What the player carries: a package held at the carry point in front of his view, dropped
// under physics, or thrown along an arc.
#include <functional>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace engine {
class Rigidbody;
}
class Package;

class PlayerManager : public engine::Behaviour {
 public:
  engine::Ref<Package> package;                  // the package carried, if any
  engine::Ref<engine::SceneObject> PickupPoint;  // where it sits; a child of the player's view
  bool HoldingSomthing = false;                  // something is carried

  void Reflect(engine::Reflector& r) override;

  // Takes the package into the hands. Ignored while carrying; a package without a Rigidbody
  // or a Package component is refused with a warning.
  void PickUpPackage(engine::SceneObject* packageObject);
  // Lets the carried package fall where it is. Nothing happens when nothing is carried.
  void DropPackage();
  // Throws `item` to `targetPosition` in `duration` seconds along an arc that peaks 1 unit
  // above the midpoint. The flight, for a caller that wants to know when it lands.
  engine::Sequence AnimateProjectile(engine::SceneObject* item, engine::Vector3 targetPosition, float duration);
  // Lets go of the carried package in a throw: it flies untouched to `targetPosition` and there
  // is left to physics, then `onLanded` runs. Nothing happens when nothing is carried.
  void ThrowPackage(engine::Vector3 targetPosition, float duration, std::function<void()> onLanded = {});
  // A thrown package still in the air.
  bool PackageInFlight() const { return flight_.IsActive(); }

 private:
  engine::Ref<engine::Rigidbody> packageBody_;  // the carried package's body, between pick-up and drop
  engine::Tween carryMove_;
  engine::Tween carryTurn_;
  engine::Sequence flight_;
};
