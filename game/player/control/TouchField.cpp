#include "player/control/TouchField.h"

#include "engine/input.h"
#include "engine/time.h"

namespace Tovik {

using engine::Vector2;

void TouchField::OnPointerDown(engine::PointerEventData& eventData) {
  isPressed = true;
  pointerOld = eventData.position;
  pointerId = eventData.pointerId;
}

void TouchField::OnPointerUp(engine::PointerEventData&) {
  isPressed = false;
  touchDist = Vector2::zero();
}

void TouchField::FixedUpdate() {
  if (isPressed) {
    // The pointer id doubles as an index into the touch list; the mouse when it is not one.
    const auto& touches = engine::Input::touches();
    Vector2 position;
    if (pointerId >= 0 && static_cast<size_t>(pointerId) < touches.size()) {
      position = touches[static_cast<size_t>(pointerId)].position;
    } else {
      engine::Vector3 m = engine::Input::mousePosition();
      position = {m.x, m.y};
    }
    touchDist = position - pointerOld;
    pointerOld = position;
  } else {
    touchDist = Vector2::zero();
  }
  smoothedTouchDist += (touchDist - smoothedTouchDist) *
                       engine::Mathf::Clamp(engine::Time::fixedDeltaTime * smoothSpeed, 0.0f, 1.0f);
}

void TouchField::Reflect(engine::Reflector& r) {
  r.field("smoothSpeed", smoothSpeed);  // per second, default 10
}

}  // namespace Tovik
