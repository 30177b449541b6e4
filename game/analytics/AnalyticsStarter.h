#pragma once
// Starts the event analytics SDK as soon as its scene loads. In the full game the remote
// tuning manager starts it after the remote values arrive; development scenes that want
// analytics without that wait carry this instead.
#include "engine/object.h"

class AnalyticsStarter : public engine::Behaviour {
 public:
  void Awake() override;
};
