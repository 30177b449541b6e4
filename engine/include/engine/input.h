#pragma once
// Input as a device: touches, keys, mouse buttons and pointer, named axes. The state is read once
// per frame (phase 2 of the frame) by Input::NewFrame and then holds still for the whole frame.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y up.
//
// Backends never write the state directly: they queue events through ScriptedInput (tests and
// the sim do it by hand or from an InputScript file; the desktop backend turns window events into
// the same calls) and the next NewFrame applies them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* TouchPhaseName(TouchPhase phase);  // "Began", "Moved", ...

struct Touch {
  int fingerId = -1;       // stable for the life of the touch; -1 for "no such touch"
  Vector2 position;        // pixels
  Vector2 deltaPosition;   // pixels moved since the previous frame (Moved and Ended frames)
  TouchPhase phase = TouchPhase::Canceled;
  float deltaTime = 0.0f;  // seconds since this touch last began or moved (0 when it began)
  int tapCount = 0;        // 1, or more for quick taps in the same spot (see input.cpp)
};

// Keys and mouse buttons share one code space, so GetKey(KeyCode::Mouse0) == GetMouseButton(0).
enum class KeyCode {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, Delete,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0, Mouse1, Mouse2, Mouse3, Mouse4,  // left, right, middle, back, forward; keep last
};
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Mouse4) + 1;
inline constexpr int kMouseButtonCount = 5;

// "W", "Space", "LeftShift", "Alpha1", "Mouse0", ... ; "None" for KeyCode::None.
const char* KeyCodeName(KeyCode key);
// Case-insensitive; nullopt for a name that is no key.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

class Input {
 public:
  // Touches on the screen this frame, in the order they began.
  static int touchCount();
  // Out of range: logs an error and returns a Touch with fingerId -1.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();

  static bool GetKey(KeyCode key);      // held this frame
  static bool GetKeyDown(KeyCode key);  // went down this frame
  static bool GetKeyUp(KeyCode key);    // went up this frame
  static bool anyKey();                 // some key or mouse button held
  static bool anyKeyDown();             // some key or mouse button went down this frame

  // Buttons 0 left, 1 right, 2 middle, 3 and 4 side buttons; others log an error once, false.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();     // pixels, z = 0
  static Vector2 mouseScrollDelta();  // scroll this frame; y > 0 is away from the user

  // Named axes:
  //   "Horizontal"  D / RightArrow = +1, A / LeftArrow = -1
  //   "Vertical"    W / UpArrow = +1, S / DownArrow = -1
  //   "Mouse X", "Mouse Y"  pointer movement this frame in pixels × kMouseAxisSensitivity
  //                         (y up, so moving the mouse up is positive)
  //   "Mouse ScrollWheel"   mouseScrollDelta().y
  // GetAxisRaw gives the keyboard axes as -1, 0 or 1. GetAxis smooths them: toward the raw value
  // at kAxisSensitivity units per second while a key is held, back to 0 at kAxisGravity units per
  // second when none is, and first snapping to 0 when the held direction reverses. The smoothing
  // runs on unscaled time, so it keeps working while the game is paused. The mouse and scroll
  // axes are not smoothed. An unknown name logs an error (once per name) and gives 0.
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name);
  static constexpr float kMouseAxisSensitivity = 0.1f;
  static constexpr float kAxisSensitivity = 3.0f;
  static constexpr float kAxisGravity = 3.0f;

  static bool touchSupported();

  // Phase 2 of the frame: applies the events queued since the last call (see ScriptedInput) and
  // advances the axes by `unscaledDeltaTime` seconds.
  static void NewFrame(float unscaledDeltaTime);
  // Back to a fresh device: nothing held, nothing queued, no touches; Cursor and Platform back to
  // their defaults too. For tests and the start of a sim run.
  static void Reset();
};

// Whether the game runs on a phone. The desktop and the sim report false unless told otherwise.
struct Platform {
  static bool isMobilePlatform() { return mobile_; }
  static void SetMobilePlatform(bool mobile) { mobile_ = mobile; }

 private:
  static inline bool mobile_ = false;
};

enum class CursorLockMode { None, Locked, Confined };

// What the game asks of the mouse pointer; the desktop backend carries it out.
struct Cursor {
  static inline CursorLockMode lockState = CursorLockMode::None;
  static inline bool visible = true;
};

