#pragma once
// Marks the root of the ads objects to survive scene loads. A later scene's package goes
// whole: its facade and wrappers would destroy themselves anyway, and its panels must not
// pile up over the first package's.
#include "engine/object.h"

class AdsPackageGroup : public engine::Behaviour {
 public:
  void Awake() override {
    if (first_ && first_.get() != this) {
      engine::Destroy(gameObject());
      return;
    }
    first_ = this;
    engine::DontDestroyOnLoad(gameObject());
  }

 private:
  static inline engine::Ref<AdsPackageGroup> first_;
};
