#pragma once
// The movement states: the base, the grounded base with the common update, and the walk,
// run and jump states.
#include "engine/object.h"
#include "player/PlayerData.h"

namespace engine { class AudioClip; }

namespace Tovik {

class Player;
class PlayerStateMachine;
class TovikPlayerRotation;

class PlayerState {
 public:
  PlayerState(Player* player, PlayerStateMachine* stateMachine, PlayerData* playerData,
              TovikPlayerRotation* playerRotation);
  virtual ~PlayerState() = default;
  PlayerState(const PlayerState&) = delete;
  PlayerState& operator=(const PlayerState&) = delete;

  virtual bool IsChanged() { return true; }
  virtual void Enter() {}
  virtual void Exit() {}
  virtual void Update() {}

  // The jump sound and the footsteps: a one-shot on the shared effects channel.
  void PlaySound(engine::AudioClip* clip);

 protected:
  Player* player;  // owns the state machine that owns us
  PlayerStateMachine* stateMachine;
  engine::Ref<PlayerData> playerData;
  TovikPlayerRotation* playerRotation;
};

class PlayerGroundedState : public PlayerState {
 public:
  using PlayerState::PlayerState;
  ~PlayerGroundedState() override;

  // Body yaw first, then Fall when the capsule left the ground and Fell when it is back.
  void Update() override;
  void OnJumpEvent();

 protected:
  // The walk and run states listen to the input's jump while they are current.
  void SubscribeJump();
  void UnsubscribeJump();

 private:
  int jumpToken_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tovik
