#pragma once
// An on-screen wheel: dragging round it turns a configured object, clockwise positive, and
// gives a value for other code to read.
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

class RotatingObjectController : public engine::Behaviour,
                                 public engine::IPointerDownHandler,
                                 public engine::IDragHandler,
                                 public engine::IPointerUpHandler {
 public:
  engine::Ref<engine::SceneObject> rotatingObject;  // turned about its x axis
  float currentRotationAngle = 0.0f;                // degrees, clockwise positive, unclamped
  float maxRotationAngle = 270.0f;                  // angle that gives an output of 1
  float centerDeadZoneRadius = 5.0f;                // pixels around the centre that do not turn
  float rotationInput = 0.0f;                       // current / max, two decimals
  bool isWheelPressed = false;
  engine::Vector2 wheelCenter;                      // screen pixels, taken at start
  engine::Vector2 wheelTouchPosition;               // the pointer while held
  float tempRotationAngle = 0.0f;                   // pointer angle of the previous update
  engine::Ref<engine::Image> wheel;                 // the wheel graphic on this object

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  bool IsWheelPressed() const { return isWheelPressed; }
  float GetRotationInput() const { return rotationInput; }
  // Unsigned degrees between straight up and the pointer as seen from the centre; 0 on it.
  float PointerAngle(engine::Vector2 pointer) const;
  static float ClockwiseDegrees(engine::Vector2 from, engine::Vector2 to);

 private:
  engine::Vector2 lastPointer_;  // pointer of the previous update, from the centre
};
