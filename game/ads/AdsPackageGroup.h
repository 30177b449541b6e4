#pragma once
// Marks the root of the ads objects to survive scene loads.
#include "engine/object.h"

class AdsPackageGroup : public engine::Behaviour {
 public:
  void Awake() override { engine::DontDestroyOnLoad(gameObject()); }
};
