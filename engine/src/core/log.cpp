/*
 * Sends log entries to stderr and to registered sinks, through one shared state created on first
 * use. Write builds the entry once and hands it to the sinks in token order, lowest first.
 * LogCapture is such a sink for its own lifetime and stores what it receives, so Contains and
 * Count can search it by level.
 */
#include "engine/log.h"

#include <cstdio>
#include <map>

namespace engine {

namespace {
struct LogState {
  std::map<int, Log::Sink> sinks;
  int next = 1;
  bool console = true;
  bool verbose = false;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  LogEntry entry{level, std::string(text)};
  // Warnings and errors print whenever the console is on; Info also needs verbose. Sinks get the
  // entry either way.
  if (s.console && (level != LogLevel::Info || s.verbose))
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), entry.text.c_str());
  // Copy so a sink may add or remove sinks while being called.
  auto sinks = s.sinks;
  for (auto& [token, sink] : sinks) sink(entry);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  int token = s.next++;
  s.sinks.emplace(token, std::move(sink));
  return token;
}

void Log::RemoveSink(int token) { State().sinks.erase(token); }

void Log::SetConsole(bool enabled, bool verbose) {
  State().console = enabled;
  State().verbose = verbose;
}

LogCapture::LogCapture() {
  token_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
// The sink holds this object's address, so it has to be removed before the object goes.
LogCapture::~LogCapture() { Log::RemoveSink(token_); }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (auto& e : entries_)
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::Count(LogLevel level) const {
  size_t n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}

}  // namespace engine
