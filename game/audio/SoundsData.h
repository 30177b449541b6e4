/*
 * Holds shared references to effect clips as plain public data with no playback logic of its own.
 * Users read the members directly, and Reflect is the one place that links them to stored names.
 */
#pragma once
// Every named effect clip the gameplay plays, in one data asset ("data/SoundsData").
#include "engine/audio.h"
#include "engine/content.h"

class SoundsData : public engine::DataAsset {
 public:
  using Clip = engine::Ref<engine::AudioClip>;
  // A clip added here also needs its line in Reflect, or the asset cannot fill it.
  Clip _BellSound;
  Clip _KeyDropSound;
  Clip _BookOpenSound;
  Clip _BookClosedSound;
  Clip _InventryPickupSound;
  Clip _ItemPickupSound;
  Clip _HintSound;
  Clip _MomPunishmentStartSound;
  Clip _MomPunishmentEndSound;
  Clip _MomSlapSound;
  Clip _MomDetectionSound;
  Clip _MomBellTriggerSound;
  Clip _MomOutsideGoingSound;
  Clip _MomLeftStepsSound;
  Clip _MomRightStepsSound;
  Clip _DirtCleanSound;
  Clip DogBarking;
  Clip CheckBoy;
  Clip GoToRoom;
  Clip DontNotice;
  Clip WaitASec;
  Clip SonInRoom;
  Clip TryingToEscape;
  Clip momChat1;
  Clip momChat2;
  Clip momChat3;
  Clip momChat4;
  Clip momChat5;
  Clip clockSound;
  Clip TrainSound;

  void Reflect(engine::Reflector& r) override;
};
