/*
 * Registers no fields: the reflection override has an empty body.
 */
#include "player/PlayerInputTuner.h"

namespace Tovik {

void PlayerInputTuner::Reflect(engine::Reflector&) {}

}  // namespace Tovik
