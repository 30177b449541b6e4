#pragma once
// The player's tuning asset and the two enums it and the movement states share.
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/audio.h"
#include "engine/reflect.h"

namespace Tovik {

// The player's movement condition. The camera animation ignores values above Sit.
enum class MoveConditions : int { Idle = 0, Walk = 1, Run = 2, Jump = 3, Fell = 4, Fall = 5, Climb = 6, Sit = 7, Lean = 8 };

const char* MoveConditionName(MoveConditions c);

// Which optional movement states exist. Only Jump and Run create states.
enum class PlayerStates : int { Move = 1, Jump = 2, Sit = 4, Run = 8, Ladder = 16, Lean = 32 };

constexpr PlayerStates operator|(PlayerStates a, PlayerStates b) {
  return static_cast<PlayerStates>(static_cast<int>(a) | static_cast<int>(b));
}

class PlayerData : public engine::DataAsset {
 public:
  PlayerStates AvailablePlayerStates = PlayerStates::Move;
  float WalkSpeed = 0;
  float Gravity = 0;
  bool AirControl = false;
  engine::Ref<engine::AudioClip> LeftGrassSound, RightGrassSound;
  engine::Ref<engine::AudioClip> LeftCarpetSound, RightCarpetSound;
  engine::Ref<engine::AudioClip> LeftConcreteSound, RightConcreteSound;
  float RunSpeed = 0;
  float JumpForce = 0;
  engine::Ref<engine::AudioClip> JumpSFX;  // may be empty
  float UnderRayDistance = 0.1f;
  // Units walked between two footsteps; 0 keeps the walk state's own interval of 0.5 s. Set,
  // the steps follow the walking speed: a boy's stride is about 0.75.
  float StepLength = 0;

  // Seconds between footsteps while walking.
  float FootstepInterval() const { return StepLength > 0 && WalkSpeed > 0 ? StepLength / WalkSpeed : 0.5f; }

  // True when every flag of `state` is one of ours.
  bool IsAvailableState(PlayerStates state) const {
    int s = static_cast<int>(state);
    return (static_cast<int>(AvailablePlayerStates) & s) == s;
  }

  void Reflect(engine::Reflector& r) override;
};

}  // namespace Tovik

namespace engine {
template <>
struct EnumNames<Tovik::MoveConditions> {
  static const std::vector<std::string>& names();
};
}  // namespace engine
