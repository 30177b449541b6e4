#pragma once
// A clip of the gameplay scene's clip set, played once on the shared effects channel; nothing
// when the scene has no clip set or no sound manager.
#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "flow/GameManager.h"

namespace tasks {

inline void PlayClip(engine::Ref<engine::AudioClip> SoundsData::*clip) {
  SoundsData* clips = GameManager::Clips();
  if (clips && SoundManager::instance) SoundManager::instance->Play((clips->*clip).get());
}

}  // namespace tasks
