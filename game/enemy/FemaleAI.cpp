/*
 * Runs the mother as a four-state machine driven by arrivals. ChangeState sets a state, a
 * destination and an optional action; Update notices when the remaining path is short enough and
 * calls OnArrived, which runs the action and starts what belongs to the state. At her place a
 * countdown leads to a room check, whose routine ends in HandleCheckingRoomState: home again, or
 * FollowPlayer. Timed steps are coroutines that share the member flags with Update, so a flag can
 * change while one of them is waiting.
 */
#include "enemy/FemaleAI.h"

#include <cmath>

#include "ads/CorvaneDataManager.h"
#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "enemy/CharacterLookAtPlayer.h"
#include "enemy/PlayerDetection_Handler.h"
#include "enemy/RandomDialogues.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "player/move/core/Player.h"

using engine::Vector3;
using engine::WaitForSeconds;

namespace {
// Below this path length left she counts as arrived.
constexpr float kArrivalDistance = 0.5f;
// The warning phase: the check is announced and the countdown shown.
constexpr float kWarningSeconds = 15.0f;
// A bell or the dog puts a countdown in its warning phase back to this.
constexpr float kRearmedSeconds = 18.0f;
// The follow sequence catches him this close.
constexpr float kCatchDistance = 0.1f;

}  // namespace

void FemaleAI::Reflect(engine::Reflector& r) {
  r.field("currentState", currentState);                          // MomState, default ReturningToOriginal
  r.field("_Animator", _Animator);                                // her Animator
  r.field("originalPosition", originalPosition);                  // her place
  r.field("roomPosition", roomPosition);                          // room inspection point
  r.field("outsidePosition", outsidePosition);                    // outside the front door
  r.field("agent", agent);                                        // NavMeshAgent
  r.field("timer", timer);                                        // seconds, default 0
  r.field("isTimerActive", isTimerActive);                        // default false
  r.field("bellRingingDuration", bellRingingDuration);            // seconds, default 6
  r.field("outsideWaitDuration", outsideWaitDuration);            // seconds, default 20
  r.field("hasReachedDestination", hasReachedDestination);        // default false
  r.field("TimerObject", TimerObject);                            // countdown display object
  r.field("Timer", Timer);                                        // countdown number (Text)
  r.field("_PlayerDetection_Handler", _PlayerDetection_Handler);  // told when the follow catches him
  r.field("PlayCheckSound", PlayCheckSound);                      // default false
  r.field("isClockSoundPlaying", isClockSoundPlaying);            // default false
  r.field("isPlayerInRoom", isPlayerInRoom);                      // default false
}

// Without a data manager the default-constructed ServerGameData supplies the bounds, so callers
// get a number either way.
float FemaleAI::DrawCountdown() const {
  ServerGameData values;
  if (CorvaneDataManager* data = CorvaneDataManager::Instance.get()) {
    values = data->_ServerGameData;
  } else {
    engine::Log::Warning("FemaleAI: no CorvaneDataManager in the scene; using the built-in countdown bounds");
  }
  return engine::Random::Range(values.minTimer, values.maxTimer);
}

// The countdown is armed before she has reached her place. CountdownStep tests only the state and
// isTimerActive, so the first countdown already runs during the opening walk.
void FemaleAI::Start() {
  timer = DrawCountdown();
  isTimerActive = true;
  if (GameManager* gm = GameManager::Instance.get(); gm && gm->uI_Manager) gm->uI_Manager->EnableDialogueText();
  ChangeState(MomState::ReturningToOriginal);
}

void FemaleAI::Update() {
  Time_Handler::Update();
  if (!hasReachedDestination && agent && RemainingDistance() <= kArrivalDistance) {
    // Set before OnArrived, because the arrival action may set a new destination and clear the
    // flag again. Setting it afterwards would mark that new destination as reached at once.
    hasReachedDestination = true;
    OnArrived();
  }
  if (currentState == MomState::ReturningToOriginal) CountdownStep();
}

