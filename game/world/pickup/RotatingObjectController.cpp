#include "world/pickup/RotatingObjectController.h"

#include <cmath>

#include "engine/reflect.h"

void RotatingObjectController::Reflect(engine::Reflector& r) {
  r.field("rotatingObject", rotatingObject);              // object turned by the wheel
  r.field("maxRotationAngle", maxRotationAngle);          // degrees, default 270
  r.field("centerDeadZoneRadius", centerDeadZoneRadius);  // pixels, default 5
  r.field("currentRotationAngle", currentRotationAngle);  // run-time
  r.field("rotationInput", rotationInput);                // run-time output
}

void RotatingObjectController::Awake() { wheel = GetComponent<engine::Image>(); }

void RotatingObjectController::Start() {
  const engine::Vector3 centre = transform()->position();  // a UI object's pivot, in screen pixels
  wheelCenter = {centre.x, centre.y};
}

float RotatingObjectController::PointerAngle(engine::Vector2 pointer) const {
  return engine::Vector2::Angle(engine::Vector2::up(), pointer - wheelCenter);
}

void RotatingObjectController::OnPointerDown(engine::PointerEventData& eventData) {
  eventData.Use();
  isWheelPressed = true;
  wheelTouchPosition = eventData.position;
  tempRotationAngle = PointerAngle(wheelTouchPosition);
}

void RotatingObjectController::OnDrag(engine::PointerEventData& eventData) {
  eventData.Use();
  wheelTouchPosition = eventData.position;
}

void RotatingObjectController::OnPointerUp(engine::PointerEventData&) { isWheelPressed = false; }

void RotatingObjectController::Update() {
  rotationInput = std::nearbyint(currentRotationAngle / maxRotationAngle * 100.0f) / 100.0f;
  if (isWheelPressed) {
    const float angle = PointerAngle(wheelTouchPosition);
    if (engine::Vector2::Distance(wheelTouchPosition, wheelCenter) > centerDeadZoneRadius) {
      // Right of the centre the angle grows clockwise, left of it it shrinks clockwise.
      const float change = angle - tempRotationAngle;
      currentRotationAngle += wheelTouchPosition.x > wheelCenter.x ? change : -change;
    }
    tempRotationAngle = angle;
  }
  if (wheel) wheel->transform()->setEulerAngles({0.0f, 0.0f, -currentRotationAngle});
  if (rotatingObject) rotatingObject->transform()->setLocalEulerAngles({-currentRotationAngle, 0.0f, 0.0f});
}
