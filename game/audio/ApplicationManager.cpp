/*
 * Keeps booleans as integers in the preferences store, and holds run-time flags that are not saved
 * by the code here.
 */
#include "audio/ApplicationManager.h"

#include "engine/prefs.h"

using engine::Prefs;

bool ApplicationManager::GetBool(const std::string& key, bool defaultValue) {
  // The presence test tells an absent key from a stored 0: with a default of true, an absent key
  // gives true, but 0 gives false, and so does 2.
  if (!Prefs::HasKey(key)) return defaultValue;
  return Prefs::GetInt(key, 0) == 1;
}

void ApplicationManager::SetBool(const std::string& key, bool value) { Prefs::SetInt(key, value ? 1 : 0); }

int ApplicationManager::GetInt(const std::string& key) { return Prefs::GetInt(key, 0); }

void ApplicationManager::SetInt(const std::string& key, int val) { Prefs::SetInt(key, val); }

bool ApplicationManager::HasKey(const std::string& key) { return Prefs::HasKey(key); }

void ApplicationManager::UpdateSurfaceState(const std::string& surfaceType) {
  // Clearing first keeps the flags exclusive; a name such as "Wood" leaves all three clear.
  isOnGrass = false;
  isOnCarpet = false;
  isOnConcrete = false;
  if (surfaceType == "Grass") {
    isOnGrass = true;
  } else if (surfaceType == "Carpet") {
    isOnCarpet = true;
  } else if (surfaceType == "Concrete") {
    isOnConcrete = true;
  }
}

void ApplicationManager::ResetForTests() {
  isVibrationOnoff = false;
  disableTouch = false;
  isOnGrass = false;
  isOnCarpet = false;
  isOnConcrete = false;
  LastStayArea.clear();
  isDeleteData = false;
}
