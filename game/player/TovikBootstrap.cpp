/*
 * Picks the starting input type and hands one shared property holding it to both the tuner and the
 * settings, while the player receives only the tuner.
 */
#include "player/TovikBootstrap.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "player/input/InputConfig.h"
#include "player/move/core/Player.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/settings/Settings.h"
#include "player/input/settings/SettingsInputTuner.h"

namespace Tovik {

void TovikBootstrap::Awake() {
  InputType t = InputType::Mobile;
  if (InputConfig* config = inputConfigData.get()) t = config->GetCurrentInputType();
  else engine::Log::Error("TovikBootstrap has no inputConfigData; starting with touch input.");
  // Made before the reference check below, so the property exists even when the wiring stops
  // there.
  currentInputType = std::make_shared<ReactiveProperty<InputType>>(t);
  PlayerInputTuner* tuner = playerInputTuner.get();
  if (!tuner || !player) {
    engine::Log::Error("TovikBootstrap needs its playerInputTuner and player; the player stays still.");
    return;
  }
  tuner->Initialize(currentInputType);
  // The player gets a tuner that has already been given the input type.
  player->Initialize(tuner);
  // Settings are optional; without them the tuner and player are still wired.
  if (Settings* s = settings.get()) s->Initialize(tuner, settingsInputTuner.get(), currentInputType);
}

void TovikBootstrap::Reflect(engine::Reflector& r) {
  r.field("inputConfigData", inputConfigData);        // "data/InputConfig"
  r.field("playerInputTuner", playerInputTuner);      // on the player
  r.field("settingsInputTuner", settingsInputTuner);  // the panel toggle chooser
  r.field("player", player);
  r.field("settings", settings);
}

}  // namespace Tovik
