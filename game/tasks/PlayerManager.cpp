#include "tasks/PlayerManager.h"

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/trace.h"
#include "tasks/Package.h"

namespace {
constexpr float kCarryTime = 0.5f;  // seconds to bring a package into the hands
constexpr float kArcHeight = 1.0f;  // units above the midpoint at a throw's peak

void SetCollider(engine::SceneObject* object, bool on) {
  if (auto* collider = object->GetComponent<engine::Collider>()) collider->setEnabled(on);
}

void TraceCarry(const engine::SceneObject& package, const char* field, nlohmann::json value) {
  engine::Trace::Emit("state", {{"object", package.name()}, {"field", field}, {"value", std::move(value)}});
}

nlohmann::json Point(engine::Vector3 p) { return {p.x, p.y, p.z}; }
}  // namespace

void PlayerManager::Reflect(engine::Reflector& r) {
  r.field("package", package);          // Package being carried
  r.field("PickupPoint", PickupPoint);  // carry point under the player's view
  r.field("HoldingSomthing", HoldingSomthing);
}

void PlayerManager::PickUpPackage(engine::SceneObject* packageObject) {
  if (!packageObject || HoldingSomthing) return;
  auto* body = packageObject->GetComponent<engine::Rigidbody>();
  auto* marker = packageObject->GetComponent<Package>();
  if (!body || !marker) {
    engine::Log::Warning("PlayerManager can't pick up " + packageObject->name() +
                         ": a package needs a Rigidbody and a Package component");
    return;
  }
  if (!PickupPoint) {
    engine::Log::Warning("PlayerManager has no PickupPoint to hold " + packageObject->name() + " at");
    return;
  }
  // Caught out of the air: the throw ends in his hands.
  flight_.Kill();
  SetCollider(packageObject, false);
  body->isKinematic = true;
  packageBody_ = body;
  package = marker;
  engine::Transform* t = packageObject->transform();
  t->SetParent(PickupPoint->transform(), true);
  carryMove_ = engine::Tween::LocalMove(t, engine::Vector3::zero(), kCarryTime);
  carryTurn_ = engine::Tween::LocalRotate(t, engine::Vector3::zero(), kCarryTime);
  HoldingSomthing = true;
  TraceCarry(*packageObject, "carried", true);
}

void PlayerManager::DropPackage() {
  if (!HoldingSomthing || !package) return;
  // A package dropped while it is still coming into the hands stops where it is.
  carryMove_.Kill();
  carryTurn_.Kill();
  engine::SceneObject* object = package->gameObject();
  object->transform()->SetParent(nullptr, true);
  SetCollider(object, true);
  package = nullptr;
  if (packageBody_) packageBody_->isKinematic = false;
  packageBody_ = nullptr;
  HoldingSomthing = false;
  TraceCarry(*object, "carried", false);
}

engine::Sequence PlayerManager::AnimateProjectile(engine::SceneObject* item, engine::Vector3 targetPosition, float duration) {
  if (!item) return {};
  engine::Transform* t = item->transform();
  const engine::Vector3 peak = (t->position() + targetPosition) * 0.5f + engine::Vector3::up() * kArcHeight;
  return engine::Sequence::Create()
      .Append(engine::Tween::Move(t, peak, duration / 2).SetEase(engine::Ease::OutQuad))
      .Append(engine::Tween::Move(t, targetPosition, duration / 2).SetEase(engine::Ease::InQuad));
}

void PlayerManager::ThrowPackage(engine::Vector3 targetPosition, float duration, std::function<void()> onLanded) {
  if (!HoldingSomthing || !package) return;
  carryMove_.Kill();
  carryTurn_.Kill();
  engine::SceneObject* object = package->gameObject();
  engine::Transform* t = object->transform();
  t->SetParent(nullptr, true);
  // It flies level, turned the way he faces, so it comes down flat.
  t->setRotation(engine::Quaternion::Euler(0, t->eulerAngles().y, 0));
  engine::Ref<engine::SceneObject> thrown(object);
  engine::Ref<engine::Rigidbody> body = packageBody_;
  package = nullptr;
  packageBody_ = nullptr;
  HoldingSomthing = false;
  TraceCarry(*object, "thrown", Point(targetPosition));
  // In the air it passes through nothing (its collider stays off, its body kinematic); landed,
  // it is an ordinary crate again.
  flight_ = AnimateProjectile(object, targetPosition, duration);
  flight_.OnComplete([thrown, body, onLanded = std::move(onLanded)] {
    if (!thrown) return;
    SetCollider(thrown.get(), true);
    if (body) body->isKinematic = false;
    TraceCarry(*thrown, "landed", Point(thrown->transform()->position()));
    if (onLanded) onLanded();
  });
}
