#include "world/house/CarryButtons.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "tasks/PlayerManager.h"

namespace {
using engine::Vector3;

// A throw needs this much open floor ahead of him, or the crate would land at his feet.
constexpr float kShortestThrow = 0.8f;
// How far below the throw's end the floor is looked for.
constexpr float kFloorSearch = 6.0f;

// Walls, floors and furniture: not the boy himself, nor trigger volumes.
int SolidLayers() { return engine::Physics::DefaultRaycastLayers & ~engine::LayerMask::GetMask({"Player"}); }

void Show(engine::SceneObject* button, bool shown) {
  if (button && button->activeSelf() != shown) button->SetActive(shown);
}
}  // namespace

void CarryButtons::Reflect(engine::Reflector& r) {
  r.field("playerManager", playerManager);  // PlayerManager on the player
  r.field("package", package);              // the crate (with Package and Rigidbody)
  r.field("carryButton", carryButton);      // scene object shown beside the crate
  r.field("dropButton", dropButton);        // scene object shown while carrying
  r.field("throwButton", throwButton);      // scene object shown while carrying
  r.field("view", view);                    // the player's camera
  r.field("controls", controls);            // the control canvas
  r.field("carryReach", carryReach);        // default 1.5
  r.field("throwDistance", throwDistance);  // default 4
  r.field("throwTime", throwTime);          // default 0.8
  r.field("landSound", landSound);          // clip id, e.g. "clips/CrateLand"
}

bool CarryButtons::InReach() const {
  if (!package || !view) return false;
  // The camera's root is the boy.
  Vector3 apart = package->transform()->position() - view->transform()->root()->position();
  apart.y = 0;
  return apart.magnitude() <= carryReach;
}

void CarryButtons::Update() {
  const bool usable = !controls || controls->activeInHierarchy();
  const bool holding = playerManager && playerManager->HoldingSomthing;
  const bool flying = playerManager && playerManager->PackageInFlight();
  Show(dropButton.get(), usable && holding);
  Show(throwButton.get(), usable && holding);
  Show(carryButton.get(), usable && !holding && !flying && InReach());
}

void CarryButtons::Carry() {
  if (playerManager && package && !playerManager->HoldingSomthing && InReach())
    playerManager->PickUpPackage(package.get());
}

void CarryButtons::Drop() {
  if (playerManager) playerManager->DropPackage();
}

bool CarryButtons::LandingPoint(Vector3 from, Vector3 ahead, float halfWidth, float lift, Vector3& landing) const {
  ahead.y = 0;
  if (ahead.sqrMagnitude() < 1e-6f) return false;
  ahead = ahead.normalized();
  const int solid = SolidLayers();
  constexpr auto kNoTriggers = engine::QueryTriggerInteraction::Ignore;
  float reach = throwDistance;
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(from, ahead, hit, throwDistance + halfWidth, solid, kNoTriggers))
    reach = std::min(reach, hit.distance - halfWidth - 0.05f);
  if (reach < kShortestThrow) return false;
  const Vector3 over = from + ahead * reach;
  if (!engine::Physics::Raycast(over, Vector3::down(), hit, kFloorSearch, solid, kNoTriggers)) return false;
  landing = hit.point + Vector3::up() * lift;
  return true;
}

void CarryButtons::Throw() {
  if (!playerManager || !playerManager->HoldingSomthing || !package || !view) return;
  engine::Transform* crate = package->transform();
  engine::Transform* eye = view->transform();
  // Measured from above his feet at the crate's height, so a wall he stands against counts.
  Vector3 from = eye->position();
  from.y = crate->position().y;
  float halfWidth = 0.25f, lift = 0.25f;
  if (auto* box = package->GetComponent<engine::BoxCollider>()) {
    const Vector3 size = Vector3::Scale(box->size, crate->lossyScale());
    halfWidth = std::max(size.x, size.z) * 0.5f;
    lift = size.y * 0.5f - box->center.y * crate->lossyScale().y;
  }
  Vector3 landing;
  if (!LandingPoint(from, eye->forward(), halfWidth, lift, landing)) {
    // Facing a wall: there is nowhere to throw it, so it is let down where it is.
    playerManager->DropPackage();
    return;
  }
  engine::Ref<CarryButtons> self(this);
  playerManager->ThrowPackage(landing, throwTime, [self] {
    if (!self || !self->landSound) return;
    if (SoundManager* sounds = SoundManager::instance.get()) sounds->Play(self->landSound.get());
  });
}
