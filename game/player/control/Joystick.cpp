/*
 * Turns touch drags and key presses into one stick vector of length at most 1 and sends it to the
 * OnJoystickDragged listeners, moving the knob and swapping the sprite to match. Start caches the
 * base rectangle that dragging, knob placement and homing work on. A release sets doFade, and
 * Update then fades the images over several frames before it puts the base back home. The same
 * Update polls the keys and runs the first-move check until a saved flag ends it.
 */
#include "player/control/Joystick.h"

#include "enemy/FemaleAI.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "player/move/core/Player.h"
#include "world/TargetIndicatorManager.h"

namespace Tovik {

using engine::Vector2;
using engine::Vector3;

namespace {
// The objective guidance's hint button goes away while the tutorial panel shows.
void HideHintButton(GameManager* gm) {
  TargetIndicatorManager* guidance = gm->_targetIndicatorManager.get();
  if (!guidance || !guidance->hintButton) return;
  guidance->hintButton->gameObject()->SetActive(false);
}
}  // namespace

void Joystick::Start() {
  if (!GetComponentInParent<engine::Canvas>()) engine::Log::Error("Joystick is not in the canvas!");
  mainColor = engine::Color::white();
  if (handle) handle->color = engine::Color::white();
  if (joystick) background = joystick->rectTransform();
  if (fadingJoystick) ChangeJoystickAlpha(0.0f);
  SetHome();
  if (GameManager* gm = GameManager::Instance.get())
    if (Player* p = gm->movementController.get()) lastPosition = p->transform()->position();
}

// A resize can shift the base, so its home is read again; while background is empty nothing is
// stored.
void Joystick::OnRectTransformDimensionsChange() { SetHome(); }

void Joystick::SetHome() {
  if (engine::RectTransform* base = background.get()) {
    Vector3 p = base->localPosition();
    StartJoystick = {p.x, p.y};
  }
}

Vector2 Joystick::BaseSize() const {
  engine::RectTransform* base = background.get();
  return base ? base->rect().size() : Vector2::zero();
}

// Undoes the scaling OnDrag makes: on a base 200 wide, x 0.5 puts the knob 50 from its anchor.
void Joystick::MoveKnob(Vector2 v) {
  Vector2 size = BaseSize();
  if (engine::Image* h = handle.get())
    if (engine::RectTransform* rt = h->rectTransform()) rt->setAnchoredPosition({v.x * size.x / 2, v.y * size.y / 2});
}

void Joystick::ShowSprite(engine::Sprite* sprite) {
  if (engine::Image* img = innerCircle.get()) img->sprite = sprite;
}

void Joystick::OnDrag(engine::PointerEventData& eventData) {
  engine::RectTransform* base = background.get();
  if (!base) return;
  Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(base, eventData.position,
                                                                         eventData.pressEventCamera, local))
    return;
  Vector2 size = base->rect().size();
  if (size.x == 0 || size.y == 0) return;
  // Scales the offset from the pivot so that half the base size reads as 1: on a base 200 wide, 50
  // gives 0.5.
  Vector2 v(2 * local.x / size.x, 2 * local.y / size.y);
  // Caps the length, not each axis, so a drag to a corner is no stronger than a straight one: (1,
  // 1) becomes about (0.71, 0.71).
  if (v.magnitude() > 1.0f) v = v.normalized();
  InputV = v;
  MoveKnob(v);
  OnJoystickDragged.Invoke(InputV);
  ShowSprite(SelectedSprite.get());
}

void Joystick::OnPointerDown(engine::PointerEventData& eventData) {
  doFade = false;
  // The base moves before OnDrag, which measures the finger against the base's new place.
  if (!fixedJoystick)
    if (engine::RectTransform* base = background.get())
      base->setPosition({eventData.position.x, eventData.position.y, 0});
  OnDrag(eventData);
  ChangeJoystickAlpha(1.0f);
  // Set again because OnDrag may return before it reaches its own sprite change.
  ShowSprite(SelectedSprite.get());
}

