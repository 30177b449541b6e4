/*
 * Forwards show, hide and availability calls to one component per ad format. A call on an unset
 * component does nothing, and an availability query then answers false. Reward callbacks are moved
 * along to the format's own component, which runs them later. Awake must have run before
 * ShowBanner, because the adaptive size is worked out there.
 */
#include "ads/AdsManagerWrapper.h"

#include "ads/AdsHandler.h"
#include "engine/reflect.h"
#include "engine/camera.h"

void AdsManagerWrapper::Reflect(engine::Reflector& r) {
  r.field("_inter", _inter);
  r.field("_rewarded", _rewarded);
  r.field("_banner", _banner);
  r.field("_rectBanner", _rectBanner);
  r.field("_appOpen", _appOpen);
  r.field("_RewardedInterstitial", _RewardedInterstitial);
}

void AdsManagerWrapper::Awake() {
  // A later copy leaves before it can replace Instance.
  if (Instance && Instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
  // The width is read once, so a later change of screen width does not alter the size ShowBanner
  // passes on.
  adaptiveSize = engine::AdSize::LandscapeAnchoredAdaptive(engine::Screen::width());
}

void AdsManagerWrapper::ShowInterstitial() {
  if (_inter) _inter->ShowAd();
}

bool AdsManagerWrapper::IsInterstitialAvailable() { return _inter && _inter->HasAd(); }

void AdsManagerWrapper::ShowRewardedVideo(std::function<void()> _Reward) {
  if (_rewarded) _rewarded->ShowAd(std::move(_Reward));
}

bool AdsManagerWrapper::IsRewardedVideoAvailable() { return _rewarded && _rewarded->HasAd(); }

void AdsManagerWrapper::ShowRewardedInter(std::function<void()> _Reward) {
  if (_RewardedInterstitial) _RewardedInterstitial->ShowAd(std::move(_Reward));
}

bool AdsManagerWrapper::IsRewardedInterAvailable() {
  return _RewardedInterstitial && _RewardedInterstitial->HasAd();
}

bool AdsManagerWrapper::ShowAppOpen() {
  // Without a component or a ready ad, AdShown keeps its earlier value; it is not cleared here.
  bool shown = _appOpen && _appOpen->ShowAd();
  if (shown && AdsHandler::Instance) AdsHandler::Instance->AdShown = true;
  return shown;
}

bool AdsManagerWrapper::IsAppOpenAvailable() { return _appOpen && _appOpen->HasAd(); }

void AdsManagerWrapper::ShowBanner(engine::AdPosition adPosition) {
  if (_banner) _banner->ShowAd(adPosition, adaptiveSize);
}

void AdsManagerWrapper::HideBanner() {
  if (_banner) _banner->HideAd();
}

// AdView is set as soon as a load begins, so this is already true while the banner is still
// loading.
bool AdsManagerWrapper::isBannerAvailable() { return _banner && _banner->AdView != nullptr; }

void AdsManagerWrapper::ShowRectBanner(engine::AdPosition adPosition) {
  if (_rectBanner) _rectBanner->ShowAd(adPosition, engine::AdSize::MediumRectangle());
}

void AdsManagerWrapper::HideRectBanner() {
  if (_rectBanner) _rectBanner->HideAd();
}

namespace {
// A format already loading or loaded keeps what it has.
void LoadIfIdle(DirectFullScreenAd* format) {
  // LoadAd starts by dropping AdView and raising the load serial, so calling it on a busy format
  // would discard a ready ad or orphan the running request.
  if (format && !format->AdLoading && !format->HasAd()) format->LoadAd();
}
}  // namespace

void AdsManagerWrapper::PreloadAll() {
  LoadIfIdle(_inter.get());
  LoadIfIdle(_rewarded.get());
  LoadIfIdle(_appOpen.get());
  LoadIfIdle(_RewardedInterstitial.get());
}