// The event feed every backend uses. Calls queue events for the next Input::NewFrame, which
// applies them in order with these guarantees:
// - A key or button changes at most once per frame: down and up queued for the same frame give
//   the down edge in that frame and the up edge in the next; nothing is lost.
// - A touch shows Began in the frame it began, then Stationary or Moved (moves within one frame
//   add up), Ended or Canceled in the frame it ended, and is gone the frame after. A touch that
//   begins and ends before one NewFrame shows Began in one frame and Ended in the next.
// - An event that carries a position (MouseDown(b, at), a touch's begin) holds the pointer or
//   that finger there for its frame; later moves of it wait for the next frame.
// Inconsistent events (a move or end of a finger that is not down, a second begin of a finger
// that is) are dropped with a warning.
class ScriptedInput {
 public:
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  static void MouseDown(int button);
  static void MouseUp(int button);
  // Moves the pointer to `at`, then presses or releases, as one event.
  static void MouseDown(int button, Vector2 at);
  static void MouseUp(int button, Vector2 at);
  // Moves the pointer to `position`; the change counts as mouse movement ("Mouse X"/"Mouse Y").
  // The pointer starts at (0, 0), so the first move counts from there.
  static void MouseMove(Vector2 position);
  // Mouse movement that leaves the pointer in place (a locked cursor).
  static void MouseDelta(Vector2 delta);
  static void Scroll(Vector2 delta);
  static void TouchBegin(int fingerId, Vector2 position);
  static void TouchMove(int fingerId, Vector2 position);
  static void TouchEnd(int fingerId, Vector2 position);
  static void TouchCancel(int fingerId);
  static void SetTouchSupported(bool supported);

  // Events still waiting, including ones held over for a later frame.
  static std::size_t pendingCount();
};

// Scripted input for the sim (--input FILE): one JSON object per line, blank lines ignored.
// Each action line says when, with "frame": N (frames count from 1) or "t": seconds (the first
// frame whose game time reaches t), and does one thing:
//   {"frame": 3, "key": "W", "down": true}          key down / "down": false for up
//   {"t": 1.5, "mouse": 0, "down": true, "x": 10, "y": 20}   button, x and y optional (both)
//   {"frame": 4, "mouseMove": [x, y]}               pointer to (x, y)
//   {"frame": 4, "mouseDelta": [dx, dy]}            movement with the pointer held (locked)
//   {"frame": 5, "scroll": [0, 1]}
//   {"frame": 6, "touch": 0, "phase": "began", "x": 100, "y": 200}
//                                 phases "began", "moved", "ended" (x, y needed), "canceled"
// "comment": "..." may go on any line; a line with a comment and no action is ignored.
// Unknown fields are errors, so a typo never silently drops an action.
class InputScript {
 public:
  // On failure returns nullopt and sets `error` to "<path>:<line>: <what was expected>".
  static std::optional<InputScript> Load(const std::string& path, std::string& error);
  // The same from text; `sourceName` stands in for the path in errors.
  static std::optional<InputScript> Parse(std::string_view text, const std::string& sourceName,
                                          std::string& error);

  // Queues into ScriptedInput, in file order, every action not yet queued whose frame is at most
  // `frame` or whose time is at most `time` (the game time of that frame). Call it in phase 2,
  // before Input::NewFrame.
  void Apply(int frame, double time);

  std::size_t size() const { return byFrame_.size() + byTime_.size(); }
  bool done() const { return nextFrame_ == byFrame_.size() && nextTime_ == byTime_.size(); }

  struct Action {
    enum class Kind { Key, Mouse, MouseMove, MouseDelta, Scroll, Touch };
    int line = 0;
    int frame = 0;    // when timed by frame
    double time = 0;  // when timed by "t"
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;
    int index = 0;    // mouse button or finger id
    bool down = false;
    bool hasPosition = false;
    Vector2 value;    // position, movement or scroll
    TouchPhase phase = TouchPhase::Began;
  };

 private:
  std::vector<Action> byFrame_;  // sorted by frame, then line
  std::vector<Action> byTime_;   // sorted by time, then line
  std::size_t nextFrame_ = 0;
  std::size_t nextTime_ = 0;
};

}  // namespace engine
