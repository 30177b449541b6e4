#pragma once
// The remote services the game talks to, as interfaces with exactly the calls the game makes,
// and the local simulators that stand in for them. Each service has an interface here, a
// local implementation in engine/src/services/ and an accessor on `Services`; tests swap in
// their own implementation with the matching setter.
//
// Services in the field report back from threads of their own. Whatever such a notification
// sets is atomic; the game reads it on the main thread and touches game state only there.
//
// Service kinds: the event analytics SDK, the ad mediation SDK, the direct mobile-ads SDK,
// the remote configuration service, the remote-services SDK (dependency check and its own
// analytics), the session analytics SDK and the attribution SDK. The local ones are
// simulators configured from content/services.json (engine/services_config.h); each call and
// each notification of theirs is traced as an `ad` event.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Where a banner sits on the screen; both ad SDKs use these values.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6, TopCenter = 7, BottomCenter = 8 };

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

// ---- shared by the ad SDKs ----

// Notifications of the ad and remote SDKs come from threads of their own. Whatever the game
// does about one is posted here and runs on the main thread, at the start of the next frame
// (phase 2, after input). Safe to call from any thread. The local simulators report at the
// end of a frame, so what they report is handled in the frame after.
void PostToMain(std::function<void()> task);

// ---- ad mediation SDK ----

// What the SDK tells about a paid impression.
struct MediationAdInfo {
  std::string networkName;  // the network that filled the ad
  std::string format;       // "INTER", "REWARDED", "BANNER", "MREC", "APPOPEN"
  double revenue = 0.0;     // USD
};

// The notifications the game listens to. Set them before InitializeSdk; they may be called
// from any thread.
struct MediationCallbacks {
  std::function<void()> initialized;
  std::function<void(const std::string& unit)> interstitialHidden;
  std::function<void(const std::string& unit)> rewardedHidden;
  std::function<void(const std::string& unit)> rewardReceived;
  std::function<void(const std::string& unit, const MediationAdInfo&)> revenuePaid;
};

class MediationSdk {
 public:
  virtual ~MediationSdk() = default;
  virtual void SetCallbacks(MediationCallbacks callbacks) = 0;
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool IsInterstitialReady(const std::string& unit) = 0;
  virtual void ShowInterstitial(const std::string& unit) = 0;
  virtual void LoadRewarded(const std::string& unit) = 0;
  virtual bool IsRewardedReady(const std::string& unit) = 0;
  virtual void ShowRewarded(const std::string& unit) = 0;
  virtual void LoadAppOpen(const std::string& unit) = 0;
  virtual bool IsAppOpenReady(const std::string& unit) = 0;
  virtual void ShowAppOpen(const std::string& unit) = 0;
  virtual void CreateBanner(const std::string& unit, AdPosition position) = 0;
  virtual void SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                       const std::string& value) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;
  virtual void CreateMRec(const std::string& unit, AdPosition position) = 0;
  virtual void ShowMRec(const std::string& unit) = 0;
  virtual void HideMRec(const std::string& unit) = 0;
};

// ---- direct mobile-ads SDK ----

struct AdSize {
  int width = 0, height = 0;
  static AdSize SmartBanner() { return {-1, -2}; }  // full width, height by device
  static AdSize MediumRectangle() { return {300, 250}; }
  static AdSize LandscapeAnchoredAdaptive(int width) { return {width, width > 0 ? width / 8 : 50}; }
  bool operator==(const AdSize&) const = default;
};

// A paid impression of the direct network.
struct AdValue {
  long long valueMicros = 0;  // revenue in millionths of the currency
  std::string currencyCode;   // e.g. "USD"
};

enum class DirectFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen };

// A loaded full-screen ad. Its notifications may come from any thread.
class DirectAd {
 public:
  virtual ~DirectAd() = default;
  virtual const std::string& unit() const = 0;
  // Shows the ad once. `onReward` (rewarded kinds) is called when the reward is earned.
  virtual void Show(std::function<void()> onReward) = 0;
  // Each paid impression; set it before Show.
  std::function<void(const AdValue&)> paid;
};

// A banner view: it shows itself when loaded. Its notifications may come from any thread.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void Load() = 0;
  virtual void Destroy() = 0;
  std::function<void()> loaded;
  std::function<void(const std::string& error)> loadFailed;
  std::function<void(const AdValue&)> paid;
};

class DirectAdsSdk {
 public:
  virtual ~DirectAdsSdk() = default;
  // Asks for a full-screen ad under `unit`; `done` gets the ad, or null and an error.
  virtual void Load(DirectFormat format, const std::string& unit,
                    std::function<void(std::shared_ptr<DirectAd>, const std::string& error)> done) = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize size,
                                                   AdPosition position) = 0;
};

// ---- remote configuration service ----

