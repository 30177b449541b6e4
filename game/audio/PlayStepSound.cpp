/*
 * Plays one footstep per call, copying the current sound preference to the channel's mute each
 * time.
 */
#include "audio/PlayStepSound.h"

#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "engine/reflect.h"
#include "flow/GameManager.h"

void PlayStepSound::Reflect(engine::Reflector& r) {
  r.field("AS", AS);  // step channel (AudioSource)
}

void PlayStepSound::PlayMomStepSound() {
  GameManager* gm = GameManager::Instance.get();
  if (!AS || !gm || !gm->SoundData) return;
  AS->mute = !SoundManager::IsEnabled();
  AS->clip = isLefftRight ? gm->SoundData->_MomLeftStepsSound : gm->SoundData->_MomRightStepsSound;
  AS->Play();
  // The side changes only after a step was started, so an early return keeps the turn.
  isLefftRight = !isLefftRight;
}
