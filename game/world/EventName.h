#pragma once
// The analytics name of a world object (door bell, keys, doors, pickables, guidance targets).
#include <string>

#include "engine/object.h"

class EventName : public engine::Behaviour {
 public:
  std::string funnelEventName;  // funnel step name; default ""

  void Reflect(engine::Reflector& r) override;
};
