#pragma once
// The door registry of the gameplay scene: which lockable doors are still locked, and the
// saved "Door_<n>" = 1 of every door a key has opened, in this run or an earlier one.
#include <map>
#include <string>
#include <vector>

#include "engine/object.h"

class DoorScript;

class DoorInventory : public engine::Behaviour {
 public:
  std::vector<engine::Ref<DoorScript>> doors;             // lockable doors still locked (configured)
  std::vector<engine::Ref<DoorScript>> unlockedDoors;     // unlocked now or found unlocked at start (a set)
  std::map<int, engine::Ref<DoorScript>> doorDictionary;  // doorID -> door, filled at start
  int collectedKeyID = -1;                                // the key number last used on a door

  static std::string PrefsKey(int doorID) { return "Door_" + std::to_string(doorID); }

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  // Unlocks, saves and forgets every still-locked door with this number.
  void CollectKey(int keyID);
  static bool IsDoorUnlocked(int doorID);
  bool IsUnlocked(const DoorScript* door) const;
  // Deletes the saved key of every door still listed; runs before Start on a fresh entry.
  void ClearDoorData();
};
