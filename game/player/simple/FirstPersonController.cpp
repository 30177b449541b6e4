/*
 * Turns keyboard and mouse input into walking, crouching, falling and looking for one character
 * capsule. Start finds the capsule and camera and locks the cursor, and Update does the rest every
 * frame. The crouch flag, vertical velocity and pitch carry over between frames; without a capsule
 * only the view still responds.
 */
#include "player/simple/FirstPersonController.h"

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/reflect.h"
#include "engine/time.h"

using engine::Input;
using engine::Mathf;
using engine::Vector3;

void FirstPersonController::Start() {
  controller_ = GetComponent<engine::CharacterController>();
  if (!playerCamera)
    if (engine::Camera* main = engine::Camera::main()) playerCamera = main->gameObject();
  engine::Cursor::lockState = engine::CursorLockMode::Locked;
  currentSpeed = walkSpeed;
}

void FirstPersonController::Update() {
  engine::CharacterController* c = controller_.get();
  float dt = engine::Time::deltaTime;

  if (Input::GetAxis("Mouse ScrollWheel") != 0) {
    // Lasts only for frames with wheel movement, 5 units/s becoming 2.5; crouching ignores it.
    currentSpeed = walkSpeed * scrollSpeedMultiplier;
    isScrolling = true;
  } else {
    currentSpeed = walkSpeed;
    isScrolling = false;
  }

  // Not normalized: a diagonal is faster than a straight line.
  float h = Input::GetAxis("Horizontal");
  float v = Input::GetAxis("Vertical");
  Vector3 d = transform()->right() * h + transform()->forward() * v;
  if (c) c->Move(d * ((isCrouching ? crouchSpeed : currentSpeed) * dt));

  // Toggled after the walk step, so the new speed applies from the next frame.
  if (Input::GetKeyDown(engine::KeyCode::C)) isCrouching = !isCrouching;
  float target = isCrouching ? crouchHeight : standHeight;
  // Clamped so a long frame can't overshoot: at rate 5 and dt 0.02, f is 0.1 and crouching takes
  // height 2 to 1.9.
  float f = Mathf::Clamp(crouchTransitionSpeed * dt, 0.0f, 1.0f);
  if (c) c->height += (target - c->height) * f;
  engine::Transform* cam = playerCamera ? playerCamera->transform() : nullptr;
  if (cam) {
    Vector3 p = cam->localPosition();
    p.y += (target / 2 - p.y) * f;
    cam->setLocalPosition(p);
  }

  if (c) {
    // Stops fall speed building up on the ground, while still pressing the capsule down.
    if (c->isGrounded() && velocity.y < 0) velocity.y = -2.0f;
    velocity.y += gravity * dt;
    c->Move(velocity * dt);
  }

  transform()->Rotate(Vector3::up(), Input::GetAxis("Mouse X") * mouseSensitivity * dt);
  // Accumulated and clamped here, so the view stops at straight up or down.
  cameraPitch = Mathf::Clamp(cameraPitch - Input::GetAxis("Mouse Y") * mouseSensitivity * dt, -90.0f, 90.0f);
  if (cam) cam->setLocalRotation(engine::Quaternion::Euler(cameraPitch, 0, 0));
}

void FirstPersonController::Reflect(engine::Reflector& r) {
  r.field("walkSpeed", walkSpeed);                          // units/s, default 5
  r.field("crouchSpeed", crouchSpeed);                      // units/s, default 2.5
  r.field("gravity", gravity);                              // units/s^2, default -9.81
  r.field("crouchHeight", crouchHeight);                    // default 1
  r.field("standHeight", standHeight);                      // default 2
  r.field("crouchTransitionSpeed", crouchTransitionSpeed);  // per second, default 5
  r.field("mouseSensitivity", mouseSensitivity);            // degrees/s per axis unit, default 100
  r.field("scrollSpeedMultiplier", scrollSpeedMultiplier);  // default 0.5
  r.field("playerCamera", playerCamera);                    // default: the main camera
}
