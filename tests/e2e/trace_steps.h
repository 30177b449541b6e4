#pragma once
// What a player sees or hears, as steps to find in order in a sim trace.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

struct TraceStep {
  std::string what;
  std::function<bool(const nlohmann::json&)> matches;
};

inline TraceStep SceneLoaded(const std::string& name) {
  return {"scene " + name, [name](const nlohmann::json& e) { return e["event"] == "scene" && e["name"] == name; }};
}
inline TraceStep SoundPlayed(const std::string& clip) {
  return {"sound " + clip, [clip](const nlohmann::json& e) { return e["event"] == "sound" && e["clip"] == clip; }};
}
inline TraceStep MusicTrack(const std::string& track) {
  return {"music " + track, [track](const nlohmann::json& e) { return e["event"] == "music" && e["track"] == track; }};
}
inline TraceStep TextShown(const std::string& object, const std::string& text) {
  return {object + " reads \"" + text + "\"", [=](const nlohmann::json& e) {
            return e["event"] == "text" && e["object"] == object && e["text"] == text;
          }};
}
// An object the player sees shown or hidden, by its name or its path's end ("SkipButton").
inline TraceStep Panel(const std::string& panel, bool visible) {
  return {panel + (visible ? " shown" : " hidden"), [=](const nlohmann::json& e) {
            if (e["event"] != "ui" || e.value("shown", !visible) != visible) return false;
            const std::string object = e.value("object", "");
            return object == panel || (object.size() > panel.size() && object.ends_with("/" + panel));
          }};
}
inline TraceStep Invoked(const std::string& method) {
  return {"invoke " + method, [method](const nlohmann::json& e) { return e["event"] == "invoke" && e["method"] == method; }};
}

// The game time of each step, found in order; stops with a failure at the first one missing.
inline std::vector<double> InOrder(const std::vector<nlohmann::json>& events, const std::vector<TraceStep>& steps) {
  std::vector<double> times;
  size_t next = 0;
  for (const TraceStep& s : steps) {
    while (next < events.size() && !s.matches(events[next])) ++next;
    if (next == events.size()) {
      ADD_FAILURE() << "not in the trace after the steps before it: " << s.what;
      return times;
    }
    times.push_back(events[next]["t"].get<double>());
    ++next;
  }
  return times;
}

inline int Count(const std::vector<nlohmann::json>& events, const TraceStep& step) {
  int n = 0;
  for (const auto& e : events) n += step.matches(e);
  return n;
}

}  // namespace e2e
