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

#include "engine/content.h"
#include "engine/input.h"
#include "engine/reflect.h"

namespace engine {

namespace {

using nlohmann::json;
using Action = InputScript::Action;

// Scripts are written by hand or recorded by the autopilot; a file this large is not one.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;
// Accumulated frame times may land a hair below a round t; this much still counts as reached.
constexpr double kTimeTolerance = 1e-6;

// Both the order-independent action lookup in ParseLine and IsAction read this table. A new action
// needs an entry here, its wording in kActionList, a branch in ParseLine and a case in Queue.
constexpr const char* kActions[] = {"key", "mouse", "mouseMove", "mouseDelta", "scroll", "touch"};
constexpr const char* kActionList =
    "\"key\", \"mouse\", \"mouseMove\", \"mouseDelta\", \"scroll\" or \"touch\"";

// Range is checked on the double before narrowing, because converting a double beyond the float
// range is undefined. 1e39 is finite as a double, yet above the largest float (about 3.4e38), so
// it is refused.
float Coordinate(const json& v, LoadContext& ctx, const char* name) {
  if (!v.is_number()) ctx.FailGot(std::string("\"") + name + "\" must be a number", v);
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    ctx.Fail(std::string("\"") + name + "\" is out of range: " + LoadContext::Shown(v));
  }
  return static_cast<float>(d);
}

Vector2 Pair(const json& obj, LoadContext& ctx, const char* name) {
  Vector2 out;
  ctx.IfMember(obj, name, [&](const json& v) {
    // The exact size of 2 matters beyond the message: the loop below writes through a two-entry
    // pointer array without checking its index.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      ctx.FailGot(std::string("\"") + name + "\" must be [x, y] (two numbers)", v);
    }
    float* xy[] = {&out.x, &out.y};
    size_t i = 0;
    ctx.ForEach(v, [&](const json& e) { *xy[i++] = Coordinate(e, ctx, name); });
  });
  return out;
}

bool Down(const json& obj, LoadContext& ctx, const char* action) {
  const json* v = LoadContext::Member(obj, "down");
  // A missing "down" and a non-boolean one get the same message. Fail must leave by exception,
  // since the return below dereferences v.
  if (!v || !v->is_boolean()) {
    ctx.Fail(std::string("a \"") + action + "\" action needs \"down\": true or false");
  }
  return v->get<bool>();
}

// x and y go together; returns whether they were given.
bool Position(const json& obj, LoadContext& ctx, Vector2& out) {
  const bool hasX = obj.contains("x"), hasY = obj.contains("y");
  // One coordinate alone is an error rather than a default of 0, so a mistyped "y" cannot quietly
  // send a click to the screen edge.
  if (hasX != hasY) ctx.Fail("give both \"x\" and \"y\", or neither");
  if (!hasX) return false;
  ctx.IfMember(obj, "x", [&](const json& v) { out.x = Coordinate(v, ctx, "x"); });
  ctx.IfMember(obj, "y", [&](const json& v) { out.y = Coordinate(v, ctx, "y"); });
  return true;
}

int WholeNumber(const json& obj, LoadContext& ctx, const char* name, int lowest, int highest,
                const std::string& expected) {
  int n = 0;
  // The bounds are ints, so a value accepted within them survives the cast unchanged.
  ctx.IfMember(obj, name, [&](const json& v) { n = static_cast<int>(ctx.Integer(v, lowest, highest, expected)); });
  return n;
}

bool IsAction(const std::string& name) {
  for (const char* a : kActions)
    if (name == a) return true;
  return false;
}

void OnlyFields(const json& obj, LoadContext& ctx, const std::string& action,
                std::initializer_list<const char*> allowed) {
  // Built up front as the quoted list for the error text. When it stays empty, the action takes no
  // extra fields and the message says so instead.
  std::string fields;
  for (const char* a : allowed) fields += std::string(fields.empty() ? "" : ", ") + "\"" + a + "\"";
  for (const auto& member : obj.items()) {
    const std::string& name = member.key();
    // These are legal beside whichever action the line has; the action's own name is skipped
    // because its value is checked by the caller.
    if (name == "frame" || name == "t" || name == "comment" || name == action) continue;
    bool known = false;
    for (const char* a : allowed) known = known || name == a;
    if (known) continue;
    if (IsAction(name)) ctx.Fail("more than one action (\"" + action + "\" and \"" + name +
                                 "\"); put each action on its own line");
    LoadContext::Scope s(ctx, name);
    ctx.Fail("unknown field \"" + name + "\" for a \"" + action + "\" action" +
             (fields.empty() ? std::string(" (it takes none besides \"frame\"/\"t\")")
                             : "; it takes " + fields));
  }
}

