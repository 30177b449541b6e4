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
  lastPointer_ = wheelTouchPosition - wheelCenter;
}

// The turn from one pointer direction to the next, clockwise positive. On one side of the
// centre it equals the change of the angle from straight up; unlike that change it stays right
// when a step crosses the vertical through the centre, so a full circle comes to 360.
float RotatingObjectController::ClockwiseDegrees(engine::Vector2 from, engine::Vector2 to) {
  const float cross = from.x * to.y - from.y * to.x;  // positive: counter-clockwise (y up)
  const float dot = engine::Vector2::Dot(from, to);
  if (cross == 0.0f && dot == 0.0f) return 0.0f;
  return -std::atan2(cross, dot) * engine::Mathf::Rad2Deg;
}

void RotatingObjectController::OnDrag(engine::PointerEventData& eventData) {
  eventData.Use();
  wheelTouchPosition = eventData.position;
}

void RotatingObjectController::OnPointerUp(engine::PointerEventData&) { isWheelPressed = false; }

void RotatingObjectController::Update() {
  // A wheel configured with no range gives no output rather than a division by zero.
  rotationInput =
      maxRotationAngle != 0.0f ? std::nearbyint(currentRotationAngle / maxRotationAngle * 100.0f) / 100.0f : 0.0f;
  if (isWheelPressed) {
    const float angle = PointerAngle(wheelTouchPosition);
    const engine::Vector2 pointer = wheelTouchPosition - wheelCenter;
    if (pointer.magnitude() > centerDeadZoneRadius) currentRotationAngle += ClockwiseDegrees(lastPointer_, pointer);
    tempRotationAngle = angle;
    lastPointer_ = pointer;
  }
  if (wheel) wheel->transform()->setEulerAngles({0.0f, 0.0f, -currentRotationAngle});
  if (rotatingObject) rotatingObject->transform()->setLocalEulerAngles({-currentRotationAngle, 0.0f, 0.0f});
}
