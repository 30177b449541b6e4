/*
 * Applies remotely fetched tuning values over the configured ones and starts the ad and analytics
 * SDKs. Start schedules InitializeRemoteConfig, which hands over the defaults and begins the
 * fetch; FetchData then polls until the remote services are initialized and launches WaitForFetch.
 * Activation leads to SetDataFromServer, which updates the record and calls StartSdks. When the
 * services are late, StartSdks runs earlier, with the configured values.
 */
#include "ads/CorvaneDataManager.h"

#include <cmath>

#include "ads/MediationAdsWrapper.h"
#include "ads/RemoteServicesBootstrap.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/trace.h"

namespace {

// A remote time: not finite keeps the configured one; below 0 counts as 0.
void ReadSeconds(const engine::ConfigValue& value, float& field) {
  // For example, -3 is stored as 0, NaN leaves the field alone, and 1e39, finite as a double but
  // too large for a float, leaves it alone too.
  double d = value.DoubleValue();
  if (!std::isfinite(d) || !std::isfinite(static_cast<float>(d))) return;
  field = d < 0 ? 0.0f : static_cast<float>(d);
}

}  // namespace

void CorvaneDataManager::Reflect(engine::Reflector& r) {
  r.field("_ServerGameData", _ServerGameData);        // configured defaults of the seven values
  r.field("delayRemote", delayRemote);                // seconds, default 6
  r.field("debugDefaultString", debugDefaultString);  // default false
  r.field("debugChangeString", debugChangeString);    // default false
}

void CorvaneDataManager::Awake() {
  if (Instance && Instance.get() != this) {
    // A later scene's copy: the values of this run are already held.
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void CorvaneDataManager::Start() {
  // A copy turned away in Awake must not schedule a second fetch.
  if (Instance.get() != this) return;
  Invoke("InitializeRemoteConfig", delayRemote);
}

void CorvaneDataManager::InitializeRemoteConfig() {
  if (remoteStarted_) return;  // once per run
  remoteStarted_ = true;
  engine::RemoteConfigService& service = engine::Services::RemoteConfig();
  service.SetConfigSettings(0, 0);
  const ServerGameData& v = _ServerGameData;
  // The index ties each key to its field and must match the reads in SetDataFromServer. Key 0 is
  // spelled differently from its field isDirectAdsEnable, so renaming a field does not rename the
  // remote key.
  std::vector<std::pair<std::string, nlohmann::json>> defaults = {
      {kKeys[0], v.isDirectAdsEnable}, {kKeys[1], v.ShowBannerBlackBar}, {kKeys[2], v.firstAdAfter},
      {kKeys[3], v.ShowTimerAd},       {kKeys[4], v.TimeToShowAd},       {kKeys[5], v.minTimer},
      {kKeys[6], v.maxTimer}};
  engine::Ref<CorvaneDataManager> self(this);
  service.SetDefaultsAsync(defaults, [self] {
    engine::PostToMain([self] {
      if (self) self->isRemoteConfigReady = true;
    });
  });
  FetchTask();
  if (debugDefaultString) engine::Log::Error("Default Config: " + engine::Json::ToJson(_ServerGameData));
}

void CorvaneDataManager::FetchTask() {
  fetchTask = engine::Services::RemoteConfig().FetchAsync(0.0);
  FetchData();
}

void CorvaneDataManager::FetchData() {
  // The flag is not cleared again, so one wait routine at most is started.
  if (waiting_) return;
  if (RemoteServicesBootstrap::Instance().servicesInitialized) {
    waiting_ = true;
    StartRoutine(WaitForFetch());
    return;
  }
  // The services are not ready yet: ads and analytics start with the configured values now,
  // and the fetched ones are applied once the services are ready.
  StartSdks();
  // If the services become ready 2.5 seconds after the first call, the calls at 0, 1 and 2 seconds
  // each schedule another, and the one at 3 seconds starts the wait.
  Invoke("FetchData", [this] { FetchData(); }, 1.0f);
}

engine::Routine CorvaneDataManager::WaitForFetch() {
  while (!fetchTask || !fetchTask->IsCompleted()) co_await engine::EndOfFrame{};
  // The values are read once the activation has happened, not before.
  engine::Ref<CorvaneDataManager> self(this);
  // The activation result is ignored: SetDataFromServer runs either way, so the SDKs still get
  // started.
  engine::Services::RemoteConfig().ActivateAsync([self](bool) {
    engine::PostToMain([self] {
      if (self) self->SetDataFromServer();
    });
  });
}

void CorvaneDataManager::SetDataFromServer() {
  engine::RemoteConfigService& service = engine::Services::RemoteConfig();
  // Until the service has confirmed the defaults, no remote value is read and the configured
  // record stands; StartSdks below runs regardless.
  if (isRemoteConfigReady) {
    ServerGameData& v = _ServerGameData;
    v.isDirectAdsEnable = service.GetValue(kKeys[0]).BooleanValue();
    v.ShowBannerBlackBar = service.GetValue(kKeys[1]).BooleanValue();
    ReadSeconds(service.GetValue(kKeys[2]), v.firstAdAfter);
    v.ShowTimerAd = service.GetValue(kKeys[3]).BooleanValue();
    ReadSeconds(service.GetValue(kKeys[4]), v.TimeToShowAd);
    ReadSeconds(service.GetValue(kKeys[5]), v.minTimer);
    ReadSeconds(service.GetValue(kKeys[6]), v.maxTimer);
    engine::Trace::Emit("state", {{"object", name()},
                                  {"field", "_ServerGameData"},
                                  {"value", nlohmann::json::parse(engine::Json::ToJson(v))}});
  }
  if (debugChangeString) engine::Log::Error(service.name() + " Config: " + engine::Json::ToJson(_ServerGameData));
  StartSdks();
}

void CorvaneDataManager::StartSdks() {
  // Both the early path and the fetched path arrive here, and the first one wins.
  // MediationAdsWrapper::Instance must be set by then, since a later call returns at this check.
  if (sdksStarted_) return;
  sdksStarted_ = true;
  if (MediationAdsWrapper::Instance) MediationAdsWrapper::Instance->initialize(false);
  engine::Services::Analytics().Initialize();
  engine::Services::SessionAnalytics().Initialize();
}
