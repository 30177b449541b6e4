#include "player/input/InputConfig.h"

#include "engine/runtime.h"

namespace Tovik {

InputType InputConfig::GetCurrentInputType() const {
  if (adaptationInput) return engine::Application::isMobilePlatform() ? InputType::Mobile : InputType::KeyboardMouse;
  return initialInputType;
}

void InputConfig::Reflect(engine::Reflector& r) {
  r.field("initialInputType", initialInputType);  // "Mobile" or "KeyboardMouse"; used when not adapting
  r.field("adaptationInput", adaptationInput);    // choose by device, default false
}

}  // namespace Tovik
