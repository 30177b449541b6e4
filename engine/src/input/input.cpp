// The input device state and the event feed that fills it once per frame.
#include "engine/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <unordered_set>

#include "engine/log.h"

namespace engine {

namespace {

// Indexed by the numeric value of a KeyCode, so the order must follow the enum. A new key needs
// its name at the matching place, since the lookups in both directions rely on it.
constexpr std::array<const char*, kKeyCodeCount> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
    "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Tab", "Backspace", "Delete",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Mouse0", "Mouse1", "Mouse2", "Mouse3", "Mouse4",
};
static_assert(kKeyNames.size() == static_cast<size_t>(kKeyCodeCount));

// Two quick taps count as a double tap when the second begins this soon after the first ended and
// this close to where it ended.
constexpr double kMultiTapSeconds = 0.5;
constexpr float kMultiTapPixels = 50.0f;

// One queued input change. For MoveTo and the touch kinds that carry one, value is an absolute
// position; for MoveBy and Scroll it is an amount to add; for keys it is read only when
// hasPosition is set. ScriptedInput fills events by position, so the order of the fields matters.
struct Event {
  enum class Kind { KeyDown, KeyUp, MoveTo, MoveBy, Scroll, TouchBegin, TouchMove, TouchEnd,
                    TouchCancel };
  Kind kind;
  KeyCode key = KeyCode::None;
  int finger = 0;
  bool hasPosition = false;
  Vector2 value;
};

struct TouchRecord {
  Touch touch;
  Vector2 frameStartPosition;  // where the frame found it, for deltaPosition
  double lastChange = 0;       // device clock of its last begin or move
  // Copy of lastChange from the start of the frame. Several moves in one frame all measure
  // deltaTime from it, and a move away and back restores it.
  double frameStartChange = 0;
};

// Kept in one object so that Reset can replace it whole. held lasts across frames, while down and
// up describe a single frame.
struct State {
  std::array<bool, kKeyCodeCount> held{};
  std::array<bool, kKeyCodeCount> down{};
  std::array<bool, kKeyCodeCount> up{};
  Vector2 mousePosition;
  Vector2 mouseMovement;  // this frame
  Vector2 scroll;         // this frame
  std::vector<TouchRecord> records;
  std::vector<Touch> touches;  // what GetTouch reads, rebuilt each frame
  float horizontal = 0, vertical = 0;
  float rawHorizontal = 0, rawVertical = 0;
  double clock = 0;  // unscaled seconds of frames so far
  bool touchSupported = false;
  std::deque<Event> queue;

  // Where and when a finger last lifted, for counting taps. A touch that ended counts however long
  // it lasted or far it moved; a canceled one leaves these alone.
  bool hasLastTap = false;
  double lastTapTime = 0;
  Vector2 lastTapPosition;
  int lastTapCount = 0;

