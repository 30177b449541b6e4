#pragma once
// The look area: how far the pressing finger moves per physics step, smoothed.
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace Tovik {

class TouchField : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  engine::Vector2 touchDist;          // pixels moved during the last physics step
  engine::Vector2 smoothedTouchDist;  // pixels, smoothed
  engine::Vector2 pointerOld;         // pixels
  bool isPressed = false;
  float smoothSpeed = 10.0f;          // per second
  int pointerId = 0;

  // Dragging up gives a negative y, so it reads as pitch.
  engine::Vector2 GetSwipeDirection() const { return {smoothedTouchDist.x, -smoothedTouchDist.y}; }

  void FixedUpdate() override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  void Reflect(engine::Reflector& r) override;
};

}  // namespace Tovik
