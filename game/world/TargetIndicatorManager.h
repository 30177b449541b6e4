#pragma once
// Objective guidance and the play-minute label of the analytics timer events.
#include <string>

#include "engine/object.h"

namespace engine { class Button; }

class TargetIndicatorManager : public engine::Behaviour {
 public:
  std::string LevelString = "101";  // play-minute label, sent as the level id
  engine::Ref<engine::Button> hintButton;  // the paid hint button; the first-move tutorial hides it

  void Reflect(engine::Reflector& r) override;

  // Reports a timer event for a funnel step.
  void TimerEventSender(const std::string& funnelStep);
  // The last area entered without its "PlayerIn_" prefixes: the timer event's sub-location.
  static std::string SubLocation(const std::string& lastStayArea);
};
