/*
 * Samples the pressing pointer in each physics step and smooths its movement, so a finger held
 * still reads as zero movement.
 */
#include "player/control/TouchField.h"

#include "engine/input.h"
#include "engine/time.h"

namespace Tovik {

using engine::Vector2;

void TouchField::OnPointerDown(engine::PointerEventData& eventData) {
  isPressed = true;
  // Starting from the press point keeps the first step from measuring a jump from the last drag.
  pointerOld = eventData.position;
  pointerId = eventData.pointerId;
}

void TouchField::OnPointerUp(engine::PointerEventData&) {
  isPressed = false;
  touchDist = Vector2::zero();
}

void TouchField::FixedUpdate() {
  if (isPressed) {
    // The finger is looked up by its id: the list's order changes as other fingers lift.
    Vector2 position = pointerOld;
    // Negative ids belong to the mouse.
    if (pointerId < 0) {
      engine::Vector3 m = engine::Input::mousePosition();
      position = {m.x, m.y};
    } else {
      for (const engine::Touch& t : engine::Input::touches())
        if (t.fingerId == pointerId) position = t.position;
    }
    touchDist = position - pointerOld;
    pointerOld = position;
  } else {
    touchDist = Vector2::zero();
  }
  // With speed 10 and 0.02 s steps a fifth of the gap closes each time: a steady 10 pixels gives
  // 2, then 3.6.
  smoothedTouchDist += (touchDist - smoothedTouchDist) *
                       engine::Mathf::Clamp(engine::Time::fixedDeltaTime * smoothSpeed, 0.0f, 1.0f);
}

void TouchField::Reflect(engine::Reflector& r) {
  r.field("smoothSpeed", smoothSpeed);  // per second, default 10
}

}  // namespace Tovik
