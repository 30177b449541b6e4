#include "player/PlayerData.h"

namespace Tovik {

const char* MoveConditionName(MoveConditions c) {
  const auto& names = engine::EnumNames<MoveConditions>::names();
  int i = static_cast<int>(c);
  return i >= 0 && static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)].c_str() : "?";
}

void PlayerData::Reflect(engine::Reflector& r) {
  r.field("AvailablePlayerStates", AvailablePlayerStates);  // flags: Move 1, Jump 2, Sit 4, Run 8, ...; default 1
  r.field("WalkSpeed", WalkSpeed);                          // units/s, default 0
  r.field("Gravity", Gravity);                              // units/s^2, positive is down, default 0
  r.field("AirControl", AirControl);                        // steer with the body while airborne, default false
  r.field("LeftGrassSound", LeftGrassSound);                // footstep clips, "clips/<name>"
  r.field("RightGrassSound", RightGrassSound);
  r.field("LeftCarpetSound", LeftCarpetSound);
  r.field("RightCarpetSound", RightCarpetSound);
  r.field("LeftConcreteSound", LeftConcreteSound);
  r.field("RightConcreteSound", RightConcreteSound);
  r.field("RunSpeed", RunSpeed);                            // units/s, default 0
  r.field("JumpForce", JumpForce);                          // vertical units/s given by a jump, default 0
  r.field("JumpSFX", JumpSFX);                              // jump sound, optional
  r.field("UnderRayDistance", UnderRayDistance);            // units of ground ray before a jump, default 0.1
  r.field("StepLength", StepLength);                        // units walked per footstep; default 0: every 0.5 s
}

}  // namespace Tovik

namespace engine {
const std::vector<std::string>& EnumNames<Tovik::MoveConditions>::names() {
  static const std::vector<std::string> n = {"Idle", "Walk", "Run", "Jump", "Fell", "Fall", "Climb", "Sit", "Lean"};
  return n;
}
}  // namespace engine
