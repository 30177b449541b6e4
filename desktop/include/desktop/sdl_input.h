#pragma once
// Window events to the engine's input feed (engine::ScriptedInput), the same calls the sim and
// tests make. Positions become pixels with the origin at the bottom left, y up.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>

#include "engine/input.h"
#include "engine/math.h"

namespace desktop {

// The engine key for an SDL key; nullopt for keys the game has no code for.
std::optional<engine::KeyCode> KeyFromSdl(SDL_Keycode key);
// The engine button (0 left, 1 right, 2 middle, 3 back, 4 forward) for an SDL button.
std::optional<int> MouseButtonFromSdl(Uint8 button);
// A window point (origin top left, y down) in pixels with the origin at the bottom left.
engine::Vector2 WindowToScreen(float x, float y, int windowHeight);
// A finger's normalised position (0..1 from the top left) in screen pixels.
engine::Vector2 FingerToScreen(float nx, float ny, int windowWidth, int windowHeight);
// The captured mouse's movement as the engine's mouse delta: scaled so that moving it across the
// screen turns the view as far as a finger swiped across it (a finger's drag counts per physics
// step, the mouse axis per pixel times Input::kMouseAxisSensitivity).
engine::Vector2 MouseLookDelta(int xrel, int yrel);

class SdlInput {
 public:
  // touchMouse: the left mouse button and pointer act as finger 0 instead of as a mouse.
  explicit SdlInput(bool touchMouse = false);

  // Feeds one event; the window size is in window coordinates.
  void Handle(const SDL_Event& event, int windowWidth, int windowHeight);
  // Carries out Cursor::lockState and Cursor::visible; call once a frame.
  void ApplyCursor();

  // Engine finger ids are small and reused: the lowest free one goes to each new finger.
  int FingerId(SDL_FingerID finger, bool create);
  void ReleaseFinger(SDL_FingerID finger);

 private:
  bool touchMouse_;
  bool mouseFingerDown_ = false;
  bool relative_ = false;
  bool pointerInside_ = false;  // a motion was seen since the pointer entered the window
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace desktop
