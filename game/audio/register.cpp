/*
 * Enters the audio types in the component registry under the names by which content and lookups
 * find them. Components and the one data asset use separate calls, and chained Method calls expose
 * chosen member functions by name. A type left out here has no registered name, so the content
 * check's lookup by type yields an empty string for it.
 */
#include "audio/DonotDestroyOnLoad.h"
#include "audio/Music.h"
#include "audio/PlayStepSound.h"
#include "audio/SoundManager.h"
#include "audio/SoundPlayer.h"
#include "audio/SoundsData.h"
#include "audio/buttons/ButtonClickSound.h"
#include "audio/buttons/ButtonMusicToggle.h"
#include "audio/buttons/ButtonSoundToggle.h"
#include "audio/buttons/ButtonVibrationToggle.h"
#include "audio/buttons/ButtonHrtfToggle.h"
#include "engine/content.h"

namespace game {
void RegisterAudio(engine::ComponentRegistry& registry) {
  registry.RegisterAsset<SoundsData>("SoundsData");
  // Play is overloaded, so the cast is needed to pick the version without arguments; a bare
  // &Music::Play would be ambiguous.
  registry.Register<Music>("Music")
      .Method("Play", static_cast<void (Music::*)()>(&Music::Play))
      .Method("Stop", &Music::Stop)
      .Method("PlayRendomMusic", &Music::PlayRendomMusic)
      .Method("UpdateSetting", &Music::UpdateSetting);
  registry.Register<SoundManager>("SoundManager")
      .Method("StopLooping", &SoundManager::StopLooping)
      .Method("UpdateSetting", &SoundManager::UpdateSetting);
  registry.Register<SoundPlayer>("SoundPlayer");
  registry.Register<PlayStepSound>("PlayStepSound").Method("PlayMomStepSound", &PlayStepSound::PlayMomStepSound);
  registry.Register<DonotDestroyOnLoad>("DonotDestroyOnLoad");
  // Preference buttons of the settings screen.
  registry.Register<StateOfButton>("StateOfButton");
  registry.Register<ButtonMusicToggle>("ButtonMusicToggle");
  registry.Register<ButtonSoundToggle>("ButtonSoundToggle");
  registry.Register<ButtonVibrationToggle>("ButtonVibrationToggle");
  registry.Register<ButtonHrtfToggle>("ButtonHrtfToggle");
  registry.Register<ButtonClickSound>("ButtonClickSound");
}
}  // namespace game
