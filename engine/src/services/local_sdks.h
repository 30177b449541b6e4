#pragma once
// The local stand-ins of the ad and remote SDKs.
#include "engine/services.h"

namespace engine {

// Hands the notifications that have come due to the simulators' worker thread; called by
// the main thread at the start of each frame.
void LocalServicesTick();

class LocalMediationSdk : public MediationSdk {
 public:
  void SetCallbacks(MediationCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
  void SetHasUserConsent(bool) override {}
  void SetSdkKey(const std::string&) override {}
  void InitializeSdk() override {}
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) override { return false; }
  void ShowInterstitial(const std::string&) override {}
  void LoadRewarded(const std::string&) override {}
  bool IsRewardedReady(const std::string&) override { return false; }
  void ShowRewarded(const std::string&) override {}
  void LoadAppOpen(const std::string&) override {}
  bool IsAppOpenReady(const std::string&) override { return false; }
  void ShowAppOpen(const std::string&) override {}
  void CreateBanner(const std::string&, AdPosition) override {}
  void SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
  void CreateMRec(const std::string&, AdPosition) override {}
  void ShowMRec(const std::string&) override {}
  void HideMRec(const std::string&) override {}

 private:
  MediationCallbacks callbacks_;
};

class LocalDirectAdsSdk : public DirectAdsSdk {
 public:
  void Load(DirectFormat, const std::string&,
            std::function<void(std::shared_ptr<DirectAd>, const std::string&)>) override {}
  std::shared_ptr<BannerView> CreateBanner(const std::string&, AdSize, AdPosition) override { return nullptr; }
};

class LocalRemoteConfig : public RemoteConfigService {
 public:
  std::string name() const override { return "LocalRemoteConfig"; }
  void SetConfigSettings(long long, long long) override {}
  void SetDefaultsAsync(const std::vector<std::pair<std::string, nlohmann::json>>&, std::function<void()>) override {}
  std::shared_ptr<PendingOperation> FetchAsync(double) override { return std::make_shared<PendingOperation>(); }
  void ActivateAsync(std::function<void(bool)>) override {}
  ConfigValue GetValue(const std::string&) override { return {}; }
};

class LocalRemoteServices : public RemoteServicesSdk {
 public:
  void CheckAndFixDependenciesAsync(std::function<void(const std::string&)>) override {}
  void SetAnalyticsCollectionEnabled(bool) override {}
  void LogEvent(const std::string&, const nlohmann::json&) override {}
};

class LocalSessionAnalytics : public SessionAnalyticsSdk {
 public:
  void Initialize() override {}
  bool IsInitialized() const override { return false; }
};

class LocalAttribution : public AttributionSdk {
 public:
  void TrackAdRevenue(const AdRevenue&) override {}
};

}  // namespace engine
