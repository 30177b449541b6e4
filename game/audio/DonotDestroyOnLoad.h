#pragma once
// Keeps its object across scene loads, one copy only.
#include "engine/object.h"

class DonotDestroyOnLoad : public engine::Behaviour {
 public:
  static inline engine::Ref<DonotDestroyOnLoad> instance;  // the surviving copy

  void OnEnable() override;
};
