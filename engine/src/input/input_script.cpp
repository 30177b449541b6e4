// JSON-lines input scripts for the sim: parsed whole up front, so a broken line fails the load
// before anything reaches the device.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/input.h"

namespace engine {

namespace {

using nlohmann::json;
using Action = InputScript::Action;

// Scripts are written by hand or recorded by the autopilot; a file this large is not one.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;
// Accumulated frame times may land a hair below a round t; this much still counts as reached.
constexpr double kTimeTolerance = 1e-6;

constexpr const char* kActions[] = {"key", "mouse", "mouseMove", "mouseDelta", "scroll", "touch"};
constexpr const char* kActionList =
    "\"key\", \"mouse\", \"mouseMove\", \"mouseDelta\", \"scroll\" or \"touch\"";

struct LineError {
  std::string what;
};

[[noreturn]] void Fail(std::string what) { throw LineError{std::move(what)}; }

std::string Shown(const json& v) {
  std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
  return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

float Coordinate(const json& v, const char* name) {
  if (!v.is_number()) Fail(std::string("\"") + name + "\" must be a number, got " + Shown(v));
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    Fail(std::string("\"") + name + "\" is out of range: " + Shown(v));
  }
  return static_cast<float>(d);
}

Vector2 Pair(const json& obj, const char* name) {
  const json& v = obj.at(name);
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
    Fail(std::string("\"") + name + "\" must be [x, y] (two numbers), got " + Shown(v));
  }
  return {Coordinate(v[0], name), Coordinate(v[1], name)};
}

bool Down(const json& obj, const char* action) {
  auto it = obj.find("down");
  if (it == obj.end() || !it->is_boolean()) {
    Fail(std::string("a \"") + action + "\" action needs \"down\": true or false");
  }
  return it->get<bool>();
}

// x and y go together; returns whether they were given.
bool Position(const json& obj, Vector2& out) {
  const bool hasX = obj.contains("x"), hasY = obj.contains("y");
  if (hasX != hasY) Fail("give both \"x\" and \"y\", or neither");
  if (!hasX) return false;
  out = {Coordinate(obj["x"], "x"), Coordinate(obj["y"], "y")};
  return true;
}

int WholeNumber(const json& v, int lowest, int highest, const std::string& expected) {
  if (!v.is_number_integer()) Fail(expected + ", got " + Shown(v));
  const auto n = v.get<std::int64_t>();
  if (n < lowest || n > highest) Fail(expected + ", got " + Shown(v));
  return static_cast<int>(n);
}

void OnlyFields(const json& obj, const std::string& action,
                std::initializer_list<const char*> allowed) {
  for (const auto& [name, value] : obj.items()) {
    if (name == "frame" || name == "t" || name == "comment" || name == action) continue;
    if (std::find_if(allowed.begin(), allowed.end(),
                     [&](const char* a) { return name == a; }) != allowed.end()) {
      continue;
    }
    const bool isAction = std::find_if(std::begin(kActions), std::end(kActions), [&](const char* a) {
                            return name == a;
                          }) != std::end(kActions);
    if (isAction) Fail("more than one action (\"" + action + "\" and \"" + name +
                       "\"); put each action on its own line");
    std::string fields;
    for (const char* a : allowed) fields += std::string(fields.empty() ? "" : ", ") + "\"" + a + "\"";
    Fail("unknown field \"" + name + "\" for a \"" + action + "\" action" +
         (fields.empty() ? std::string(" (it takes none besides \"frame\"/\"t\")")
                         : "; it takes " + fields));
  }
}

// Returns false for a line that carries only a comment.
bool ParseLine(const std::string& text, Action& a) {
  json obj;
  try {
    obj = json::parse(text);
  } catch (const json::parse_error& e) {
    std::string why = e.what();
    if (auto p = why.find("] "); p != std::string::npos) why = why.substr(p + 2);
    Fail("not valid JSON (" + why + "); expected one object per line such as "
         "{\"frame\": 1, \"key\": \"W\", \"down\": true}");
  }
  if (!obj.is_object()) Fail("expected a JSON object, got " + Shown(obj));
  if (obj.contains("comment") && !obj["comment"].is_string()) Fail("\"comment\" must be a string");

  std::string action;
  for (const char* name : kActions) {
    if (!obj.contains(name)) continue;
    if (!action.empty()) {
      Fail("more than one action (\"" + action + "\" and \"" + name +
           "\"); put each action on its own line");
    }
    action = name;
  }
  if (action.empty()) {
    for (const auto& [name, value] : obj.items()) {
      if (name != "comment" && name != "frame" && name != "t") {
        Fail("unknown field \"" + name + "\"; expected an action: " + kActionList);
      }
    }
    if (obj.contains("comment")) return false;
    Fail(std::string("no action; expected one of ") + kActionList);
  }

  const bool hasFrame = obj.contains("frame"), hasTime = obj.contains("t");
  if (hasFrame && hasTime) Fail("give either \"frame\" or \"t\", not both");
  if (!hasFrame && !hasTime) {
    Fail("missing \"frame\" (a frame number from 1) or \"t\" (seconds of game time)");
  }
  if (hasFrame) {
    a.frame = WholeNumber(obj["frame"], 1, std::numeric_limits<int>::max(),
                          "\"frame\" must be a whole number from 1");
  } else {
    const json& t = obj["t"];
    if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0) {
      Fail("\"t\" must be a number of seconds, 0 or more, got " + Shown(t));
    }
    a.time = t.get<double>();
  }

