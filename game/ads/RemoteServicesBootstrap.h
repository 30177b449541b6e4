#pragma once
// Prepares the remote-services SDK (remote configuration and its analytics): checks its
// dependencies before the first frame and enables analytics collection when they are all
// there. The remote fetch starts only once `servicesInitialized` is set. One instance; reading
// Instance() finds or makes it.
#include <string>

#include "engine/object.h"

class RemoteServicesBootstrap : public engine::Behaviour {
 public:
  // The known instance, else one found in the loaded scenes, else a new object
  // "RemoteServicesBootstrap" carrying a fresh one.
  static RemoteServicesBootstrap& Instance();
  // True when an instance exists and its services are initialized; never creates one.
  static bool Ready();

  bool servicesInitialized = false;  // dependencies there and analytics collection on
  std::string dependencyStatus;      // the status of the last check

  void Awake() override;
  void Start() override;

 private:
  void OnDependencyStatus(const std::string& status);
  static inline engine::Ref<RemoteServicesBootstrap> instance_;
  bool checkStarted_ = false;
};
