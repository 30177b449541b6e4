#include "engine/content.h"
#include "player/CameraCollision.h"
#include "player/FirstPersonController.h"
#include "player/InputConfig.h"
#include "player/Joystick.h"
#include "player/MobilePlayerInputHandler.h"
#include "player/MobileSettingsInputHandler.h"
#include "player/OldPlayerInputHandler.h"
#include "player/OldSettingsInputHandler.h"
#include "player/Player.h"
#include "player/PlayerData.h"
#include "player/PlayerInputTuner.h"
#include "player/RunField.h"
#include "player/Settings.h"
#include "player/SettingsInputTuner.h"
#include "player/SitStandToggle.h"
#include "player/TouchField.h"
#include "player/TovikBootstrap.h"
#include "player/TovikCameraAnimation.h"
#include "player/TovikCameraRotation.h"
#include "player/TovikPushObject.h"

namespace game {
void RegisterPlayer(engine::ComponentRegistry& registry) {
  using namespace Tovik;
  registry.RegisterAsset<PlayerData>("PlayerData");
  registry.RegisterAsset<InputConfig>("InputConfig");

  registry.Register<Player>("Player");
  registry.Register<PlayerInputTuner>("PlayerInputTuner");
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
  registry.Register<SettingsInputTuner>("SettingsInputTuner");
  registry.Register<MobileSettingsInputHandler>("MobileSettingsInputHandler");
  registry.Register<OldSettingsInputHandler>("OldSettingsInputHandler");

  registry.Register<FirstPersonController>("FirstPersonController");
  registry.Register<CameraCollision>("CameraCollision");
  registry.Register<SitStandToggle>("SitStandToggle").Method("ToggleSitStand", &SitStandToggle::ToggleSitStand);
}
}  // namespace game
