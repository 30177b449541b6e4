/*
 * Turns analytics calls into JSON lines in a file and matching trace events. The public calls drop
 * everything until Initialize has run, then clean their texts and pass the parameters to Record,
 * which holds the lock while it stamps, writes and traces one event. Append follows the current
 * analytics path and reopens its stream when that path changes. After a file error the events
 * still reach the trace.
 */
#include "local_analytics.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace engine {

namespace {

using OJson = nlohmann::ordered_json;

// Texts come from content and code alike; a stray byte that is not UTF-8 must not stop the
// event (the JSON writer refuses such text), so it becomes U+FFFD.
std::string ValidUtf8(const std::string& text) {
  // Makes a round trip through JSON text: the writer replaces bad bytes while quoting, and parsing
  // the quoted form gives back a plain string with the rest unchanged.
  nlohmann::json j = text;
  std::string quoted = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

std::string UtcNow() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // The reentrant form fills a local struct, so threads do not share a static buffer.
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace

const char* AdTypeName(AdType type) {
  switch (type) {
    case AdType::Interstitial: return "interstitial";
    case AdType::Rewarded: return "rewarded";
    case AdType::Banner: return "banner";
    case AdType::RewardedInterstitial: return "rewarded_interstitial";
  }
  return "unknown";
}

void LocalEventAnalytics::Initialize() { initialized_.store(true); }

void LocalEventAnalytics::SendCustomEvent(const std::string& name, const EventParams& params) {
  if (!IsInitialized()) return;
  OJson p = OJson::object();
  for (const auto& [key, value] : params) p[ValidUtf8(key)] = ValidUtf8(value);
  Record("custom", ValidUtf8(name), std::move(p));
}

void LocalEventAnalytics::RecordAdEvent(AdType type, const std::string& provider,
                                        const std::string& unitName, double revenue) {
  if (!IsInitialized()) return;
  OJson p;
  p["ad_type"] = AdTypeName(type);
  p["provider"] = ValidUtf8(provider);
  p["ad_unit"] = ValidUtf8(unitName);
  // JSON has no NaN or infinity; a broken revenue figure is written as null.
  p["revenue"] = std::isfinite(revenue) ? OJson(revenue) : OJson(nullptr);
  Record("ad", "ad_revenue", std::move(p));
}

void LocalEventAnalytics::Record(const char* kind, const std::string& name, OJson params) {
  // Held to the end of the trace call, so the file and the trace receive events in the same order.
  std::lock_guard lock(mutex_);
  OJson line;
  line["utc"] = UtcNow();
  // Rounds to whole milliseconds: 12.34567 is written as 12.346.
  line["t"] = std::round(Time::time * 1000.0) / 1000.0;
  line["kind"] = kind;
  line["name"] = name;
  line["params"] = params;
  Append(line);
  Trace::Emit("analytics", {{"kind", kind}, {"name", name}, {"params", nlohmann::json(params)}});
}

void LocalEventAnalytics::Append(const OJson& line) {
  std::filesystem::path file = Services::AnalyticsFile();
  if (file.empty()) return;
  // A new path gets a fresh start, including a new chance after an earlier failure; clear()
  // removes error bits that would otherwise stay on the stream.
  if (file != openFile_) {
    out_.close();
    out_.clear();
    openFile_ = file;
    failed_ = false;
  }
  if (failed_) return;
  if (!out_.is_open()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Cleared so that a reason read after a failed open is not left over from an earlier call. A
    // directory error, if there is one, is reported first.
    errno = 0;
    out_.open(file, std::ios::out | std::ios::app | std::ios::binary);
    if (!out_.is_open()) {
      FailWriting(file, ec ? ec.message() : errno ? std::strerror(errno) : "cannot open the file");
      return;
    }
  }
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // Flushed per event, so a line is handed to the system before the next event and a write error
  // shows up at once.
  out_.flush();
  if (!out_) FailWriting(file, errno ? std::strerror(errno) : "write failed");
}

void LocalEventAnalytics::FailWriting(const std::filesystem::path& file, const std::string& why) {
  // Set before anything else, so Append gives up early until the path changes and the error is
  // logged once, not per event.
  failed_ = true;
  out_.close();
  out_.clear();
  Log::Error("Analytics events cannot be written to " + file.string() + " (" + why +
             "); they go to the trace only");
}

}  // namespace engine
