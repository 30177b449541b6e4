#include "ads/CorvaneDataManager.h"

#include "engine/reflect.h"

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
