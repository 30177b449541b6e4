#include "player/TovikCameraRotation.h"

#include "engine/reflect.h"
#include "player/PlayerInputTuner.h"

namespace Tovik {

void TovikCameraRotation::SetRotation(float angle) {
  _lookDirection = engine::Mathf::Clamp(angle, rangeCameraRotation.x, rangeCameraRotation.y);
}

void TovikCameraRotation::Update() {}

void TovikCameraRotation::Reflect(engine::Reflector& r) {
  r.field("inputTuner", inputTuner);                    // the tuner on the player's object
  r.field("rangeCameraRotation", rangeCameraRotation);  // degrees [lowest, highest], default [-90, 90]
}

}  // namespace Tovik