  // What has already been reported, so that code asking every frame logs an error once per name or
  // button until Reset.
  std::unordered_set<std::string> reportedAxes;
  std::set<int> reportedButtons;
};

State& S() {
  static State state;
  return state;
}

int Index(KeyCode key) { return static_cast<int>(key); }
// Index 0 is None, which is refused so that it can never be held.
bool ValidKey(KeyCode key) { return Index(key) > 0 && Index(key) < kKeyCodeCount; }

bool ValidButton(int button) {
  if (button >= 0 && button < kMouseButtonCount) return true;
  if (S().reportedButtons.insert(button).second) {
    Log::Error("Input: mouse button " + std::to_string(button) +
               " does not exist; buttons are 0 (left), 1 (right), 2 (middle), 3 and 4");
  }
  return false;
}

// Mouse buttons are stored as keys from Mouse0 on, so button 1 is Mouse1. There is no range check
// here; callers go through ValidButton first.
KeyCode ButtonKey(int button) { return static_cast<KeyCode>(Index(KeyCode::Mouse0) + button); }

// Events that touch the same channel keep their order: once one waits for the next frame,
// every later one on that channel waits too.
using Channel = std::int64_t;
// The channel numbers cannot meet: the pointer is -1, keys use their small index, and fingers are
// offset by 2^32. Even the lowest int finger id lands on 2^31, far above the keys.
constexpr Channel kPointerChannel = -1;
Channel KeyChannel(KeyCode key) { return Index(key); }
Channel FingerChannel(int finger) { return (Channel{1} << 32) + finger; }

// Lists the channels that must be free before the event may run. ApplyEvent may hold fewer: a
// MoveTo waits for the pointer but does not hold it, so many moves can merge into one frame.
std::vector<Channel> ChannelsOf(const Event& e) {
  switch (e.kind) {
    case Event::Kind::KeyDown:
    case Event::Kind::KeyUp:
      if (e.hasPosition) return {KeyChannel(e.key), kPointerChannel};
      return {KeyChannel(e.key)};
    case Event::Kind::MoveTo:
      return {kPointerChannel};
    case Event::Kind::MoveBy:
    case Event::Kind::Scroll:
      return {};  // they only add up
    case Event::Kind::TouchBegin:
    case Event::Kind::TouchMove:
    case Event::Kind::TouchEnd:
    case Event::Kind::TouchCancel:
      return {FingerChannel(e.finger)};
  }
  return {};
}

// The result points into records, so it must not be kept once a record is added or erased.
TouchRecord* FindTouch(int finger) {
  for (auto& r : S().records) {
    if (r.touch.fingerId == finger) return &r;
  }
  return nullptr;
}

void MovePointer(Vector2 to) {
  State& s = S();
  // Adds up over the frame: moving x from 0 to 10 and then to 4 leaves a movement of 4.
  s.mouseMovement += to - s.mousePosition;
  s.mousePosition = to;
}

void WarnFinger(const char* what, int finger) {
  Log::Warning(std::string("Input: ") + what + " finger " + std::to_string(finger) +
               ", which is not on the screen; ignored");
}

// Applies one event; returns the channels it holds for the rest of this frame.
std::vector<Channel> ApplyEvent(const Event& e) {
  State& s = S();
  switch (e.kind) {
    case Event::Kind::KeyDown:
    case Event::Kind::KeyUp: {
      std::vector<Channel> held;
      if (e.hasPosition) {
        MovePointer(e.value);
        // Holds the pointer where the click happened, so a later MoveTo cannot shift it before
        // scripts have read this frame.
        held.push_back(kPointerChannel);
      }
      const bool pressing = e.kind == Event::Kind::KeyDown;
      const int k = Index(e.key);
      // A repeated press or release sets no flag and holds no key channel. A real change holds it,
      // so a press and release queued together take two frames and scripts see the key held in the
      // first.
      if (s.held[k] != pressing) {
        s.held[k] = pressing;
        (pressing ? s.down : s.up)[k] = true;
        held.push_back(KeyChannel(e.key));
      }
      return held;
    }
    case Event::Kind::MoveTo:
      MovePointer(e.value);
      return {};
    case Event::Kind::MoveBy:
      // Changes only the movement; mousePosition stays where it was.
      s.mouseMovement += e.value;
      return {};
    case Event::Kind::Scroll:
      s.scroll += e.value;
      return {};
    case Event::Kind::TouchBegin: {
      // A finger that ended this frame still has a record, but its held channel makes a new begin
      // wait until NewFrame has erased it. Only a finger that is still down gets here.
      if (FindTouch(e.finger)) {
        Log::Warning("Input: finger " + std::to_string(e.finger) +
                     " began again while it is still down; ignored");
        return {};
      }
      TouchRecord r;
      r.touch.fingerId = e.finger;
      r.touch.position = e.value;
      r.touch.phase = TouchPhase::Began;
      r.touch.deltaTime = 0;
      // A touch ending at clock 2.0 with a count of 1, then a begin at 2.4 and 30 pixels away,
      // gives tapCount 2. A begin at 2.6 would start again at 1.
      const bool again = s.hasLastTap && s.clock - s.lastTapTime <= kMultiTapSeconds &&
                         Vector2::Distance(e.value, s.lastTapPosition) <= kMultiTapPixels;
      r.touch.tapCount = again ? s.lastTapCount + 1 : 1;
      r.frameStartPosition = e.value;
      r.lastChange = r.frameStartChange = s.clock;
      s.records.push_back(r);
      // Makes later events of this finger wait, so Began stays visible for a whole frame.
      return {FingerChannel(e.finger)};
    }
    case Event::Kind::TouchMove: {
      TouchRecord* r = FindTouch(e.finger);
      if (!r) {
        WarnFinger("moved", e.finger);
        return {};
      }
      r->touch.position = e.value;
      // Measured from the start of the frame, so a later move replaces the delta instead of adding
      // to it: x going from 10 to 14 to 20 gives 10, not 6.
      r->touch.deltaPosition = e.value - r->frameStartPosition;
      r->touch.deltaTime = static_cast<float>(s.clock - r->frameStartChange);
      if (r->touch.deltaPosition != Vector2::zero()) {
        r->touch.phase = TouchPhase::Moved;
        r->lastChange = s.clock;
      } else {  // moved away and back within the frame
        r->touch.phase = TouchPhase::Stationary;
        r->lastChange = r->frameStartChange;
      }
      // Nothing is held, so further moves merge into this frame and an end may follow in it,
      // replacing the phase.
      return {};
    }
    case Event::Kind::TouchEnd:
    case Event::Kind::TouchCancel: {
      TouchRecord* r = FindTouch(e.finger);
      if (!r) {
        WarnFinger(e.kind == Event::Kind::TouchEnd ? "ended" : "canceled", e.finger);
        return {};
      }
      if (e.kind == Event::Kind::TouchEnd) {
        r->touch.position = e.value;
        r->touch.deltaPosition = e.value - r->frameStartPosition;
        r->touch.phase = TouchPhase::Ended;
        s.hasLastTap = true;
        s.lastTapTime = s.clock;
        s.lastTapPosition = e.value;
        s.lastTapCount = r->touch.tapCount;
      } else {
        // A cancel brings no position, so the touch keeps its last one, and it does not count as a
        // tap.
        r->touch.phase = TouchPhase::Canceled;
      }
      r->touch.deltaTime = static_cast<float>(s.clock - r->frameStartChange);
      r->lastChange = s.clock;
      // The record stays for this frame so that scripts can see the final phase; the next NewFrame
      // erases it.
      return {FingerChannel(e.finger)};
    }
  }
  return {};
}

// Moves the axis toward the keys' value at a fixed rate per second, and back to zero at the
// gravity rate when raw is 0. Going from 0.8 with raw -1, it starts again from 0 rather than
// passing through the values between.
float SmoothAxis(float value, float raw, float dt) {
  if (raw != 0.0f) {
    if (value != 0.0f && (value > 0.0f) != (raw > 0.0f)) value = 0.0f;  // reversing snaps
    return Mathf::MoveTowards(value, raw, Input::kAxisSensitivity * dt);
  }
  return Mathf::MoveTowards(value, 0.0f, Input::kAxisGravity * dt);
}

// Two keys for the same side count once and opposite sides cancel, so the result is -1, 0 or 1.
float KeyPair(KeyCode plusA, KeyCode plusB, KeyCode minusA, KeyCode minusB) {
  const auto& h = S().held;
  float v = 0;
  if (h[Index(plusA)] || h[Index(plusB)]) v += 1;
  if (h[Index(minusA)] || h[Index(minusB)]) v -= 1;
  return v;
}

void Queue(Event e) { S().queue.push_back(e); }

// nullopt for an unknown name (after reporting it once).
std::optional<float> Axis(const std::string& name, bool raw) {
  const State& s = S();
  if (name == "Horizontal") return raw ? s.rawHorizontal : s.horizontal;
  if (name == "Vertical") return raw ? s.rawVertical : s.vertical;
  // The mouse axes and the wheel are not smoothed, so raw makes no difference to them.
  if (name == "Mouse X") return s.mouseMovement.x * Input::kMouseAxisSensitivity;
  if (name == "Mouse Y") return s.mouseMovement.y * Input::kMouseAxisSensitivity;
  if (name == "Mouse ScrollWheel") return s.scroll.y;
  if (S().reportedAxes.insert(name).second) {
    Log::Error("Input axis \"" + name +
               "\" is not set up; the axes are \"Horizontal\", \"Vertical\", \"Mouse X\", "
               "\"Mouse Y\" and \"Mouse ScrollWheel\"");
  }
  return std::nullopt;
}

}  // namespace