float FemaleAI::RemainingDistance() const {
  // A destination set earlier in this frame (the dog calls from the physics step, her sight
  // from its Update) still reads the old path's distance until the next frame. Measure the new
  // path instead: skipping the test would let a caller that re-sends her every frame before
  // she updates keep her from ever arriving.
  if (agent->pathPending()) {
    const auto& corners = agent->path().corners;
    // An empty corner list offers nothing to measure, so the agent's own figure is used.
    return corners.empty() ? agent->remainingDistance() : engine::NavMesh::PathLength(corners.front(), corners);
  }
  return agent->remainingDistance();
}

void FemaleAI::SetState(MomState s) {
  // Repeating the current state emits no trace, though ChangeState still resets the arrival and
  // the action.
  if (s == currentState) return;
  currentState = s;
  engine::Trace::Emit("state", {{"object", name()},
                                {"field", "currentState"},
                                {"value", engine::EnumNames<MomState>::names()[static_cast<size_t>(s)]}});
}

// Each call replaces the pending action, even with an empty one, so an order that is overtaken
// never runs its action. Clearing hasReachedDestination makes the next arrival count again, also
// when the state stays the same.
void FemaleAI::ChangeState(MomState newState, std::function<void()> afterAction,
                           std::optional<Vector3> targetPosition) {
  _AfterFunction = std::move(afterAction);
  SetState(newState);
  hasReachedDestination = false;
  switch (newState) {
    case MomState::ReturningToOriginal:
      MoveToPosition(originalPosition.get());
      PlayAnim("Walking");
      break;
    case MomState::CheckingRoom:
      MoveToPosition(roomPosition.get());
      break;
    case MomState::BellRing:
      // The bell handling's ResetTimer clears the line, so it runs before her line is written;
      // otherwise her answer to the bell would never be seen.
      hasReachedDestination = false;
      ResetTimer();
      UpdateDialogueText("I wonder whos at the door this hour ill go check.");
      if (SoundsData* clips = GameManager::Clips()) PlayOneShot(clips->_MomBellTriggerSound.get());
      // No destination is set in this case; WaitBeforeMoving sets it once the bell delay has
      // passed.
      StartRoutine(WaitBeforeMoving());
      break;
    case MomState::MoveToDynamicLocation:
      // Without a target the state still changes and the agent keeps its earlier destination.
      if (targetPosition) MoveToPosition(*targetPosition);
      break;
  }
}

void FemaleAI::MoveToPosition(Vector3 point) {
  if (agent) agent->SetDestination(point);
  // Re-arms the arrival test in Update for the new point.
  hasReachedDestination = false;
}

// A null target leaves both the destination and the arrival flag as they were.
void FemaleAI::MoveToPosition(engine::SceneObject* target) {
  if (target) MoveToPosition(target->transform()->position());
}

// Stops the countdown and takes down its warning; OnArrived starts it again when she is back at
// her place. A timer at 9 goes back to 18, which leaves three seconds before the warning returns
// at 15, while a timer at 40 stays at 40.
void FemaleAI::ResetTimer() {
  isTimerActive = false;
  ClearText();
  PlayCheckSound = false;
  ShowTimerObject(false);
  isClockSoundPlaying = false;
  if (timer <= kWarningSeconds) timer = kRearmedSeconds;
}

// Works on the global time scale and leaves isTimerActive alone, so the countdown's own flag needs
// no saving across a pause. Resuming sets the scale to 1, whatever it was before.
void FemaleAI::StopResumeTimerForPausePanel(bool isPausePanelActive) {
  engine::Time::timeScale = isPausePanelActive ? 0.0f : 1.0f;
}

void FemaleAI::UpdateDialogueText(const std::string& message) { UI_Manager::WriteDialogue(message); }

void FemaleAI::ClearText() { UI_Manager::WriteDialogue(""); }

void FemaleAI::OnArrived() {
  // Cleared in every case, also when the action set a new one.
  if (_AfterFunction) {
    // Run from a copy, because the action may call ChangeState, which assigns _AfterFunction and
    // would otherwise destroy the function while it is executing.
    std::function<void()> action = _AfterFunction;
    action();
  }
  _AfterFunction = nullptr;
  // Read after the action has run, so a state set by the action decides what happens here.
  switch (currentState) {
    case MomState::BellRing:
      PlayAnim("Idle");
      StartRoutine(OnBellingComplete());
      break;
    case MomState::CheckingRoom:
      UpdateDialogueText("Well!");
      PlayAnim("Idle");
      StartRoutine(OnRoomCheckComplete());
      break;
    case MomState::ReturningToOriginal:
      PlayAnim("Washing");
      isTimerActive = true;
      break;
    case MomState::MoveToDynamicLocation:
      break;
  }
}

