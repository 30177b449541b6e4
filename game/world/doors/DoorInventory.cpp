/*
 * Moves doors from the locked list to the unlocked one, at start from saved flags and later when a
 * key with the matching ID is collected. Each unlock is saved under a key made from the door's ID,
 * which is how Start restores it in the next run.
 */
#include "world/doors/DoorInventory.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflect.h"
#include "world/doors/DoorScript.h"

void DoorInventory::Reflect(engine::Reflector& r) {
  r.field("doors", doors);                    // list of DoorScript: every lockable door
  r.field("collectedKeyID", collectedKeyID);  // default -1
}

void DoorInventory::Start() {
  for (const auto& door : doors) {
    if (!door) continue;
    // Doors that share an ID share one slot here and the last one stays, while CollectKey opens
    // each listed door with that ID.
    doorDictionary[door->doorID] = door;
    if (IsDoorUnlocked(door->doorID)) {
      door->keySystem.isUnlock = true;
      if (!IsUnlocked(door.get())) unlockedDoors.push_back(door);
    }
  }
  // Null entries are kept; only doors now in unlockedDoors leave the list.
  std::erase_if(doors, [this](const auto& door) { return door && IsUnlocked(door.get()); });
}

bool DoorInventory::IsUnlocked(const DoorScript* door) const {
  return std::any_of(unlockedDoors.begin(), unlockedDoors.end(), [door](const auto& d) { return d.get() == door; });
}

bool DoorInventory::IsDoorUnlocked(int doorID) { return engine::Prefs::GetInt(PrefsKey(doorID), 0) == 1; }

void DoorInventory::CollectKey(int keyID) {
  collectedKeyID = keyID;
  engine::Log::Info("Collected Key with ID: " + std::to_string(keyID));
  // Collected first and changed after, so the list is not changed while it is walked.
  std::vector<DoorScript*> opened;
  for (const auto& door : doors) {
    // Key 3 with doors 1, 3 and 3 opens both doors numbered 3; a key that matches none changes
    // only collectedKeyID.
    if (!door || door->doorID != keyID) continue;
    engine::Prefs::SetInt(PrefsKey(keyID), 1);
    engine::Log::Info("Door with ID: " + std::to_string(keyID) + " unlocked!");
    opened.push_back(door.get());
  }
  for (DoorScript* door : opened) {
    door->keySystem.isUnlock = true;
    if (!IsUnlocked(door)) unlockedDoors.emplace_back(door);
  }
  std::erase_if(doors, [&opened](const auto& door) {
    return std::find(opened.begin(), opened.end(), door.get()) != opened.end();
  });
  engine::Prefs::Save();
}

void DoorInventory::ClearDoorData() {
  for (const auto& door : doors)
    if (door) engine::Prefs::DeleteKey(PrefsKey(door->doorID));
  engine::Prefs::Save();
}