const char* TouchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

const char* KeyCodeName(KeyCode key) {
  const int k = Index(key);
  return k >= 0 && k < kKeyCodeCount ? kKeyNames[k] : "None";
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  for (int k = 0; k < kKeyCodeCount; ++k) {
    std::string_view candidate = kKeyNames[k];
    // The sizes must match first, because std::equal reads as many characters from name as the
    // candidate has.
    if (candidate.size() == name.size() &&
        std::equal(candidate.begin(), candidate.end(), name.begin(), [](char a, char b) {
          // tolower is undefined for negative values, which a plain char may hold.
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      // "none" matches too and gives KeyCode::None, which differs from the nullopt of an unknown
      // name.
      return static_cast<KeyCode>(k);
    }
  }
  return std::nullopt;
}

// ---- Input

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& t = S().touches;
  // A bad index is logged and answered with a default Touch, so callers should loop up to
  // touchCount.
  if (index < 0 || index >= static_cast<int>(t.size())) {
    Log::Error("Input::GetTouch(" + std::to_string(index) + "): no such touch; touchCount is " +
               std::to_string(t.size()));
    return Touch{};
  }
  return t[index];
}

// A reference to the live list, which NewFrame refills; copy it to keep touches beyond the frame.
const std::vector<Touch>& Input::touches() { return S().touches; }

bool Input::GetKey(KeyCode key) { return ValidKey(key) && S().held[Index(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && S().down[Index(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && S().up[Index(key)]; }

bool Input::anyKey() {
  const auto& h = S().held;
  // Starts at 1 to skip None. Mouse buttons are keys here, so they count as well.
  return std::any_of(h.begin() + 1, h.end(), [](bool b) { return b; });
}

bool Input::anyKeyDown() {
  const auto& d = S().down;
  return std::any_of(d.begin() + 1, d.end(), [](bool b) { return b; });
}

bool Input::GetMouseButton(int button) { return ValidButton(button) && GetKey(ButtonKey(button)); }
bool Input::GetMouseButtonDown(int button) {
  return ValidButton(button) && GetKeyDown(ButtonKey(button));
}
bool Input::GetMouseButtonUp(int button) {
  return ValidButton(button) && GetKeyUp(ButtonKey(button));
}

Vector3 Input::mousePosition() { return Vector3(S().mousePosition); }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

float Input::GetAxis(const std::string& name) { return Axis(name, false).value_or(0.0f); }
float Input::GetAxisRaw(const std::string& name) { return Axis(name, true).value_or(0.0f); }

bool Input::touchSupported() { return S().touchSupported; }

// Clears the values of the last frame, settles the touches, applies queued events, then rebuilds
// the touch list and axes. The order matters: events build on the settled records, and the axes
// read the key state the events leave.
void Input::NewFrame(float unscaledDeltaTime) {
  State& s = S();
  // A negative, infinite or NaN step counts as 0, so the clock never runs backwards or becomes
  // NaN.
  const float dt = std::isfinite(unscaledDeltaTime) && unscaledDeltaTime > 0 ? unscaledDeltaTime
                                                                             : 0.0f;
  s.clock += dt;

  s.down.fill(false);
  s.up.fill(false);
  s.mouseMovement = Vector2::zero();
  s.scroll = Vector2::zero();

  std::erase_if(s.records, [](const TouchRecord& r) {
    return r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled;
  });
  for (auto& r : s.records) {
    // A finger still down counts as stationary until a move in this frame says otherwise.
    r.touch.phase = TouchPhase::Stationary;
    r.touch.deltaPosition = Vector2::zero();
    r.touch.deltaTime = static_cast<float>(s.clock - r.lastChange);
    r.frameStartPosition = r.touch.position;
    r.frameStartChange = r.lastChange;
  }

  std::deque<Event> pending;
  // Empties the queue before the loop, so blocked events can be put back while the old list is
  // walked. They keep their order and stay ahead of anything queued later.
  pending.swap(s.queue);
  std::set<Channel> held;
  for (const Event& e : pending) {
    const auto channels = ChannelsOf(e);
    const bool blocked =
        std::any_of(channels.begin(), channels.end(), [&](Channel c) { return held.count(c); });
    if (blocked) {
      s.queue.push_back(e);
      // A waiting event blocks its channels too, or a later one could overtake it. Press, release
      // and press of one key, queued together, take three frames, one event in each.
      held.insert(channels.begin(), channels.end());
      continue;
    }
    for (Channel c : ApplyEvent(e)) held.insert(c);
  }

  s.touches.clear();
  // Copied after all events have run, so scripts see one settled list for the whole frame.
  for (const auto& r : s.records) s.touches.push_back(r.touch);

  s.rawHorizontal = KeyPair(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow);
  s.rawVertical = KeyPair(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow);
  s.horizontal = SmoothAxis(s.horizontal, s.rawHorizontal, dt);
  s.vertical = SmoothAxis(s.vertical, s.rawVertical, dt);
}

void Input::Reset() {
  // Also drops queued events and forgets which errors were reported, so those can be logged again.
  S() = State{};
  // The cursor and platform settings live outside State and need their own reset.
  Cursor::lockState = CursorLockMode::None;
  Cursor::visible = true;
  Platform::SetMobilePlatform(false);
}

// ---- ScriptedInput

void ScriptedInput::KeyDown(KeyCode key) {
  // Only queues the press; GetKey and the rest see it after the next NewFrame. An invalid key is
  // dropped without a message.
  if (ValidKey(key)) Queue({Event::Kind::KeyDown, key});
}
void ScriptedInput::KeyUp(KeyCode key) {
  if (ValidKey(key)) Queue({Event::Kind::KeyUp, key});
}
void ScriptedInput::MouseDown(int button) {
  if (ValidButton(button)) Queue({Event::Kind::KeyDown, ButtonKey(button)});
}
void ScriptedInput::MouseUp(int button) {
  if (ValidButton(button)) Queue({Event::Kind::KeyUp, ButtonKey(button)});
}
void ScriptedInput::MouseDown(int button, Vector2 at) {
  // Press and position travel as one event, so they take effect in the same frame. The 0 fills the
  // finger field, which key events do not use.
  if (ValidButton(button)) Queue({Event::Kind::KeyDown, ButtonKey(button), 0, true, at});
}
void ScriptedInput::MouseUp(int button, Vector2 at) {
  if (ValidButton(button)) Queue({Event::Kind::KeyUp, ButtonKey(button), 0, true, at});
}
void ScriptedInput::MouseMove(Vector2 position) {
  Queue({Event::Kind::MoveTo, KeyCode::None, 0, true, position});
}
void ScriptedInput::MouseDelta(Vector2 delta) {
  Queue({Event::Kind::MoveBy, KeyCode::None, 0, false, delta});
}
void ScriptedInput::Scroll(Vector2 delta) {
  Queue({Event::Kind::Scroll, KeyCode::None, 0, false, delta});
}
void ScriptedInput::TouchBegin(int fingerId, Vector2 position) {
  Queue({Event::Kind::TouchBegin, KeyCode::None, fingerId, true, position});
}
void ScriptedInput::TouchMove(int fingerId, Vector2 position) {
  Queue({Event::Kind::TouchMove, KeyCode::None, fingerId, true, position});
}
void ScriptedInput::TouchEnd(int fingerId, Vector2 position) {
  Queue({Event::Kind::TouchEnd, KeyCode::None, fingerId, true, position});
}
void ScriptedInput::TouchCancel(int fingerId) {
  Queue({Event::Kind::TouchCancel, KeyCode::None, fingerId, false, {}});
}
// Takes effect at once, without going through the queue.
void ScriptedInput::SetTouchSupported(bool supported) { S().touchSupported = supported; }

// Includes events put off because their channel was busy, so it can be above zero right after
// NewFrame. Running frames until it reaches zero plays out all that was queued.
std::size_t ScriptedInput::pendingCount() { return S().queue.size(); }

}  // namespace engine
