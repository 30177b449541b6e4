#pragma once
// The remote services the game talks to, as interfaces with exactly the calls the game makes,
// and the local simulators that stand in for them. Each service has an interface here, a
// local implementation in engine/src/services/ and an accessor on `Services`; tests swap in
// their own implementation with the matching setter.
//
// Services in the field report back from threads of their own. Whatever such a notification
// sets is atomic; the game reads it on the main thread and touches game state only there.
//
// Service kinds: the event analytics SDK. The ad mediation SDK, the direct mobile-ads SDK,
// the remote configuration service, the remote-services analytics SDK and the attribution
// SDK join this header the same way.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace engine {

// ---- event analytics SDK ----

// The kinds of paid ad impression the analytics SDK's own ad-revenue event knows.
enum class AdType { Interstitial = 0, Rewarded = 1, Banner = 2, RewardedInterstitial = 3 };
// "interstitial", "rewarded", "banner", "rewarded_interstitial"
const char* AdTypeName(AdType type);

using EventParams = std::map<std::string, std::string>;

class EventAnalyticsSdk {
 public:
  virtual ~EventAnalyticsSdk() = default;
  // Starts the SDK; it reports readiness through IsInitialized once it has finished.
  // Starting it again does nothing.
  virtual void Initialize() = 0;
  // True once the SDK has finished initializing. Safe to read from any thread.
  virtual bool IsInitialized() const = 0;
  // A custom event with string parameters. Dropped (not queued) before initialization.
  virtual void SendCustomEvent(const std::string& name, const EventParams& params) = 0;
  // The SDK's own ad-revenue event. Dropped (not queued) before initialization.
  virtual void RecordAdEvent(AdType type, const std::string& provider, const std::string& unitName,
                             double revenue) = 0;
};

// ---- access ----

class Services {
 public:
  static constexpr const char* kAnalyticsFileName = "analytics.jsonl";

  // The event analytics SDK in use: the local one unless a test installed its own.
  static EventAnalyticsSdk& Analytics();
  // Installs `sdk` (null brings back a fresh local SDK). For tests.
  static void SetAnalytics(std::unique_ptr<EventAnalyticsSdk> sdk);

  // Where the local services keep their files. Until it is set, the folder of the
  // preferences file is used; with neither, nothing is written to disk (the trace still
  // shows every event).
  static void SetDataDirectory(const std::filesystem::path& dir);
  static std::filesystem::path DataDirectory();
  // DataDirectory()/analytics.jsonl, or empty when there is no data directory.
  static std::filesystem::path AnalyticsFile();

  // Fresh local services, none started, no data directory set. Tests start from here.
  static void Reset();
};

}  // namespace engine