// Returns false for a line that carries only a comment.
bool ParseLine(const std::string& text, LoadContext& ctx, Action& a) {
  std::string why;
  std::optional<json> parsed = Content::ParseJson(text, why);
  if (!parsed) {
    // Cuts the parser's own prefixes so the reason reads well inside the sentence below:
    // everything through the first "] ", then the 16 characters of "not valid JSON: ", which that
    // sentence already says.
    if (auto p = why.find("] "); p != std::string::npos) why = why.substr(p + 2);
    if (why.rfind("not valid JSON: ", 0) == 0) why = why.substr(16);
    ctx.Fail("not valid JSON (" + why + "); expected one object per line such as "
             "{\"frame\": 1, \"key\": \"W\", \"down\": true}");
  }
  const json& obj = *parsed;
  if (!obj.is_object()) ctx.FailGot("expected a JSON object", obj);
  ctx.IfMember(obj, "comment", [&](const json& c) {
    if (!c.is_string()) ctx.Fail("\"comment\" must be a string");
  });

  std::string action;
  // The loop goes on after the first match so that a second action is caught. {"frame": 1, "key":
  // "W", "scroll": [0, 1]} fails naming both, instead of dropping one.
  for (const char* name : kActions) {
    if (!obj.contains(name)) continue;
    if (!action.empty()) {
      ctx.Fail("more than one action (\"" + action + "\" and \"" + name +
               "\"); put each action on its own line");
    }
    action = name;
  }
  // Look for a stray field before anything else, so a misspelled action such as "kye" is reported
  // by name and not as a missing action, even when the line also has a comment.
  if (action.empty()) {
    for (const auto& member : obj.items()) {
      const std::string& name = member.key();
      if (name != "comment" && name != "frame" && name != "t") {
        LoadContext::Scope s(ctx, name);
        ctx.Fail("unknown field \"" + name + "\"; expected an action: " + kActionList);
      }
    }
    // A comment line may also carry "frame" or "t"; it returns here before their values are
    // checked.
    if (obj.contains("comment")) return false;
    ctx.Fail(std::string("no action; expected one of ") + kActionList);
  }

  // Exactly one of the two is required. Parse later uses a positive frame to tell frame actions
  // from timed ones, which is why frames start at 1 while "t" may be 0.
  const bool hasFrame = obj.contains("frame"), hasTime = obj.contains("t");
  if (hasFrame && hasTime) ctx.Fail("give either \"frame\" or \"t\", not both");
  if (!hasFrame && !hasTime) {
    ctx.Fail("missing \"frame\" (a frame number from 1) or \"t\" (seconds of game time)");
  }
  if (hasFrame) {
    a.frame = WholeNumber(obj, ctx, "frame", 1, std::numeric_limits<int>::max(),
                          "\"frame\" must be a whole number from 1");
  } else {
    ctx.IfMember(obj, "t", [&](const json& t) {
      if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0) {
        ctx.FailGot("\"t\" must be a number of seconds, 0 or more", t);
      }
      a.time = t.get<double>();
    });
  }

  // Indexing a const json object requires the key to exist; action came from a contains() check
  // above, so it does.
  const json& v = obj[action];
  if (action == "key") {
    OnlyFields(obj, ctx, action, {"down"});
    // A value that is not a string becomes nullopt, so it ends in the same "unknown key" error as
    // a wrong name. A name that maps to KeyCode::None is refused there too.
    std::optional<KeyCode> key = v.is_string() ? KeyCodeFromName(v.get<std::string>())
                                               : std::nullopt;
    if (!key || *key == KeyCode::None) {
      LoadContext::Scope s(ctx, action);
      ctx.Fail("unknown key " + LoadContext::Shown(v) +
               "; key names are like \"W\", \"Space\", \"LeftShift\", \"Alpha1\", \"UpArrow\"");
    }
    a.kind = Action::Kind::Key;
    a.key = *key;
    a.down = Down(obj, ctx, "key");
  } else if (action == "mouse") {
    OnlyFields(obj, ctx, action, {"down", "x", "y"});
    a.kind = Action::Kind::Mouse;
    a.index = WholeNumber(obj, ctx, "mouse", 0, kMouseButtonCount - 1,
                          "\"mouse\" must be a button number 0 (left), 1 (right), 2 (middle), 3 "
                          "or 4");
    a.down = Down(obj, ctx, "mouse");
    // Without a position, a.value is left alone and Queue picks the ScriptedInput overload that
    // takes only the button.
    a.hasPosition = Position(obj, ctx, a.value);
  } else if (action == "mouseMove" || action == "mouseDelta" || action == "scroll") {
    // No further fields are allowed: the [x, y] pair is the value of the action itself, as in
    // {"t": 0.5, "scroll": [0, 1]}.
    OnlyFields(obj, ctx, action, {});
    a.kind = action == "mouseMove"    ? Action::Kind::MouseMove
             : action == "mouseDelta" ? Action::Kind::MouseDelta
                                      : Action::Kind::Scroll;
    a.value = Pair(obj, ctx, action.c_str());
  } else {  // touch
    OnlyFields(obj, ctx, action, {"phase", "x", "y"});
    a.kind = Action::Kind::Touch;
    a.index = WholeNumber(obj, ctx, "touch", 0, std::numeric_limits<int>::max(),
                          "\"touch\" must be a finger id, a whole number from 0");
    const json* phase = LoadContext::Member(obj, "phase");
    // A missing or non-string phase matches none of the names below and reaches the final else,
    // where the pointer decides whether the message shows the value or says it is missing.
    const std::string p = phase && phase->is_string() ? phase->get<std::string>() : "";
    if (p == "began") a.phase = TouchPhase::Began;
    else if (p == "moved") a.phase = TouchPhase::Moved;
    else if (p == "ended") a.phase = TouchPhase::Ended;
    else if (p == "canceled") a.phase = TouchPhase::Canceled;
    else ctx.Fail("\"phase\" must be \"began\", \"moved\", \"ended\" or \"canceled\"" +
                  (phase ? ", got " + LoadContext::Shown(*phase) : std::string(" (it is missing)")));
    a.hasPosition = Position(obj, ctx, a.value);
    // Only a canceled touch may omit its position, because Queue passes just the finger id for it;
    // the other phases pass a.value on.
    if (!a.hasPosition && a.phase != TouchPhase::Canceled) {
      ctx.Fail("a \"" + p + "\" touch needs \"x\" and \"y\"");
    }
  }
  return true;
}

