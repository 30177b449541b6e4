#pragma once
// A one-shot countdown in game seconds for the enemy-side components. A derived component
// arms it by writing _Time then _StartTime; TimerFunc runs once when it runs out.
#include "engine/object.h"

class Time_Handler : public engine::Behaviour {
 public:
  // Derived classes that override it run this base step first.
  void Update() override;
  // Called once each time the countdown runs out; may re-arm it.
  virtual void TimerFunc() {}

 protected:
  float _Time = 0.0f;       // seconds left; may end slightly below zero
  bool _StartTime = false;  // the countdown is running
};