// A remote value as the service reads it.
class ConfigValue {
 public:
  ConfigValue() = default;
  explicit ConfigValue(nlohmann::json value) : value_(std::move(value)) {}
  // true, a non-zero number, or the text "true"/"1"/"yes"/"on" in any case.
  bool BooleanValue() const;
  // A number, a boolean as 1 or 0, or a text read as a number (so "NaN" reads as NaN); else 0.
  double DoubleValue() const;
  const nlohmann::json& raw() const { return value_; }

 private:
  nlohmann::json value_;
};

// An operation that completes later. Safe to poll from any thread.
class PendingOperation {
 public:
  bool IsCompleted() const { return completed_.load(); }
  bool IsFaulted() const { return faulted_.load(); }
  void Complete(bool faulted) {
    faulted_.store(faulted);
    completed_.store(true);
  }

 private:
  std::atomic<bool> completed_{false}, faulted_{false};
};

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;
  virtual std::string name() const = 0;  // the service's name, for the game's log lines
  virtual void SetConfigSettings(long long fetchTimeoutMs, long long minimumFetchIntervalMs) = 0;
  // Values are booleans or numbers. `done` is called once the defaults are set.
  virtual void SetDefaultsAsync(const std::vector<std::pair<std::string, nlohmann::json>>& defaults,
                                std::function<void()> done) = 0;
  virtual std::shared_ptr<PendingOperation> FetchAsync(double cacheExpirationSeconds) = 0;
  // Makes the fetched values the active ones; `done` is called when that has happened.
  virtual void ActivateAsync(std::function<void(bool changed)> done) = 0;
  // The active value of `key`, else its default, else an empty value.
  virtual ConfigValue GetValue(const std::string& key) = 0;
};

// ---- remote-services SDK: dependency check and its own analytics ----

class RemoteServicesSdk {
 public:
  virtual ~RemoteServicesSdk() = default;
  // Checks and, where it can, fixes the SDK's dependencies; `done` gets the status name,
  // "Available" when all of them are there.
  virtual void CheckAndFixDependenciesAsync(std::function<void(const std::string& status)> done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  // Values are texts or numbers.
  virtual void LogEvent(const std::string& name, const nlohmann::json& params) = 0;
};

// ---- session analytics SDK: only started ----

class SessionAnalyticsSdk {
 public:
  virtual ~SessionAnalyticsSdk() = default;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
};

// ---- attribution SDK: fed ad revenue ----

struct AdRevenue {
  std::string monetizationNetwork;
  std::string mediationNetwork;
  double revenue = 0.0;
  std::string currency;
  std::map<std::string, std::string> extra;  // "ad_unit", "ad_type"
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void TrackAdRevenue(const AdRevenue& revenue) = 0;
};

// ---- what the local simulators put on screen ----

// An ad the local simulators are showing; the desktop game draws these as test ads.
struct AdOnScreen {
  std::string network;     // "mediation" or "direct"
  std::string format;      // "interstitial", "rewarded", "rewarded_interstitial", "app_open", "banner", "mrec"
  std::string unit;
  bool fullScreen = false;
  double remaining = 0.0;  // full-screen: seconds until it ends by itself
  AdPosition position = AdPosition::Top;
};

struct ServicesConfig;

// ---- access ----

class Services {
 public:
  static constexpr const char* kAnalyticsFileName = "analytics.jsonl";

  // The event analytics SDK in use: the local one unless a test installed its own.
  static EventAnalyticsSdk& Analytics();
  // Installs `sdk` (null brings back a fresh local SDK). For tests.
  static void SetAnalytics(std::unique_ptr<EventAnalyticsSdk> sdk);

  static MediationSdk& Mediation();
  static DirectAdsSdk& DirectAds();
  static RemoteConfigService& RemoteConfig();
  static RemoteServicesSdk& RemoteServices();
  static SessionAnalyticsSdk& SessionAnalytics();
  static AttributionSdk& Attribution();
  // Install a test's own SDK (null brings back the local one).
  static void SetMediation(std::unique_ptr<MediationSdk> sdk);
  static void SetDirectAds(std::unique_ptr<DirectAdsSdk> sdk);
  static void SetRemoteConfig(std::unique_ptr<RemoteConfigService> service);
  static void SetRemoteServices(std::unique_ptr<RemoteServicesSdk> sdk);
  static void SetSessionAnalytics(std::unique_ptr<SessionAnalyticsSdk> sdk);
  static void SetAttribution(std::unique_ptr<AttributionSdk> sdk);

  // What the local simulators do (fill, delays, outcomes, remote values, ...). The built-in
  // configuration until one is given; Reset brings it back.
  static void Configure(const ServicesConfig& config);
  // Reads and applies a services file (engine/services_config.h). False with `error` naming
  // the file, the JSON path and what was expected; the configuration in force stays.
  static bool ConfigureFromFile(const std::filesystem::path& file, std::string& error);
  // The ads the local simulators show now, and the player's close of the full-screen one
  // (before its end it counts as closed early: no reward).
  static std::vector<AdOnScreen> AdsOnScreen();
  static void CloseFullScreenAd();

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
