#pragma once
// The only door to ads. Game code asks this facade for an interstitial, a rewarded video, a
// rewarded interstitial, an app-open ad or a banner; the facade passes the request to the
// mediation network (MediationAdsWrapper) or the direct network (AdsManagerWrapper). One
// instance survives scene loads; a later copy destroys itself.
//
// Every operation runs on the main thread. A reward action runs on the main thread in the
// first frame after the network reports the reward, at most once per show, and never when
// the ad was closed early, failed or was not ready. An action must guard the objects it
// touches (capture a Ref), since the scene may have changed by the time it runs.
//
// Call sites use the fixed orders below, RequestInterstitial and RequestRewarded, rather than
// combining the tests and shows themselves.
#include <chrono>
#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/services.h"

namespace engine {
class Text;
}

class AdsHandler : public engine::Behaviour {
 public:
  using Reward = std::function<void()>;
  using Clock = std::chrono::system_clock;

  static inline engine::Ref<AdsHandler> Instance;
  // Reference time of the app-open delay (UTC): set before the first frame and each time
  // the delay test passes.
  static inline Clock::time_point Time1ForAds{};
  // Wall clock of the app-open delay; tests replace it.
  static inline std::function<Clock::time_point()> UtcNow = [] { return Clock::now(); };

  // A direct full-screen ad was started or a direct app-open ad was asked for; cleared at
  // the next return to the foreground.
  bool AdShown = false;
  engine::Ref<engine::SceneObject> BannerBlackBg;           // black bar behind the mediation banner
  engine::Ref<engine::SceneObject> NoInternet;              // "no rewarded ad can be shown"
  engine::Ref<engine::SceneObject> RewardedVideoCallaBack;  // the reward confirmation
  engine::Ref<engine::Text> msg;                            // the confirmation's message

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

  // ---- availability tests; none shows an ad ----
  bool IsInterstitialAvailableMediation();
  bool IsInterstitialAvailableDirect();
  bool IsRewardedVideoAvailableMediation();  // shows NoInternet when false, hides it when true
  bool IsRewardedVideoAvailableDirect();
  bool IsRewardedInterAvailableDirect();     // shows NoInternet when false, hides it when true
  bool IsAppOpenAvailableMediation();
  bool IsAppOpenAvailableDirect();
  bool IsBannerAvailableDirect();

  // ---- shows: without a ready ad the network starts a load and shows nothing ----
  void ShowInterstitialMediation();
  void ShowInterstitialDirect();
  void ShowRewardedVideoMediation(Reward reward);
  void ShowRewardedVideoDirect(Reward reward);
  void ShowRewardedInterDirect(Reward reward);
  void ShowAppOpenMediation();
  void ShowAppOpenDirect();
  // The game uses the top for the direct network and the top-centre for mediation.
  void ShowBannerDirect(engine::AdPosition position);
  void ShowBannerMediation(engine::AdPosition position);
  void ShowSmartBannerDirect();
  void ShowSmartBannerMediation();
  void HideBanner();

  // Sets `msg` to `val` and shows the reward confirmation.
  void ShowRewardedCallBack(const std::string& val);
  // The panels' own close buttons.
  void HideRewardedCallBack();
  void HideNoInternet();
  void setTime1ForAds();
  // True when more than 30 s have passed since Time1ForAds; then restarts the 30 s.
  bool IsDealayCompleteForAds();

  // ---- the fixed orders of every call site ----
  // Interstitial at `location`: mediation when ready, else the direct network when the
  // remote switch allows it, else nothing (and the location is not reported). True when a
  // show was asked for. Without a facade, false.
  static bool RequestInterstitial(const std::string& location);
  // Rewarded ad at `location` with `reward`: the direct rewarded interstitial, else the
  // mediation rewarded video, else (remote switch on) the direct rewarded video, else
  // nothing. True when a show was asked for. Without a facade, false.
  static bool RequestRewarded(const std::string& location, Reward reward);
  // The banner of a cutscene's start: direct at the top when the switch is on and its
  // banner exists, else mediation at the top-centre.
  static void ShowCutsceneBanner();

 private:
  void SetPanel(const engine::Ref<engine::SceneObject>& panel, bool visible);
};