  const json& v = obj[action];
  if (action == "key") {
    OnlyFields(obj, action, {"down"});
    std::optional<KeyCode> key = v.is_string() ? KeyCodeFromName(v.get<std::string>())
                                               : std::nullopt;
    if (!key || *key == KeyCode::None) {
      Fail("unknown key " + Shown(v) +
           "; key names are like \"W\", \"Space\", \"LeftShift\", \"Alpha1\", \"UpArrow\"");
    }
    a.kind = Action::Kind::Key;
    a.key = *key;
    a.down = Down(obj, "key");
  } else if (action == "mouse") {
    OnlyFields(obj, action, {"down", "x", "y"});
    a.kind = Action::Kind::Mouse;
    a.index = WholeNumber(v, 0, kMouseButtonCount - 1,
                          "\"mouse\" must be a button number 0 (left), 1 (right), 2 (middle), 3 "
                          "or 4");
    a.down = Down(obj, "mouse");
    a.hasPosition = Position(obj, a.value);
  } else if (action == "mouseMove" || action == "mouseDelta" || action == "scroll") {
    OnlyFields(obj, action, {});
    a.kind = action == "mouseMove"    ? Action::Kind::MouseMove
             : action == "mouseDelta" ? Action::Kind::MouseDelta
                                      : Action::Kind::Scroll;
    a.value = Pair(obj, action.c_str());
  } else {  // touch
    OnlyFields(obj, action, {"phase", "x", "y"});
    a.kind = Action::Kind::Touch;
    a.index = WholeNumber(v, 0, std::numeric_limits<int>::max(),
                          "\"touch\" must be a finger id, a whole number from 0");
    const json* phase = obj.contains("phase") ? &obj["phase"] : nullptr;
    const std::string p = phase && phase->is_string() ? phase->get<std::string>() : "";
    if (p == "began") a.phase = TouchPhase::Began;
    else if (p == "moved") a.phase = TouchPhase::Moved;
    else if (p == "ended") a.phase = TouchPhase::Ended;
    else if (p == "canceled") a.phase = TouchPhase::Canceled;
    else Fail("\"phase\" must be \"began\", \"moved\", \"ended\" or \"canceled\"" +
              (phase ? ", got " + Shown(*phase) : std::string(" (it is missing)")));
    a.hasPosition = Position(obj, a.value);
    if (!a.hasPosition && a.phase != TouchPhase::Canceled) {
      Fail("a \"" + p + "\" touch needs \"x\" and \"y\"");
    }
  }
  return true;
}

void Queue(const Action& a) {
  switch (a.kind) {
    case Action::Kind::Key:
      a.down ? ScriptedInput::KeyDown(a.key) : ScriptedInput::KeyUp(a.key);
      break;
    case Action::Kind::Mouse:
      if (a.hasPosition) {
        a.down ? ScriptedInput::MouseDown(a.index, a.value) : ScriptedInput::MouseUp(a.index, a.value);
      } else {
        a.down ? ScriptedInput::MouseDown(a.index) : ScriptedInput::MouseUp(a.index);
      }
      break;
    case Action::Kind::MouseMove: ScriptedInput::MouseMove(a.value); break;
    case Action::Kind::MouseDelta: ScriptedInput::MouseDelta(a.value); break;
    case Action::Kind::Scroll: ScriptedInput::Scroll(a.value); break;
    case Action::Kind::Touch:
      switch (a.phase) {
        case TouchPhase::Began: ScriptedInput::TouchBegin(a.index, a.value); break;
        case TouchPhase::Moved: ScriptedInput::TouchMove(a.index, a.value); break;
        case TouchPhase::Ended: ScriptedInput::TouchEnd(a.index, a.value); break;
        default: ScriptedInput::TouchCancel(a.index); break;
      }
      break;
  }
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& sourceName,
                                              std::string& error) {
  InputScript script;
  int lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (line.find_first_not_of(" \t") == std::string::npos) continue;

    Action a;
    a.line = lineNumber;
    try {
      if (!ParseLine(line, a)) continue;
    } catch (const LineError& e) {
      error = sourceName + ":" + std::to_string(lineNumber) + ": " + e.what;
      return std::nullopt;
    }
    (a.frame > 0 ? script.byFrame_ : script.byTime_).push_back(a);
  }
  std::stable_sort(script.byFrame_.begin(), script.byFrame_.end(),
                   [](const Action& x, const Action& y) { return x.frame < y.frame; });
  std::stable_sort(script.byTime_.begin(), script.byTime_.end(),
                   [](const Action& x, const Action& y) { return x.time < y.time; });
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + ": cannot read the input script: " +
            (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file");
    return std::nullopt;
  }
  const auto bytes = std::filesystem::file_size(path, ec);
  if (ec || bytes > kMaxFileBytes) {
    error = path + ": cannot read the input script: " +
            (ec ? ec.message() : "larger than " + std::to_string(kMaxFileBytes) + " bytes");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the input script: " + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot read the input script: read error";
    return std::nullopt;
  }
  return Parse(text.str(), path, error);
}

void InputScript::Apply(int frame, double time) {
  std::vector<const Action*> due;
  while (nextFrame_ < byFrame_.size() && byFrame_[nextFrame_].frame <= frame) {
    due.push_back(&byFrame_[nextFrame_++]);
  }
  while (nextTime_ < byTime_.size() && byTime_[nextTime_].time <= time + kTimeTolerance) {
    due.push_back(&byTime_[nextTime_++]);
  }
  std::sort(due.begin(), due.end(), [](const Action* x, const Action* y) { return x->line < y->line; });
  for (const Action* a : due) Queue(*a);
}

}  // namespace engine
