#pragma once
// Game-wide run-time flags shared by several subsystems, and small accessors of the
// preferences store. Static only: the flags live for the whole run and survive scene loads.
#include <string>

class ApplicationManager {
 public:
  ApplicationManager() = delete;

  // Run-time copy of the vibration preference (nothing vibrates yet).
  static inline bool isVibrationOnoff = false;
  // Taps on the world are ignored while set (inspection, catch, settings screen).
  static inline bool disableTouch = false;
  // The floor under the player; at most one is set, all clear until the first surface is seen.
  static inline bool isOnGrass = false;
  static inline bool isOnCarpet = false;
  static inline bool isOnConcrete = false;
  // Name of the last area the player entered; empty at start.
  static inline std::string LastStayArea;
  // One-shot request to clear saved door and target progress; cleared by its reader.
  static inline bool isDeleteData = false;

  // True exactly when the key holds the int 1; `defaultValue` when the key is absent.
  static bool GetBool(const std::string& key, bool defaultValue);
  // Stored as the int 1 or 0.
  static void SetBool(const std::string& key, bool value);
  // The stored int, 0 when absent.
  static int GetInt(const std::string& key);
  static void SetInt(const std::string& key, int val);
  static bool HasKey(const std::string& key);

  // Clears the three surface flags, then sets the one named "Grass", "Carpet" or "Concrete".
  static void UpdateSurfaceState(const std::string& surfaceType);

  // Back to program-start values (tests start each case from a fresh run).
  static void ResetForTests();
};
