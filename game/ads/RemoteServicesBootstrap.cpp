/*
 * Awake settles which copy survives, Start launches a single asynchronous dependency check, and
 * its callback goes through PostToMain to OnDependencyStatus, which stores the result. Only the
 * status "Available" leads on to analytics collection, the initialized flag and the login event,
 * in that order. Any other status is logged and leaves Ready() false.
 */
#include "ads/RemoteServicesBootstrap.h"

#include "engine/log.h"
#include "engine/services.h"

RemoteServicesBootstrap& RemoteServicesBootstrap::Instance() {
  if (instance_) return *instance_;
  if (auto* found = engine::FindObjectOfType<RemoteServicesBootstrap>(true)) {
    instance_ = found;
    return *found;
  }
  engine::SceneObject* obj = engine::CreateObject("RemoteServicesBootstrap");
  auto* made = obj->AddComponent<RemoteServicesBootstrap>();
  instance_ = made;
  return *made;
}

bool RemoteServicesBootstrap::Ready() { return instance_ && instance_->servicesInitialized; }

void RemoteServicesBootstrap::Awake() {
  if (instance_ && instance_.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(gameObject());
}

void RemoteServicesBootstrap::Start() {
  if (instance_.get() != this || checkStarted_) return;
  checkStarted_ = true;
  // The callback holds a Ref instead of a raw pointer, so the posted step can test whether the
  // object is still there before calling into it.
  engine::Ref<RemoteServicesBootstrap> self(this);
  engine::Services::RemoteServices().CheckAndFixDependenciesAsync([self](const std::string& status) {
    engine::PostToMain([self, status] {
      if (self) self->OnDependencyStatus(status);
    });
  });
}

void RemoteServicesBootstrap::OnDependencyStatus(const std::string& status) {
  dependencyStatus = status;
  if (status != "Available") {
    engine::Log::Error("Could not resolve all remote-services dependencies: " + status);
    return;
  }
  engine::RemoteServicesSdk& sdk = engine::Services::RemoteServices();
  sdk.SetAnalyticsCollectionEnabled(true);
  servicesInitialized = true;
  sdk.LogEvent("login", nlohmann::json::object());
}
