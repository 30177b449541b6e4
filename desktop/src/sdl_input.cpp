/*
 * Translates SDL events into calls on the engine's scripted input: keys, mouse position, look
 * deltas, buttons, wheel and touches. Handle takes one event plus the window size, converts its
 * codes and coordinates with the free functions above it, and passes the result on. With
 * touchMouse_ set, the left mouse button is played as a finger and shares the id table with real
 * ones. ApplyCursor works the other way, from engine cursor state to SDL, and sets relative_,
 * which decides whether later mouse events are read as deltas or as positions.
 */
#include "desktop/sdl_input.h"

#include <set>

#include "engine/time.h"

namespace desktop {

using engine::KeyCode;
using engine::ScriptedInput;
using engine::Vector2;

namespace {
// The mouse finger keeps an id of its own, clear of real fingers (which count from 0).
constexpr SDL_FingerID kMouseFinger = -1000;
}  // namespace

// Letters, digits and F-keys are mapped by offset, so the matching KeyCode values must stay
// consecutive and in the same order: SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2. A key
// with no mapping gives nullopt, and Handle drops it.
std::optional<KeyCode> KeyFromSdl(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return std::nullopt;
  }
}

// SDL counts middle as 2 and right as 3, while the result puts right (1) before middle (2), so
// subtracting one from the SDL number would swap them.
std::optional<int> MouseButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return std::nullopt;
  }
}

// SDL measures y down from the top, the result measures it up from the bottom row. With a height
// of 600, y 0 becomes 599 and y 599 becomes 0.
Vector2 WindowToScreen(float x, float y, int windowHeight) {
  return {x, static_cast<float>(windowHeight) - 1.0f - y};
}

// SDL gives finger positions as fractions of the window, so they are scaled to pixels before the
// flip. In an 800 by 600 window (0.5, 0.25) is pixel (400, 150) and comes out as (400, 449).
Vector2 FingerToScreen(float nx, float ny, int windowWidth, int windowHeight) {
  return WindowToScreen(nx * static_cast<float>(windowWidth), ny * static_cast<float>(windowHeight), windowHeight);
}

// Relative motion also counts y downwards, hence the minus sign: moving the mouse up gives a
// positive y.
Vector2 MouseLookDelta(int xrel, int yrel) {
  const float scale = engine::Time::fixedDeltaTime / engine::Input::kMouseAxisSensitivity;
  return {static_cast<float>(xrel) * scale, -static_cast<float>(yrel) * scale};
}

SdlInput::SdlInput(bool touchMouse) : touchMouse_(touchMouse) {
  if (touchMouse_) ScriptedInput::SetTouchSupported(true);
}

// Gives a finger the lowest id not in use, so ids stay small and are reused: with 0, 1 and 2 held,
// releasing 1 makes the next new finger 1. A known finger keeps its id. Without create, an unknown
// finger gives -1 and the table is left alone.
int SdlInput::FingerId(SDL_FingerID finger, bool create) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  std::set<int> used;
  for (auto& [f, id] : fingers_) used.insert(id);
  int id = 0;
  while (used.count(id)) ++id;
  fingers_[finger] = id;
  return id;
}

void SdlInput::ReleaseFinger(SDL_FingerID finger) { fingers_.erase(finger); }

void SdlInput::Handle(const SDL_Event& e, int w, int h) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;  // a held key is one press
      if (auto k = KeyFromSdl(e.key.keysym.sym)) {
        if (e.type == SDL_KEYDOWN)
          ScriptedInput::KeyDown(*k);
        else
          ScriptedInput::KeyUp(*k);
      }
      break;
    }
    case SDL_WINDOWEVENT:
      // Entering and leaving both clear the flag, so the next absolute motion counts as an
      // arrival.
      if (e.window.event == SDL_WINDOWEVENT_ENTER || e.window.event == SDL_WINDOWEVENT_LEAVE) pointerInside_ = false;
      break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger already reported itself
      if (relative_) {
        ScriptedInput::MouseDelta(MouseLookDelta(e.motion.xrel, e.motion.yrel));
        break;
      }
      Vector2 at = WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), h);
      if (touchMouse_) {
        // Motion without the button held is dropped, as a finger that isn't down has no position
        // to report.
        if (mouseFingerDown_) ScriptedInput::TouchMove(FingerId(kMouseFinger, false), at);
      } else {
        ScriptedInput::MouseMove(at);
        // Where the pointer comes into the window is no movement: the view must not jump.
        if (!pointerInside_) {
          engine::Vector3 was = engine::Input::mousePosition();
          // The delta runs from the new position back to the old one, opposite to the jump: from
          // (100, 100) to (300, 150) it is (-200, -50).
          ScriptedInput::MouseDelta(Vector2{was.x, was.y} - at);
        }
        pointerInside_ = true;
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      auto b = MouseButtonFromSdl(e.button.button);
      if (!b) break;
      Vector2 at = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), h);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Only the left button becomes a finger; the others still go through as mouse buttons.
      if (touchMouse_ && *b == 0) {
        if (down && !mouseFingerDown_) {
          ScriptedInput::TouchBegin(FingerId(kMouseFinger, true), at);
          mouseFingerDown_ = true;
        } else if (!down && mouseFingerDown_) {
          // The touch must end before the finger is released, because the id is looked up in the
          // table that the release erases from.
          ScriptedInput::TouchEnd(FingerId(kMouseFinger, false), at);
          ReleaseFinger(kMouseFinger);
          mouseFingerDown_ = false;
        }
        break;
      }
      if (relative_) {
        down ? ScriptedInput::MouseDown(*b) : ScriptedInput::MouseUp(*b);
      } else {
        down ? ScriptedInput::MouseDown(*b, at) : ScriptedInput::MouseUp(*b, at);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports its values negated, so they are turned back: y of 1 becomes -1.
      float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      ScriptedInput::Scroll({sign * static_cast<float>(e.wheel.x), sign * static_cast<float>(e.wheel.y)});
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's own mouse-as-touch copies
      ScriptedInput::SetTouchSupported(true);
      Vector2 at = FingerToScreen(e.tfinger.x, e.tfinger.y, w, h);
      if (e.type == SDL_FINGERDOWN) {
        // A second down for a finger already in the table is ignored, so one touch can't begin
        // twice.
        if (FingerId(e.tfinger.fingerId, false) < 0) ScriptedInput::TouchBegin(FingerId(e.tfinger.fingerId, true), at);
      } else {
        int id = FingerId(e.tfinger.fingerId, false);
        // Motion or lift from a finger whose down was never recorded has no id to report under.
        if (id < 0) break;
        if (e.type == SDL_FINGERMOTION) {
          ScriptedInput::TouchMove(id, at);
        } else {
          ScriptedInput::TouchEnd(id, at);
          ReleaseFinger(e.tfinger.fingerId);
        }
      }
      break;
    }
    default:
      break;
  }
}

void SdlInput::ApplyCursor() {
  bool wantRelative = engine::Cursor::lockState == engine::CursorLockMode::Locked;
  // SDL is told only when the mode changes, though this may be called repeatedly.
  if (wantRelative != relative_) {
    SDL_SetRelativeMouseMode(wantRelative ? SDL_TRUE : SDL_FALSE);
    relative_ = wantRelative;
  }
  // Lock wins over visibility: the cursor stays hidden while relative_ is set, even if the engine
  // asks for it to be visible.
  SDL_ShowCursor(engine::Cursor::visible && !relative_ ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace desktop
