/*
 * Ties each clip reference of the sounds asset to the name it is stored under. Reflect hands every
 * member to the reflector in turn, and the quoted string, not the C++ identifier, is the stored
 * name.
 */
#include "audio/SoundsData.h"

#include "engine/reflect.h"

// Every field is a clip id ("clips/CheckBoy"); all of them are assigned in the asset.
void SoundsData::Reflect(engine::Reflector& r) {
  // A stored name and its member can be renamed separately, but a changed string no longer matches
  // data saved under the old one. Odd spellings such as "_InventryPickupSound" and the mix with
  // and without a leading underscore therefore have to stay as the data has them.
  r.field("_BellSound", _BellSound);
  r.field("_KeyDropSound", _KeyDropSound);
  r.field("_BookOpenSound", _BookOpenSound);
  r.field("_BookClosedSound", _BookClosedSound);
  r.field("_InventryPickupSound", _InventryPickupSound);
  r.field("_ItemPickupSound", _ItemPickupSound);
  r.field("_HintSound", _HintSound);
  r.field("_MomPunishmentStartSound", _MomPunishmentStartSound);
  r.field("_MomPunishmentEndSound", _MomPunishmentEndSound);
  r.field("_MomSlapSound", _MomSlapSound);
  r.field("_MomDetectionSound", _MomDetectionSound);
  r.field("_MomBellTriggerSound", _MomBellTriggerSound);
  r.field("_MomOutsideGoingSound", _MomOutsideGoingSound);
  r.field("_MomLeftStepsSound", _MomLeftStepsSound);
  r.field("_MomRightStepsSound", _MomRightStepsSound);
  r.field("_DirtCleanSound", _DirtCleanSound);
  r.field("DogBarking", DogBarking);
  r.field("CheckBoy", CheckBoy);
  r.field("GoToRoom", GoToRoom);
  r.field("DontNotice", DontNotice);
  r.field("WaitASec", WaitASec);
  r.field("SonInRoom", SonInRoom);
  r.field("TryingToEscape", TryingToEscape);
  r.field("momChat1", momChat1);
  r.field("momChat2", momChat2);
  r.field("momChat3", momChat3);
  r.field("momChat4", momChat4);
  r.field("momChat5", momChat5);
  r.field("clockSound", clockSound);
  r.field("TrainSound", TrainSound);
}
