#pragma once
// A player bot for the sim. It plays only through the input a person has (keys to walk, mouse
// movement to look, touches at screen points) and reads only what a player sees or knows: where
// things are in the house, the texts and buttons on screen, where she stands. It never calls a
// game component.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"

namespace engine {
class SceneObject;
}

namespace sim {

class Autopilot {
 public:
  enum class Mode { Escape, Caught, Wander };
  static std::optional<Mode> ParseMode(const std::string& name);

  Autopilot(Mode mode, uint32_t seed);

  // Phase 2 of each frame, before the input is read: looks at the scene and queues input.
  void BeforeFrame();
  // The run reached its end (the ending, or the failure panel taken through Restart).
  bool finished() const { return finished_; }
  // One line: mode, result, game time, catches, taps.
  std::string Summary() const;
  // The game quit itself (a Quit button): the run ends there.
  void NoteQuit() { if (!finished_) result_ = "quit"; }

 private:
  struct Goal;

  // The house, objective by objective (Escape.cpp).
  enum class Job { Carpet, RoomKey, Door1, Vase, VaseKey, Fridge, Meat, Door2, Shovel, MeatBox, Dig, GateKey, Gate };
  enum class Zone { Room, Hall, Kitchen, Store, Garden };
  static Zone ZoneOf(Job job);
  void PlayHouse();
  void Observe();
  Job NextJob() const;
  void WaitForWindow(Job job);
  void DoJob(Job job);
  bool SelectItem(int id);
  bool OpenDoorsOnTheWay(engine::Vector3 target);
  float TravelTime(engine::Vector3 from, engine::Vector3 to) const;
  float LegTime(engine::Vector3 from, engine::Vector3 to) const;
  static std::vector<engine::Vector3> Route(engine::Vector3 from, engine::Vector3 to);
  float JobTime(Job job) const;
  engine::Vector3 JobSpot(Job job) const;
  float RoomBudget() const;
  float Window(Zone zone) const;
  engine::Vector3 HideFor(Zone zone) const;
  float Need(Job job) const;
  bool SheIsAtSink() const;
  bool SheIsOut() const;
  void Hide(engine::Vector3 spot);
  void Debug(const char* what);

  void PlayElsewhere();
  bool GetCaught();
  void Wander();

  // Low-level input, at most one touch in flight.
  bool TouchBusy() const { return touchFrames_ > 0; }
  void TapScreen(engine::Vector2 at);
  bool TapButton(const std::string& path);  // false when it is not on screen
  void Drag(engine::Vector2 from, engine::Vector2 to, int frames);
  void StepTouch();
  void Hold(bool walk, bool run = false);
  void ReleaseRun();
  // Turns the view towards `point`; true once it looks at it closely enough.
  bool LookAt(engine::Vector3 point, float toleranceDegrees);
  // Walks along the mesh to within `radius` of `target`; true once there.
  bool WalkTo(engine::Vector3 target, float radius);
  // Walks near `object`, looks at it and taps it; true once tapped.
  bool ApproachAndTap(const std::string& path, engine::Vector3 offset, float reach);
  bool ApproachAndTap(engine::SceneObject* object, engine::Vector3 offset, float reach);

  engine::Vector3 Eye() const;

  Mode mode_;
  std::mt19937 rng_;
  bool finished_ = false;
  std::string result_ = "unfinished";
  std::string scene_;
  int catches_ = 0;
  int taps_ = 0;
  int step_ = 0;          // progress within the current job
  float waitUntil_ = 0;
  bool tappedTitle_ = false;
  bool sawFailure_ = false, restarted_ = false;
  float restartAt_ = 0;
  // What a player knows of her: where she washes, when the bell last rang, when a room check
  // last found him in his room, her countdown when it shows, and how fast she and he go.
  std::optional<Job> job_;
  float jobSince_ = 0;
  bool started_ = false;
  bool triedDoor_[2] = {false, false};  // doors 1 and 2 tapped once in this scene        // the current job's window was open when it began
  bool chased_ = false;         // a check found him away: she is after him
  bool checkComing_ = false;    // the countdown ran out: she is on her way to his room
  float checkStart_ = 0;
  bool haveSink_ = false;
  engine::Vector3 sink_;
  engine::Vector3 herAt_, herWas_;
  float herSpeed_ = 0, herStillSince_ = 0;
  float bellAt_ = -100;
  bool herWasOut_ = false;      // on the porch since the last ring
  float freshDeadline_ = -100;  // he must be in his room by then, after a check found him there
  int warning_ = -1;            // the countdown on screen, -1 when hidden
  std::string lastLine_;
  float walkSpeed_ = 2.5f, runSpeed_ = 2.5f;
  engine::Vector3 lastEye_;
  bool haveEye_ = false;
  bool inDoorway_ = false;      // opening a door on the way: no second one from within
  int aimFrame_ = -10;  // aiming a tap: the view must rest a frame first
  engine::Vector3 aimEye_, aimLook_;
  float aimSince_ = 0;
  float tiltBefore_ = 0, dragSent_ = 0, dragGain_ = 1, dragSign_ = 1;  // turning the vase
  bool walking_ = false, running_ = false;
  int fingerLifted_ = -10;  // frame the run finger last lifted
  engine::Vector3 stuckAt_;
  float stuckSince_ = 0, sidestepUntil_ = 0;
  engine::KeyCode sidestepKey_ = engine::KeyCode::None;
  // Touch in flight: frames left and what to send.
  int touchFrames_ = 0;
  std::vector<engine::Vector2> touchPath_;
  int touchIndex_ = 0;
  // Look control: a second finger dragged on the right half of the screen. Degrees the view
  // turned per pixel, learnt from the sums of what was sent and what turned.
  void ReleaseLook();
  bool lookDown_ = false;
  int lookReleased_ = -10;  // frame the look finger last lifted
  engine::Vector2 lookAt_;
  float lookTravel_ = 0;
  float yawGain_ = 0.1f, pitchGain_ = 0.1f;
  float sumSentX_ = 0, sumTurnX_ = 0, sumSentY_ = 0, sumTurnY_ = 0;
  float lastYaw_ = 0, lastPitch_ = 0, sentX_ = 0, sentY_ = 0;
  bool haveLast_ = false;
  bool pitchFree_ = false;  // walking: only the heading matters
  // Wander state.
  float wanderChange_ = 0;
  int wanderKey_ = 0;
  float wanderTurn_ = 0;
};

}  // namespace sim