void Joystick::OnPointerUp(engine::PointerEventData&) {
  doFade = true;
  MoveKnob(Vector2::zero());
  OnJoystickDragged.Invoke(Vector2::zero());
  ShowSprite(OrignalSprite.get());
}

void Joystick::ChangeJoystickAlpha(float alpha) {
  mainColor.a = alpha;
  if (joystick) joystick->color = mainColor;
  if (handle) handle->color = mainColor;
}

void Joystick::Update() {
  FadingJoystick();
  UpdateKeyboardInput();
  Tutorial();
}

void Joystick::FadingJoystick() {
  if (!doFade) return;
  float alpha = joystick ? joystick->color.a : mainColor.a;
  // The damped alpha creeps toward 0, so 0.01 counts as gone; the base goes home only then, which
  // keeps the jump out of sight. A stick that does not fade goes home at once.
  if (alpha <= 0.01f || !fadingJoystick) {
    if (engine::RectTransform* base = background.get()) base->setLocalPosition({StartJoystick.x, StartJoystick.y, 0});
    return;
  }
  ChangeJoystickAlpha(engine::Mathf::SmoothDamp(mainColor.a, 0.0f, currentColorAlpha, timeToFadeIn,
                                                engine::Mathf::Infinity, engine::Time::deltaTime));
}

void Joystick::UpdateKeyboardInput() {
  using engine::Input;
  using engine::KeyCode;
  // Press edges only: holding a key gives one event, and a second key replaces the first.
  Vector2 v;
  if (Input::GetKeyDown(KeyCode::W)) v += {0, 1};
  if (Input::GetKeyDown(KeyCode::S)) v += {0, -1};
  if (Input::GetKeyDown(KeyCode::A)) v += {-1, 0};
  if (Input::GetKeyDown(KeyCode::D)) v += {1, 0};
  // Opposite keys pressed in the same frame cancel out and raise nothing; W with D is scaled to
  // length 1.
  if (v != Vector2::zero()) {
    InputV = v.normalized();
    MoveKnob(InputV);
    OnJoystickDragged.Invoke(InputV);
    ShowSprite(SelectedSprite.get());
  }
  // Checked after the presses, so a release in the same frame has the last word.
  if (Input::GetKeyUp(KeyCode::W) || Input::GetKeyUp(KeyCode::S) || Input::GetKeyUp(KeyCode::A) ||
      Input::GetKeyUp(KeyCode::D)) {
    InputV = Vector2::zero();
    MoveKnob(Vector2::zero());
    OnJoystickDragged.Invoke(Vector2::zero());
    ShowSprite(OrignalSprite.get());
  }
}

void Joystick::Tutorial() {
  // A stored nonzero flag ends the check for later sessions too.
  if (engine::Prefs::GetInt("isTutorial", 0) != 0) return;
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // Compares with the position stored in Start, so the straight distance from there counts, not
  // the path walked.
  if (Player* p = gm->movementController.get())
    if (Vector3::Distance(lastPosition, p->transform()->position()) > 0.5f) EnableTutorial();
  // Until the boy first moves the mother's countdown stays stopped.
  if (FemaleAI* mother = gm->_femaleAI.get()) mother->isTimerActive = false;
}

void Joystick::EnableTutorial() {
  if (GameManager* gm = GameManager::Instance.get()) {
    if (UI_Manager* ui = gm->uI_Manager.get())
      if (engine::SceneObject* panel = ui->TutorialCanvas.get()) panel->SetActive(true);
    HideHintButton(gm);
  }
  engine::Prefs::SetInt("isTutorial", 1);
}

void Joystick::Reflect(engine::Reflector& r) {
  r.field("joystick", joystick);              // base image
  r.field("handle", handle);                  // knob image, child of the base
  r.field("timeToFadeIn", timeToFadeIn);      // s, default 0.5
  r.field("fixedJoystick", fixedJoystick);    // default false
  r.field("fadingJoystick", fadingJoystick);  // default true
  r.field("innerCircle", innerCircle);        // in-use indicator image
  r.field("SelectedSprite", SelectedSprite);  // shown while in use
  r.field("OrignalSprite", OrignalSprite);    // shown while idle
}

}  // namespace Tovik
