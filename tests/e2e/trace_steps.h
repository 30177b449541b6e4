/*
 * Turns a sim trace into checks on what happened and when. The small factories each build a
 * TraceStep, a predicate over one JSON event plus the words that name it in a failure. InOrder
 * walks the events once with a list of such steps and returns their game times, which tests then
 * compare; Count tells how often one step occurs anywhere. The steps hold copies of their
 * arguments and no state, so one step can be used in several searches.
 */
#pragma once
// What a player sees or hears, as steps to find in order in a sim trace.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/sim_run.h"

namespace e2e {

// A matcher is tried on events of every kind, so it must return false, not throw, when a member it
// wants is absent.
struct TraceStep {
  std::string what;
  std::function<bool(const nlohmann::json&)> matches;
};

// An event of `kind` whose `field` holds `value`; `what` names it in a failure.
inline TraceStep EventWith(const std::string& what, const std::string& kind, const std::string& field,
                           const nlohmann::json& value) {
  // The contains check has to come before e[field]: indexing a const JSON object with a missing
  // key is undefined.
  return {what, [=](const nlohmann::json& e) {
            return e.value("event", "") == kind && e.contains(field) && e[field] == value;
          }};
}
inline TraceStep Scene(const std::string& name) { return EventWith("scene " + name, "scene", "name", name); }
inline TraceStep Sound(const std::string& clip) { return EventWith("sound " + clip, "sound", "clip", clip); }
inline TraceStep Music(const std::string& track) { return EventWith("music " + track, "music", "track", track); }
inline TraceStep Said(const std::string& line) {
  return EventWith("line \"" + line + "\"", "dialogue", "text", line);
}
inline TraceStep Message(const std::string& text) {
  return EventWith("message \"" + text + "\"", "message", "text", text);
}
inline TraceStep TextShown(const std::string& object, const std::string& text) {
  return {object + " reads \"" + text + "\"", [=](const nlohmann::json& e) {
            return e.value("event", "") == "text" && e.value("object", "") == object && e.value("text", "") == text;
          }};
}
inline TraceStep State(const std::string& object, const std::string& field, const nlohmann::json& value) {
  return {object + "." + field + " = " + value.dump(), [=](const nlohmann::json& e) {
            return e.value("event", "") == "state" && e.value("object", "") == object &&
                   e.value("field", "") == field && e.contains("value") && e["value"] == value;
          }};
}
inline TraceStep Anim(const std::string& object, const std::string& state) {
  return {"anim " + object + " " + state, [=](const nlohmann::json& e) {
            return e.value("event", "") == "anim" && e.value("object", "") == object && e.value("state", "") == state;
          }};
}
// A saved key written, with any value.
inline TraceStep Pref(const std::string& key) {
  return {"prefs " + key, [=](const nlohmann::json& e) {
            return e.value("event", "") == "prefs" && e.value("key", "") == key && e.value("op", "") == "set";
          }};
}
// Narrows the overload above, so it too accepts only "set" operations; a deleted key does not
// match.
inline TraceStep Pref(const std::string& key, const nlohmann::json& value) {
  return {"prefs " + key + " = " + value.dump(), [=](const nlohmann::json& e) {
            return Pref(key).matches(e) && e.contains("value") && e["value"] == value;
          }};
}
// An object the player sees shown or hidden, by its name or its path's end ("SkipButton").
inline TraceStep Panel(const std::string& panel, bool visible) {
  return {panel + (visible ? " shown" : " hidden"), [=](const nlohmann::json& e) {
            // The default for a missing "shown" is the opposite of what is wanted, so an event
            // without that member never matches, whether the step asks for shown or hidden.
            if (e.value("event", "") != "ui" || e.value("shown", !visible) != visible) return false;
            const std::string object = e.value("object", "");
            // The slash is part of the compared ending: "SkipButton" matches "UI/SkipButton" but
            // not "UI/NoSkipButton".
            return object == panel || (object.size() > panel.size() && object.ends_with("/" + panel));
          }};
}
inline TraceStep Invoked(const std::string& method) {
  return EventWith("invoke " + method, "invoke", "method", method);
}
inline TraceStep Invoked(const std::string& object, const std::string& method) {
  return {"invoke " + object + "." + method, [=](const nlohmann::json& e) {
            return Invoked(method).matches(e) && e.value("object", "") == object;
          }};
}

// The game time of each step, found in order; stops with a failure at the first one missing.
inline std::vector<double> InOrder(const std::vector<nlohmann::json>& events, const std::vector<TraceStep>& steps) {
  std::vector<double> times;
  // The position carries over from step to step and never goes back, which is what enforces the
  // order. Events between two steps are skipped, so unrelated ones do no harm.
  size_t next = 0;
  for (const TraceStep& s : steps) {
    while (next < events.size() && !s.matches(events[next])) ++next;
    if (next == events.size()) {
      // This records a failure without ending the test, and the times found so far are returned.
      // Callers must check the size before they index the result.
      ADD_FAILURE() << "not in the trace after the steps before it: " << s.what;
      return times;
    }
    times.push_back(events[next]["t"].get<double>());
    // Move past the matched event so that it cannot serve two steps: listing the same step twice
    // requires two events.
    ++next;
  }
  return times;
}
inline std::vector<double> InOrder(const SimRun& run, const std::vector<TraceStep>& steps) {
  return InOrder(run.events, steps);
}

inline int Count(const std::vector<nlohmann::json>& events, const TraceStep& step) {
  int n = 0;
  // Each match adds one, as true converts to 1.
  for (const auto& e : events) n += step.matches(e);
  return n;
}
inline int Count(const SimRun& run, const TraceStep& step) { return Count(run.events, step); }

}  // namespace e2e
