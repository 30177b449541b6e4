#pragma once
// The on-screen movement stick: fixed or following the finger, fading after release, with
// W/A/S/D press edges as a fallback, and the first-move tutorial that holds the mother's
// countdown until the boy has moved.
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace Tovik {

class Joystick : public engine::Behaviour,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IDragHandler {
 public:
  // Raised with the stick value on every change.
  engine::Event<engine::Vector2> OnJoystickDragged;
  engine::Ref<engine::Image> joystick;  // the base; its rectangle is the stick area
  engine::Ref<engine::Image> handle;    // the knob, a child of the base
  float timeToFadeIn = 0.5f;            // smooth time of the fade after release, s
  bool fixedJoystick = false;           // false: a press moves the base under the finger
  bool fadingJoystick = true;           // invisible until pressed, fades after release
  engine::Vector2 InputV;
  engine::Color mainColor = engine::Color::white();
  engine::Vector2 StartJoystick;        // the base's home
  float currentColorAlpha = 0;          // velocity of the fade smoothing
  engine::Ref<engine::RectTransform> background;
  bool doFade = false;
  engine::Ref<engine::Image> innerCircle;
  engine::Ref<engine::Sprite> SelectedSprite, OrignalSprite;
  engine::Vector3 lastPosition;         // the player's position at start

  void Start() override;
  void Update() override;
  void OnRectTransformDimensionsChange() override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  void ChangeJoystickAlpha(float alpha);
  void EnableTutorial();

  void Reflect(engine::Reflector& r) override;

 private:
  engine::Vector2 BaseSize() const;
  void MoveKnob(engine::Vector2 v);
  void ShowSprite(engine::Sprite* sprite);
  void SetHome();
  void FadingJoystick();
  void UpdateKeyboardInput();
  void Tutorial();
};

}  // namespace Tovik