// Counts down in two stages: from 15 seconds the number is shown and the warning given once, and
// at zero the room check begins. PlayCheckSound and isClockSoundPlaying are latches that keep the
// announcement and the clock routine from starting again every frame.
void FemaleAI::CountdownStep() {
  if (!isTimerActive) return;
  timer -= engine::Time::deltaTime;
  if (timer <= kWarningSeconds) {
    ShowTimerObject(true);
    // Rounded up, so 14.2 shows as 15 and 0.3 as 1.
    SetCountdownNumber(std::to_string(engine::Mathf::CeilToInt(timer)));
    if (!PlayCheckSound) {
      SetAmbientHold(true);
      if (SoundsData* clips = GameManager::Clips()) PlayOneShot(clips->CheckBoy.get());
      UpdateDialogueText("I should check on the boy. ");
      // Whether he is in his room is tested only at the moment of the announcement.
      if (!isPlayerInRoom) StartRoutine(BoySoundsNotInRoom());
      PlayCheckSound = true;
    }
    if (!isClockSoundPlaying) {
      // Raised before the routine starts, because its loop runs only while the flag is set.
      isClockSoundPlaying = true;
      StartRoutine(PlayClockSound());
    }
  }
  if (timer <= 0.0f) {
    isTimerActive = false;
    isClockSoundPlaying = false;
    // Leaving ReturningToOriginal also keeps Update from calling this step again during the check.
    ChangeState(MomState::CheckingRoom);
    ClearText();
    SetCountdownNumber("");
    timer = 0.0f;
    PlayCheckSound = false;
    ShowTimerObject(false);
    if (SoundsData* clips = GameManager::Clips()) PlayOneShot(clips->TrainSound.get());
  }
}

// Decides how the inspection ends from the live isPlayerInRoom. If he is there she goes home with
// a freshly drawn countdown; if not, she heads for where he is now and FollowPlayer keeps
// correcting the target.
void FemaleAI::HandleCheckingRoomState() {
  if (!hasReachedDestination) return;
  if (isPlayerInRoom) {
    ChangeState(MomState::ReturningToOriginal);
    timer = DrawCountdown();
    isTimerActive = true;
    SwitchLookAt(false);
  } else {
    ChangeState(MomState::MoveToDynamicLocation, {}, PlayerPosition());
    StartRoutine(FollowPlayer());
  }
}

engine::Routine FemaleAI::WaitBeforeMoving() {
  co_await WaitForSeconds{bellRingingDuration};
  MoveToPosition(outsidePosition.get());
}

engine::Routine FemaleAI::OnBellingComplete() {
  co_await WaitForSeconds{outsideWaitDuration};
  // A wait that ends while she is still walking changes nothing. Every arrival in BellRing starts
  // its own wait, so the later one sends her home.
  if (hasReachedDestination) ChangeState(MomState::ReturningToOriginal);
}

engine::Routine FemaleAI::OnRoomCheckComplete() {
  // Sampled once, so the look-at and the spoken line agree. HandleCheckingRoomState reads the live
  // flag 5.5 seconds later (1.5 + 2.5 + 1.5), and that reading decides where she goes.
  const bool inRoom = isPlayerInRoom;
  if (inRoom) SwitchLookAt(true);
  SetAmbientHold(true);
  co_await WaitForSeconds{1.5f};
  UpdateDialogueText("Wait a second... something\u2019s wrong here.");
  if (SoundsData* clips = GameManager::Clips()) PlayOneShot(clips->WaitASec.get());
  co_await WaitForSeconds{2.5f};
  if (inRoom) {
    UpdateDialogueText("Okay, everything seems normal. My son\u2019s in his room.");
    if (SoundsData* clips = GameManager::Clips()) PlayOneShot(clips->SonInRoom.get());
  } else {
    UpdateDialogueText("Alex you are trying to escape again.");
    if (SoundsData* clips = GameManager::Clips()) PlayOneShot(clips->TryingToEscape.get());
  }
  co_await WaitForSeconds{1.5f};
  HandleCheckingRoomState();
  ClearText();
  // The change to MoveToDynamicLocation plays no animation of its own, so the walk is started here
  // for both outcomes.
  PlayAnim("Walking");
  SetAmbientHold(false);
}

