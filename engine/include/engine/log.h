#pragma once
// Log lines at info, warning and error level. Everything goes through one dispatcher so
// tests and the trace can read what was logged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Write(LogLevel level, std::string_view text);
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // Sinks are called in the order added. Returns a token for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int token);

  // The console sink prints warnings and errors to stderr (info too when verbose).
  // It is on by default; tests and the sim may turn it off.
  static void SetConsole(bool enabled, bool verbose = false);
};

// Collects every log line written while it lives. For tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  // True when some line at `level` contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  size_t Count(LogLevel level) const;
  void Clear() { entries_.clear(); }

 private:
  int token_;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
