#pragma once
// The event analytics SDK as a local simulator: every event becomes one JSON line appended
// to analytics.jsonl in the data directory and an "analytics" trace event.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/services.h"

namespace engine {

class LocalEventAnalytics : public EventAnalyticsSdk {
 public:
  void Initialize() override;
  bool IsInitialized() const override { return initialized_.load(); }
  void SendCustomEvent(const std::string& name, const EventParams& params) override;
  void RecordAdEvent(AdType type, const std::string& provider, const std::string& unitName,
                     double revenue) override;

 private:
  void Record(const char* kind, const std::string& name, nlohmann::ordered_json params);
  void Append(const nlohmann::ordered_json& line);
  void FailWriting(const std::filesystem::path& file, const std::string& why);

  std::atomic<bool> initialized_{false};
  // Revenue reports may arrive on an SDK thread while the game sends from the main thread:
  // each event is written whole, one at a time.
  std::mutex mutex_;
  std::ofstream out_;
  std::filesystem::path openFile_;
  bool failed_ = false;  // the error for openFile_ has been logged; stop trying
};

}  // namespace engine
