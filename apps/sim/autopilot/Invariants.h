#pragma once
// What must hold in every frame of play whatever the input: checked after each frame of an
// autopilot run, each breach traced as {"event": "invariant", "what", ...}.
namespace sim {

class Invariants {
 public:
  void AfterFrame();
  int breaches() const { return breaches_; }

 private:
  int breaches_ = 0;
  int reported_ = 0;  // breaches traced; the rest only counted
};

}  // namespace sim
