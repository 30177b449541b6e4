#pragma once
// Holds the remote tuning record for the whole run; one copy survives scene loads.
//
// `delayRemote` seconds after its first frame it hands the record's values to the remote
// configuration service as defaults, fetches the remote values, waits for the fetch and its
// activation, applies them, and then starts the ad mediation SDK and the two analytics SDKs.
// Every service answer is handled on the main thread.
#include <memory>

#include "ads/ServerGameData.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/services.h"

class CorvaneDataManager : public engine::Behaviour {
 public:
  static inline engine::Ref<CorvaneDataManager> Instance;

  ServerGameData _ServerGameData;  // the live values
  float delayRemote = 6.0f;        // seconds from the first frame to the remote work
  std::shared_ptr<engine::PendingOperation> fetchTask;  // the running fetch
  bool isRemoteConfigReady = false;  // the service has taken the defaults
  bool debugDefaultString = false;   // log the defaults
  bool debugChangeString = false;    // log the values once applied

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;

  void InitializeRemoteConfig();
  void FetchTask();
  void FetchData();
  void SetDataFromServer();
  void ApplyChanges() { SetDataFromServer(); }

  // The seven remote keys, in the order the defaults are given and the values read.
  static constexpr const char* kKeys[] = {"isAdmobEnable", "ShowBannerBlackBar", "firstAdAfter", "ShowTimerAd",
                                          "TimeToShowAd",  "minTimer",           "maxTimer"};

 private:
  engine::Routine WaitForFetch();
  void StartSdks();
  bool remoteStarted_ = false;
  bool waiting_ = false;     // the wait for the fetch is running
  bool sdksStarted_ = false;
};
