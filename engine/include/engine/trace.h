#pragma once
// The JSON-lines trace: one object per line, {"t": <game s>, "frame": <n>, "event": kind, ...}.
// It is how the sim shows a run and how end-to-end tests observe it.
#include <functional>
// The whole library: callers build the trace line's fields as JSON values in place.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class Trace {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // Emits one event when tracing is on. `fields` is an object of extra members.
  static void Emit(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
  static bool enabled();

  // Writes every line to `sink` (nullptr turns tracing off). The sim uses stdout.
  static void SetSink(Sink sink);
};

// Records trace events in memory while it lives; tracing is on meanwhile. For tests.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  const std::vector<nlohmann::json>& events() const { return events_; }
  std::vector<nlohmann::json> OfKind(const std::string& kind) const;
  void Clear() { events_.clear(); }

 private:
  std::vector<nlohmann::json> events_;
  Trace::Sink previous_;
};

}  // namespace engine
