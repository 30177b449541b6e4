#pragma once
// The mother: washes at her place while a countdown runs, warns at 15 s, walks to the boy's
// room and inspects it, goes home when he is there and follows him when he is not. The door
// bell sends her outside for a while.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "enemy/Time_Handler.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"

namespace engine {
class Animator;
class NavMeshAgent;
class Text;
class AudioClip;
}  // namespace engine
class PlayerDetection_Handler;

class FemaleAI : public Time_Handler {
 public:
  // The numeric order matters: the catch tests for a value of 3 or more.
  enum class MomState : int {
    ReturningToOriginal = 0,
    CheckingRoom = 1,
    BellRing = 2,
    MoveToDynamicLocation = 3,
  };

  MomState currentState = MomState::ReturningToOriginal;
  engine::Ref<engine::Animator> _Animator;             // her controller; its object carries CharacterLookAtPlayer
  engine::Ref<engine::SceneObject> originalPosition;   // her place (washing)
  engine::Ref<engine::SceneObject> roomPosition;       // inspection point in the boy's room
  engine::Ref<engine::SceneObject> outsidePosition;    // outside the front door
  engine::Ref<engine::NavMeshAgent> agent;
  float timer = 0.0f;                // check countdown, seconds
  bool isTimerActive = false;        // the check countdown runs (only in ReturningToOriginal)
  float bellRingingDuration = 6.0f;  // wait after the bell before walking out, seconds
  float outsideWaitDuration = 20.0f; // wait after an arrival in BellRing, seconds
  bool hasReachedDestination = false;
  engine::Ref<engine::SceneObject> TimerObject;        // countdown display, shown while warning
  engine::Ref<engine::Text> Timer;                     // the number inside it
  std::function<void()> _AfterFunction;                // run once on the next arrival
  engine::Ref<PlayerDetection_Handler> _PlayerDetection_Handler;
  bool PlayCheckSound = false;       // this countdown's warning has been announced
  bool isClockSoundPlaying = false;  // the clock loop should go on
  bool isPlayerInRoom = false;       // written by the player's area sensor

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

  void ChangeState(MomState newState, std::function<void()> afterAction = {},
                   std::optional<engine::Vector3> targetPosition = std::nullopt);
  void MoveToPosition(engine::Vector3 point);
  void MoveToPosition(engine::SceneObject* target);
  void ResetTimer();
  void StopResumeTimerForPausePanel(bool isPausePanelActive);
  void UpdateDialogueText(const std::string& message);
  void ClearText();
  void HandleCheckingRoomState();

 private:
  void SetState(MomState s);
  // Path length left to the current destination, also in the frame it was set.
  float RemainingDistance() const;
  void OnArrived();
  void CountdownStep();
  void PlayAnim(const std::string& state);
  void SetCountdownNumber(const std::string& text);
  void ShowTimerObject(bool visible);
  void SetAmbientHold(bool hold);
  void SwitchLookAt(bool on);
  float DrawCountdown() const;
  std::optional<engine::Vector3> PlayerPosition() const;
  void PlayOneShot(engine::AudioClip* clip);

  engine::Routine WaitBeforeMoving();
  engine::Routine OnBellingComplete();
  engine::Routine OnRoomCheckComplete();
  engine::Routine FollowPlayer();
  engine::Routine PlayClockSound();
  engine::Routine BoySoundsNotInRoom();
};

template <>
struct engine::EnumNames<FemaleAI::MomState> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"ReturningToOriginal", "CheckingRoom", "BellRing",
                                               "MoveToDynamicLocation"};
    return n;
  }
};