// Re-aims at the player every half second until he enters his room, no player can be found or she
// reaches him. The room test comes first in each pass, so getting inside during the pause saves
// him even if she is close enough.
engine::Routine FemaleAI::FollowPlayer() {
  while (true) {
    if (isPlayerInRoom) {
      ChangeState(MomState::ReturningToOriginal);
      co_return;
    }
    std::optional<Vector3> target = PlayerPosition();
    if (!target) co_return;  // no player to follow
    MoveToPosition(*target);
    // Straight-line distance, and tighter than the 0.5 that counts as arrival, so an arrival alone
    // does not end the follow.
    if (Vector3::Distance(transform()->position(), *target) > kCatchDistance) {
      co_await WaitForSeconds{0.5f};
      continue;
    }
    if (_PlayerDetection_Handler) {
      // PlayerPosition returned a value in this same pass with no wait in between, so the manager
      // and its movementController are non-null here.
      _PlayerDetection_Handler->HandlePlayerDetected(GameManager::Instance->movementController->gameObject());
    }
    co_return;
  }
}

// Repeats the clip on the shared channel by waiting out its length each time. The flag is read
// only between plays, so lowering it stops the next repeat and does not cut the current one short.
engine::Routine FemaleAI::PlayClockSound() {
  while (isClockSoundPlaying) {
    SoundManager* sm = SoundManager::instance.get();
    SoundsData* clips = GameManager::Clips();
    if (!sm || !sm->audioSource || !clips || !clips->clockSound) co_return;
    engine::AudioClip* clock = clips->clockSound.get();
    sm->audioSource->clip = clock;
    sm->audioSource->Play();
    co_await WaitForSeconds{clock->length};
  }
}

engine::Routine FemaleAI::BoySoundsNotInRoom() {
  co_await WaitForSeconds{1.5f};
  UpdateDialogueText("I need to get back to the room.");
  if (SoundsData* clips = GameManager::Clips()) PlayOneShot(clips->GoToRoom.get());
  co_await WaitForSeconds{1.5f};
  UpdateDialogueText("I hope she hasn\u2019t noticed that I left... I hope she hasn\u2019t noticed...");
  if (SoundsData* clips = GameManager::Clips()) PlayOneShot(clips->DontNotice.get());
  // Ends the hold on ambient lines that CountdownStep took with the announcement.
  SetAmbientHold(false);
  co_await WaitForSeconds{2.5f};
  ClearText();
}

void FemaleAI::PlayAnim(const std::string& state) {
  if (_Animator) _Animator->Play(state);
}

void FemaleAI::SetCountdownNumber(const std::string& text) {
  if (Timer) Timer->setText(text);
}

void FemaleAI::ShowTimerObject(bool visible) {
  if (TimerObject) TimerObject->SetActive(visible);
}

void FemaleAI::SetAmbientHold(bool hold) {
  GameManager* gm = GameManager::Instance.get();
  if (gm && gm->_RandomDialogues) gm->_RandomDialogues->waitForDialog = hold;
}

// The look-at component is searched on the Animator's object, not on this one.
void FemaleAI::SwitchLookAt(bool on) {
  if (!_Animator) return;
  if (auto* look = _Animator->GetComponent<CharacterLookAtPlayer>()) look->setEnabled(on);
}

std::optional<Vector3> FemaleAI::PlayerPosition() const {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->movementController) return std::nullopt;
  return gm->movementController->transform()->position();
}

void FemaleAI::PlayOneShot(engine::AudioClip* clip) {
  // With a placed source of her own her lines come from where she is, so the boy can tell
  // where she speaks; they go on and off with the effects. Otherwise the shared channel.
  if (auto* own = GetComponent<engine::AudioSource>(); own && own->spatialBlend > 0 && clip) {
    // Refreshed before each line, since the effects setting may have changed since the last.
    own->mute = !SoundManager::IsEnabled();
    own->PlayOneShot(clip);
    return;
  }
  if (SoundManager::instance) SoundManager::instance->Play(clip);
}
