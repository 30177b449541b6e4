#pragma once
// Holds the remote tuning record for the whole run; one copy survives scene loads.
#include "ads/ServerGameData.h"
#include "engine/object.h"

class CorvaneDataManager : public engine::Behaviour {
 public:
  static inline engine::Ref<CorvaneDataManager> Instance;

  ServerGameData _ServerGameData;  // the live values
  float delayRemote = 6.0f;        // seconds from the first frame to the remote work
  bool isRemoteConfigReady = false;
  bool debugDefaultString = false;  // log the defaults
  bool debugChangeString = false;   // log the values once applied

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
};