// Relies on ParseLine having filled the fields that belong to a.kind; nothing is checked again
// here.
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
        // This is the canceled case, the one phase ParseLine accepts that is not listed above.
        default: ScriptedInput::TouchCancel(a.index); break;
      }
      break;
  }
}

}  // namespace

// All or nothing: the first bad line sets error and returns nullopt, dropping the actions gathered
// so far. Text with no actions gives an empty script, not an error.
std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& sourceName,
                                              std::string& error) {
  InputScript script;
  int lineNumber = 0;
  size_t start = 0;
  // With <=, text ending in a newline yields one last empty line, which is skipped as blank. After
  // the final line start becomes text.size() + 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank lines are skipped, so the number matches a text editor both in errors
    // and in Action::line, which Apply sorts by.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A UTF-8 byte order mark can only open the file, and it has to go before the blank check and
    // the JSON parser see the line.
    if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (line.find_first_not_of(" \t") == std::string::npos) continue;

    Action a;
    a.line = lineNumber;
    LoadContext ctx;
    ctx.file = sourceName + ":" + std::to_string(lineNumber);
    try {
      if (!ParseLine(line, ctx, a)) continue;
    } catch (const ContentError& e) {
      error = e.what();
      return std::nullopt;
    }
    (a.frame > 0 ? script.byFrame_ : script.byTime_).push_back(a);
  }
  // Apply walks each list with a cursor that stops at the first action not yet due, so both must
  // ascend. The stable sort keeps file order among equal frames.
  std::stable_sort(script.byFrame_.begin(), script.byFrame_.end(),
                   [](const Action& x, const Action& y) { return x.frame < y.frame; });
  std::stable_sort(script.byTime_.begin(), script.byTime_.end(),
                   [](const Action& x, const Action& y) { return x.time < y.time; });
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  std::error_code ec;
  // The error_code overloads report through ec instead of throwing, so a path that cannot be
  // examined ends as an ordinary load error.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + ": cannot read the input script: " +
            (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file");
    return std::nullopt;
  }
  const auto bytes = std::filesystem::file_size(path, ec);
  // The size is tested before the file is opened, so an oversized one is never read into memory.
  // ec comes first because the returned size means nothing after a failure.
  if (ec || bytes > kMaxFileBytes) {
    error = path + ": cannot read the input script: " +
            (ec ? ec.message() : "larger than " + std::to_string(kMaxFileBytes) + " bytes");
    return std::nullopt;
  }
  // Binary mode keeps the bytes as stored; Parse strips the carriage returns of CRLF files itself.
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

// The cursors only move forward, so each action is queued once, and a call that skips frames
// catches up. With actions at frames 1, 3 and 3, Apply(2, ...) queues the first and Apply(5, ...)
// both others.
void InputScript::Apply(int frame, double time) {
  std::vector<const Action*> due;
  while (nextFrame_ < byFrame_.size() && byFrame_[nextFrame_].frame <= frame) {
    due.push_back(&byFrame_[nextFrame_++]);
  }
  // For t = 0.1, an accumulated time of 0.0999995 already counts, since adding the tolerance gives
  // 0.1000005.
  while (nextTime_ < byTime_.size() && byTime_[nextTime_].time <= time + kTimeTolerance) {
    due.push_back(&byTime_[nextTime_++]);
  }
  // Frame and timed actions that fall due in one call are merged back into file order. A line
  // holds at most one action, so there are no ties and a plain sort is enough.
  std::sort(due.begin(), due.end(), [](const Action* x, const Action* y) { return x->line < y->line; });
  for (const Action* a : due) Queue(*a);
}

}  // namespace engine
