/*
 * Registers the player types with the engine's component registry, each under a string name, so
 * they can be reached by name instead of by C++ type. PlayerData and InputConfig go in as assets,
 * the others as components, and some components also expose methods by name. The strings are
 * separate from the C++ identifiers: renaming a class leaves its string alone, and changing a
 * string breaks whatever still uses the old one.
 */
#include "engine/content.h"
#include "player/simple/CameraCollision.h"
#include "player/simple/FirstPersonController.h"
#include "player/input/InputConfig.h"
#include "player/control/Joystick.h"
#include "player/input/player/MobilePlayerInputHandler.h"
#include "player/input/settings/MobileSettingsInputHandler.h"
#include "player/input/player/OldPlayerInputHandler.h"
#include "player/input/settings/OldSettingsInputHandler.h"
#include "player/move/core/Player.h"
#include "player/PlayerData.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/control/RunField.h"
#include "player/layout/TouchLayout.h"
#include "player/layout/TouchLayoutEditor.h"
#include "player/settings/LookInversionSetup.h"
#include "player/settings/Settings.h"
#include "player/input/settings/SettingsInputTuner.h"
#include "player/simple/SitStandToggle.h"
#include "player/control/TouchField.h"
#include "player/TovikBootstrap.h"
#include "player/TovikCameraAnimation.h"
#include "player/camera/TovikCameraRotation.h"
#include "player/TovikPushObject.h"

namespace game {
void RegisterPlayer(engine::ComponentRegistry& registry) {
  using namespace Tovik;
  registry.RegisterAsset<PlayerData>("PlayerData");
  registry.RegisterAsset<InputConfig>("InputConfig");

  registry.Register<Player>("Player");
  registry.Register<PlayerInputTuner>("PlayerInputTuner");
  // The method name is plain text, so the compiler checks only the member pointer beside it: a
  // typo in the string still builds.
  registry.Register<MobilePlayerInputHandler>("MobilePlayerInputHandler").Method("SetJumpInput", &MobilePlayerInputHandler::SetJumpInput);
  registry.Register<OldPlayerInputHandler>("OldPlayerInputHandler");
  registry.Register<Joystick>("Joystick");
  registry.Register<RunField>("RunField");
  registry.Register<TouchField>("TouchField");
  registry.Register<TovikCameraRotation>("TovikCameraRotation");
  registry.Register<TovikCameraAnimation>("TovikCameraAnimation");
  registry.Register<TovikPushObject>("TovikPushObject");
  registry.Register<TovikBootstrap>("TovikBootstrap");
  registry.Register<Settings>("Settings").Method("OnOpenSettings", &Settings::OnOpenSettings);
  // LookInversionSetup also adds these two methods to its own buttons in OnEnable. A click that
  // reached one by both routes would flip the setting twice and end where it began.
  registry.Register<LookInversionSetup>("LookInversionSetup")
      .Method("ToggleHorizontal", &LookInversionSetup::ToggleHorizontal)
      .Method("ToggleVertical", &LookInversionSetup::ToggleVertical);
  registry.Register<TouchLayout>("TouchLayout");
  registry.Register<TouchLayoutEditor>("TouchLayoutEditor")
      .Method("Open", &TouchLayoutEditor::Open)
      .Method("Save", &TouchLayoutEditor::Save)
      .Method("Reset", &TouchLayoutEditor::Reset)
      .Method("Cancel", &TouchLayoutEditor::Cancel);
  // This type has no header of its own in the list above; it comes in through one of the others.
  registry.Register<TouchLayoutFrame>("TouchLayoutFrame");
  registry.Register<SettingsInputTuner>("SettingsInputTuner");
  registry.Register<MobileSettingsInputHandler>("MobileSettingsInputHandler");
  registry.Register<OldSettingsInputHandler>("OldSettingsInputHandler");

  registry.Register<FirstPersonController>("FirstPersonController");
  registry.Register<CameraCollision>("CameraCollision");
  registry.Register<SitStandToggle>("SitStandToggle").Method("ToggleSitStand", &SitStandToggle::ToggleSitStand);
}
}  // namespace game
