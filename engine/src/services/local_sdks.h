#pragma once
// The local stand-ins of the ad and remote SDKs, driven by a ServicesConfig.
//
// Their state lives on the main thread. What they answer is scheduled on a clock of real
// (unscaled) game time; at the end of each frame the notifications that have come due are
// traced and then delivered from a worker thread, as real SDKs deliver theirs, while the main
// thread waits, so a run repeats frame for frame.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/services.h"
#include "engine/services_config.h"

namespace engine {

// The simulators' shared clock, schedule and configuration.
class SimServices {
 public:
  static SimServices& Get();

  const ServicesConfig& config() const { return config_; }
  void Configure(const ServicesConfig& config) { config_ = config; }
  void Reset();

  double Now() const;
  // `apply` runs on the main thread when due (it may change the simulators' state and says
  // what to trace); `notify` then runs on the worker thread. A cancelled event does neither.
  struct Event {
    double due = 0;
    std::function<void()> apply;
    std::function<void()> notify;
    std::shared_ptr<bool> cancelled;
    std::optional<std::weak_ptr<void>> owner;  // when set and gone, the event is dropped
  };
  void Schedule(double delay, Event event);
  // Runs what has come due; called on the main thread at the end of each frame.
  void Tick();

  // The ads on screen, for the desktop overlay.
  std::vector<AdOnScreen> OnScreen() const;
  struct ScreenEntry {
    AdOnScreen ad;
    double until = 0;                     // full-screen: when it leaves by itself
    std::function<void()> closeEarly;     // full-screen: the player closes it now
  };
  int AddToScreen(ScreenEntry entry);
  void SetCloseEarly(int id, std::function<void()> close);
  void RemoveFromScreen(int id);
  void CloseFullScreen();

  // An http fetch running on a thread of its own; its result is taken up by Tick.
  struct HttpResult {
    bool done = false;
    bool ok = false;
    std::string body, error;
  };
  void StartHttp(const std::string& url, double timeout, std::function<void(const HttpResult&)> onDone);

 private:
  struct Http {
    std::thread thread;
    std::shared_ptr<HttpResult> result;
    std::shared_ptr<std::mutex> mutex;
    std::function<void(const HttpResult&)> onDone;
  };
  void TakeUpHttp(bool wait);

  ServicesConfig config_;
  std::multimap<double, Event> events_;  // by due time, then by order of scheduling
  std::map<int, ScreenEntry> screen_;
  int nextScreenId_ = 1;
  std::vector<Http> http_;
};

// Hands the notifications that have come due to the worker thread; called by the main
// thread at the end of each frame.
void LocalServicesTick();

class LocalMediationSdk : public MediationSdk {
 public:
  void SetCallbacks(MediationCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
  void SetHasUserConsent(bool consent) override;
  void SetSdkKey(const std::string& key) override;
  void InitializeSdk() override;
  void LoadInterstitial(const std::string& unit) override { Load("interstitial", unit); }
  bool IsInterstitialReady(const std::string& unit) override { return Ready("interstitial", unit); }
  void ShowInterstitial(const std::string& unit) override { Show("interstitial", unit); }
  void LoadRewarded(const std::string& unit) override { Load("rewarded", unit); }
  bool IsRewardedReady(const std::string& unit) override { return Ready("rewarded", unit); }
  void ShowRewarded(const std::string& unit) override { Show("rewarded", unit); }
  void LoadAppOpen(const std::string& unit) override { Load("app_open", unit); }
  bool IsAppOpenReady(const std::string& unit) override { return Ready("app_open", unit); }
  void ShowAppOpen(const std::string& unit) override { Show("app_open", unit); }
  void CreateBanner(const std::string& unit, AdPosition position) override { CreateView("banner", unit, position); }
  void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) override;
  void ShowBanner(const std::string& unit) override { ShowView("banner", unit); }
  void HideBanner(const std::string& unit) override { HideView("banner", unit); }
  void CreateMRec(const std::string& unit, AdPosition position) override { CreateView("mrec", unit, position); }
  void ShowMRec(const std::string& unit) override { ShowView("mrec", unit); }
  void HideMRec(const std::string& unit) override { HideView("mrec", unit); }

  // What the simulator was told, for tests.
  std::optional<bool> consent() const { return consent_; }
  bool initialized() const { return initialized_; }

 private:
  enum class State { Idle, Loading, Ready, Showing };
  struct Unit {
    State state = State::Idle;
    int loads = 0, shows = 0;
    bool created = false, visible = false;
    bool reloadAfterShow = false;  // a load asked for while its ad was on screen
    AdPosition position = AdPosition::TopCenter;
    int screenId = 0;
  };
  Unit& UnitOf(const char* format, const std::string& unit) { return units_[std::string(format) + "/" + unit]; }
  void Load(const char* format, const std::string& unit);
  bool Ready(const char* format, const std::string& unit);
  void Show(const char* format, const std::string& unit);
  void CreateView(const char* format, const std::string& unit, AdPosition position);
  void ShowView(const char* format, const std::string& unit);
  void HideView(const char* format, const std::string& unit);
  void Revenue(const char* format, const std::string& unit);

  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // pending events die with the SDK
  MediationCallbacks callbacks_;
  std::optional<bool> consent_;
  bool initStarted_ = false, initialized_ = false;
  std::map<std::string, Unit> units_;
};

class LocalDirectAdsSdk : public DirectAdsSdk {
 public:
  void Load(DirectFormat format, const std::string& unit,
            std::function<void(std::shared_ptr<DirectAd>, const std::string&)> done) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize size, AdPosition position) override;

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  // Loads and shows so far per format and unit: which entry of "fill" and "show" is next.
  std::shared_ptr<std::map<std::string, int>> loads_ = std::make_shared<std::map<std::string, int>>();
  std::shared_ptr<std::map<std::string, int>> shows_ = std::make_shared<std::map<std::string, int>>();
};

class LocalRemoteConfig : public RemoteConfigService {
 public:
  std::string name() const override { return "LocalRemoteConfig"; }
  void SetConfigSettings(long long fetchTimeoutMs, long long minimumFetchIntervalMs) override;
  void SetDefaultsAsync(const std::vector<std::pair<std::string, nlohmann::json>>& defaults,
                        std::function<void()> done) override;
  std::shared_ptr<PendingOperation> FetchAsync(double cacheExpirationSeconds) override;
  void ActivateAsync(std::function<void(bool)> done) override;
  ConfigValue GetValue(const std::string& key) override;

 private:
  void FetchDone(const std::shared_ptr<PendingOperation>& op, std::optional<nlohmann::json> values,
                 const std::string& error);

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  nlohmann::json defaults_ = nlohmann::json::object();
  nlohmann::json active_ = nlohmann::json::object();
  std::optional<nlohmann::json> fetched_;  // fetched and not activated yet
};

class LocalRemoteServices : public RemoteServicesSdk {
 public:
  void CheckAndFixDependenciesAsync(std::function<void(const std::string&)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void LogEvent(const std::string& name, const nlohmann::json& params) override;

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class LocalSessionAnalytics : public SessionAnalyticsSdk {
 public:
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }

 private:
  bool initialized_ = false;
};

class LocalAttribution : public AttributionSdk {
 public:
  void TrackAdRevenue(const AdRevenue& revenue) override;
};

}  // namespace engine
