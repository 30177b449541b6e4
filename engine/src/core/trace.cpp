#include "engine/trace.h"

#include "engine/time.h"

#include <cmath>

namespace engine {

namespace {
Trace::Sink& CurrentSink() {
  static Trace::Sink sink;
  return sink;
}
}  // namespace

bool Trace::enabled() { return static_cast<bool>(CurrentSink()); }

void Trace::SetSink(Sink sink) { CurrentSink() = std::move(sink); }

void Trace::Emit(const std::string& kind, nlohmann::json fields) {
  auto& sink = CurrentSink();
  if (!sink) return;
  nlohmann::ordered_json line;
  // Milliseconds are enough to read a run and keep lines stable across platforms.
  line["t"] = std::round(Time::time * 1000.0) / 1000.0;
  line["frame"] = Time::frameCount;
  line["event"] = kind;
  if (fields.is_object())
    for (auto& [k, v] : fields.items()) line[k] = v;
  // Log lines may carry any bytes; invalid UTF-8 is shown as U+FFFD, never refused.
  sink(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

TraceCapture::TraceCapture() {
  previous_ = CurrentSink();
  Trace::SetSink([this](const std::string& line) {
    events_.push_back(nlohmann::json::parse(line));
    if (previous_) previous_(line);
  });
}

TraceCapture::~TraceCapture() { Trace::SetSink(previous_); }

std::vector<nlohmann::json> TraceCapture::OfKind(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (auto& e : events_)
    if (e.value("event", "") == kind) out.push_back(e);
  return out;
}

}  // namespace engine
