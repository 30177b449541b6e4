#include "autopilot/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/navigation.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "autopilot/Seen.h"

using namespace engine;

namespace sim {

namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;

using namespace seen;

}  // namespace

std::optional<Autopilot::Mode> Autopilot::ParseMode(const std::string& name) {
  if (name == "escape") return Mode::Escape;
  if (name == "caught") return Mode::Caught;
  if (name == "wander") return Mode::Wander;
  return std::nullopt;
}

Autopilot::Autopilot(Mode mode, uint32_t seed) : mode_(mode), rng_(seed) {}

std::string Autopilot::Summary() const {
  static const char* names[] = {"escape", "caught", "wander"};
  char line[200];
  std::snprintf(line, sizeof line, "autopilot %s: result %s, game time %.2f s, catches %d, taps %d",
                names[static_cast<int>(mode_)], result_.c_str(), Time::time, catches_, taps_);
  return line;
}

// ---- input ----

void Autopilot::TapScreen(Vector2 at) {
  ReleaseLook();
  ReleaseRun();
  touchPath_ = {at, at};
  touchIndex_ = 0;
  touchFrames_ = 2;
  ++taps_;
}

bool Autopilot::TapButton(const std::string& path) {
  SceneObject* o = Visible(path);
  if (!o || TouchBusy()) return false;
  auto* rect = o->GetComponent<RectTransform>();
  if (!rect) return false;
  std::array<Vector3, 4> c;
  rect->GetWorldCorners(c);
  TapScreen({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  return true;
}

void Autopilot::Drag(Vector2 from, Vector2 to, int frames) {
  touchPath_.clear();
  for (int i = 0; i <= frames; ++i) {
    float f = static_cast<float>(i) / frames;
    touchPath_.push_back({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  touchPath_.push_back(to);
  touchIndex_ = 0;
  touchFrames_ = static_cast<int>(touchPath_.size());
  ReleaseLook();
  ReleaseRun();
}

void Autopilot::StepTouch() {
  if (touchFrames_ <= 0) return;
  // The look finger's last frame would still be the first touch the game reads.
  if (touchIndex_ == 0 && Time::frameCount < std::max(lookReleased_, fingerLifted_) + 2) return;
  const size_t i = static_cast<size_t>(touchIndex_++);
  if (i == 0) ScriptedInput::TouchBegin(0, touchPath_[i]);
  else if (i + 1 == touchPath_.size()) ScriptedInput::TouchEnd(0, touchPath_[i]);
  else ScriptedInput::TouchMove(0, touchPath_[i]);
  --touchFrames_;
}

// Walking is the stick pushed forward; running is a second finger held on the run field
// above it, as on the phone. Never while a tap or a drag is in flight: the world reads the
// first finger on the screen.
void Autopilot::Hold(bool walk, bool run) {
  if (walk != walking_) (walk ? ScriptedInput::KeyDown(KeyCode::W) : ScriptedInput::KeyUp(KeyCode::W));
  walking_ = walk;
  run = run && walk && !TouchBusy();
  SceneObject* field = run ? Visible("ControlCanvas/Controls/RunField") : nullptr;
  auto* rect = field ? field->GetComponent<RectTransform>() : nullptr;
  if (!rect) return ReleaseRun();
  if (running_) return;
  std::array<Vector3, 4> c;
  rect->GetWorldCorners(c);
  ScriptedInput::TouchBegin(2, {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  running_ = true;
}

void Autopilot::ReleaseRun() {
  if (!running_) return;
  // Lifted where it went down: a tap on a button that is not one.
  SceneObject* field = Visible("ControlCanvas/Controls/RunField");
  auto* rect = field ? field->GetComponent<RectTransform>() : nullptr;
  Vector2 at{0, 0};
  if (rect) {
    std::array<Vector3, 4> c;
    rect->GetWorldCorners(c);
    at = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  ScriptedInput::TouchEnd(2, at);
  running_ = false;
  fingerLifted_ = Time::frameCount;
}

Vector3 Autopilot::Eye() const {
  Camera* cam = Camera::main();
  return cam ? cam->transform()->position() : Vector3{};
}

void Autopilot::ReleaseLook() {
  if (!lookDown_) return;
  // A finger lifted where it went down would be a tap: leave the look area with a slide.
  if (lookTravel_ < 12) ScriptedInput::TouchMove(1, lookAt_ + Vector2{0, 0});
  ScriptedInput::TouchEnd(1, lookAt_);
  lookDown_ = false;
  lookReleased_ = Time::frameCount;
}

bool Autopilot::LookAt(Vector3 point, float tolerance) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  const Vector3 f = cam->transform()->forward();
  const float yaw = std::atan2(f.x, f.z) / kRad, pitch = std::asin(std::clamp(f.y, -1.0f, 1.0f)) / kRad;
  if (haveLast_) {
    sumTurnX_ += WrapDegrees(yaw - lastYaw_), sumTurnY_ += pitch - lastPitch_;
    // Dragging right turns right and up looks up; only how far is learnt. The view stops at
    // the pitch limits, so old pushes are forgotten.
    if (std::fabs(sumSentX_) > 80 && sumTurnX_ * sumSentX_ > 0) yawGain_ = std::clamp(sumTurnX_ / sumSentX_, 0.02f, 0.5f);
    if (std::fabs(sumSentY_) > 80 && sumTurnY_ * sumSentY_ > 0) pitchGain_ = std::clamp(sumTurnY_ / sumSentY_, 0.02f, 0.5f);
    sumSentX_ *= 0.98f, sumTurnX_ *= 0.98f, sumSentY_ *= 0.98f, sumTurnY_ *= 0.98f;
  }
  lastYaw_ = yaw, lastPitch_ = pitch, haveLast_ = true;
  const Vector3 to = point - cam->transform()->position();
  const float wantYaw = std::atan2(to.x, to.z) / kRad;
  const float wantPitch = std::atan2(to.y, std::hypot(to.x, to.z)) / kRad;
  const float ey = WrapDegrees(wantYaw - yaw), ep = wantPitch - pitch;
  const bool there = std::fabs(ey) < tolerance && (std::fabs(ep) < tolerance || pitchFree_);
  sentX_ = sentY_ = 0;
  if (there) return true;
  // A share of the error each sixtieth of a second, whatever the frame rate: the view follows
  // the finger with a lag, and pushing harder per frame at a higher rate makes it swing.
  const float share = 0.12f * std::clamp(static_cast<float>(Time::deltaTime) * 60.0f, 0.25f, 2.0f);
  auto push = [share](float err, float gain) {
    if (std::fabs(gain) < 0.02f) gain = gain < 0 ? -0.02f : 0.02f;
    return std::clamp(share * err / gain, -60.0f, 60.0f);
  };
  sentX_ = std::round(push(ey, yawGain_));
  sentY_ = std::round(push(ep, pitchGain_));
  const Vector2 centre{Screen::width() * 0.75f, Screen::height() * 0.5f};
  if (!lookDown_) {
    if (TouchBusy()) return false;
    ScriptedInput::TouchBegin(1, centre);
    lookDown_ = true, lookAt_ = centre, lookTravel_ = 0;
    sentX_ = sentY_ = 0;
    return false;
  }
  Vector2 next = lookAt_ + Vector2{sentX_, sentY_};
  if (next.x < Screen::width() * 0.55f || next.x > Screen::width() - 20.0f || next.y < 60 || next.y > Screen::height() - 60.0f) {
    ReleaseLook();
    sentX_ = sentY_ = 0;
    return false;
  }
  ScriptedInput::TouchMove(1, next);
  lookTravel_ += std::fabs(sentX_) + std::fabs(sentY_);
  lookAt_ = next;
  sumSentX_ += sentX_, sumSentY_ += sentY_;
  return false;
}

bool Autopilot::WalkTo(Vector3 target, float radius) {
  const Vector3 at = Eye();
  if (Flat(at, target) <= radius) {
    Hold(false);
    return true;
  }
  NavMeshPath path;
  Vector3 feet{at.x, at.y - 1.7f, at.z};
  // In the house, by its doors and round its walls.
  const Vector3 way = scene_ == "GamePlay" ? Route(at, target).front() : target;
  Vector3 next = way;
  if (NavMesh::CalculatePath(feet, {way.x, feet.y, way.z}, NavMesh::AllAreas, path) && !path.corners.empty()) {
    for (const Vector3& c : path.corners)
      if (Flat(c, at) > 0.35f) {
        next = c;
        break;
      }
  }
  if (scene_ == "GamePlay" && OpenDoorsOnTheWay(way)) return false;
  // Pressed against a door leaf or a corner: step aside for a moment, as a player would.
  if (Now() < sidestepUntil_) return false;
  if (sidestepKey_ != KeyCode::None) ScriptedInput::KeyUp(sidestepKey_), sidestepKey_ = KeyCode::None;
  if (!walking_ || Flat(at, stuckAt_) > 0.15f) stuckAt_ = at, stuckSince_ = Now();
  else if (Now() - stuckSince_ > 1.0f) {
    sidestepKey_ = std::uniform_int_distribution<int>(0, 1)(rng_) ? KeyCode::A : KeyCode::D;
    ScriptedInput::KeyDown(sidestepKey_);
    sidestepUntil_ = Now() + 0.6f;
    stuckSince_ = Now();
    return false;
  }
  pitchFree_ = true;
  const bool facing = LookAt({next.x, at.y, next.z}, 20.0f);
  pitchFree_ = false;
  // A long straight stretch ahead: run it.
  Hold(facing, facing && Flat(at, next) > 3.0f && Flat(at, way) > 4.0f);
  return false;
}

bool Autopilot::ApproachAndTap(const std::string& path, Vector3 offset, float reach) {
  return ApproachAndTap(Visible(path), offset, reach);
}

bool Autopilot::ApproachAndTap(SceneObject* o, Vector3 offset, float reach) {
  if (!o || TouchBusy()) return false;
  if (Time::frameCount > aimFrame_ + 1) aimSince_ = Now();
  const Vector3 p = o->transform()->position() + offset;
  // The hand reaches 2 m from the eye: things low down need a closer stand.
  const float dy = Eye().y - p.y;
  reach = std::min(reach, std::sqrt(std::max(0.25f, 1.7f * 1.7f - dy * dy)));
  if (!WalkTo(p, reach)) return false;
  if (!LookAt(p, 2.0f)) return false;
  if (lookDown_) {
    ReleaseLook();
    return false;
  }
  // Tap only with the view at rest, so the finger lands where he aimed; and only when what
  // shows under the finger is the thing itself (a small key behind an open door is missed).
  Camera* cam = Camera::main();
  const Vector3 eye = Eye(), look = cam->transform()->forward();
  const bool still = Time::frameCount == aimFrame_ + 1 && (eye - aimEye_).magnitude() < 0.003f &&
                     (look - aimLook_).magnitude() < 0.002f;
  aimFrame_ = Time::frameCount, aimEye_ = eye, aimLook_ = look;
  if (!still) return false;
  const Vector3 s = cam->WorldToScreenPoint(p);
  if (s.z <= 0) return false;
  RaycastHit hit;
  const bool hitIt = Physics::Raycast(cam->ScreenPointToRay(s), hit, 3.0f) && hit.collider &&
                     hit.collider->transform()->IsChildOf(o->transform());
  if (!hitIt && Now() - aimSince_ < 1.0f) return false;
  aimSince_ = Now();
  TapScreen({s.x, s.y});
  return true;
}


// ---- the frame ----

void Autopilot::BeforeFrame() {
  if (finished_) return;
  const std::string scene = SceneManager::GetActiveScene().name;
  if (scene != scene_) {
    if (scene.rfind("punish/", 0) == 0 || scene.rfind("Sweep", 0) == 0) ++catches_;
    scene_ = scene;
    tappedTitle_ = false;
    step_ = 0, waitUntil_ = 0, haveLast_ = false;
    // A new scene: what was known of her and of the house is gone with it.
    job_.reset();
    triedDoor_[0] = triedDoor_[1] = false;
    haveSink_ = false, haveEye_ = false, bellAt_ = -100, freshDeadline_ = -100, warning_ = -1;
    chased_ = checkComing_ = false;
    lastLine_.clear();
    Hold(false);
  }
  StepTouch();
  if (scene == "EndingCutScene") {
    Hold(false);
    if (mode_ != Mode::Wander) {
      result_ = "escaped";
      finished_ = true;
      return;
    }
  }
  if (mode_ == Mode::Wander) return Wander();
  if (mode_ == Mode::Caught && GetCaught()) return;
  if (scene == "GamePlay") return PlayHouse();
  PlayElsewhere();
}

// Caught on purpose: out of his room by the route, then straight at her until the failure
// panel shows, and Restart. True when it drove this frame.
bool Autopilot::GetCaught() {
  if (TouchBusy()) return true;
  if (restarted_) {
    // A moment to see what the restart brings, then the run is over.
    if (Now() > restartAt_ + 2.0f) finished_ = true;
    return true;
  }
  for (const char* panel : {"UI/GameFailed/Restart", "Canvas/GameFailed/Restart", "GameFailed/Restart"})
    if (Visible(panel)) {
      if (Now() < waitUntil_) return true;
      if (!sawFailure_) {
        sawFailure_ = true;
        waitUntil_ = Now() + 1.0f;  // read it first
        return true;
      }
      TapButton(panel);
      result_ = "failed";
      restarted_ = true;
      restartAt_ = Now();
      return true;
    }
  SceneObject* her = Visible("Mother");
  if (!her || !Visible("Player")) return false;
  // The room first, by the route.
  if (scene_ == "GamePlay" && (Visible("House/BoyRoom/Door1/Hinge/Leaf/Padlock") || !Swung("House/BoyRoom/Door1/Hinge")))
    return false;
  // In the house: in the hall, where she passes on her way to his room. Elsewhere: at her.
  const Vector3 at = her->transform()->position();
  const Vector3 wait = scene_ == "GamePlay" ? Vector3{-1.0f, 0, 4.5f} : at;
  if (WalkTo(wait, 0.6f)) LookAt(at + Vector3{0, 1.6f, 0}, 3.0f);
  return true;
}

void Autopilot::PlayElsewhere() {
  if (TouchBusy() || Now() < waitUntil_) return;
  // A chore: sweep every dirt spot, nearest first, standing still over each while it goes.
  if (SceneObject* spots = Visible("Spots"); spots && Visible("Player")) {
    SceneObject* nearest = nullptr;
    for (Transform* c : spots->transform()->children())
      if (c->gameObject()->activeInHierarchy() &&
          (!nearest || Flat(c->position(), Eye()) < Flat(nearest->transform()->position(), Eye())))
        nearest = c->gameObject();
    if (!nearest) return Hold(false);
    if (WalkTo(nearest->transform()->position(), 0.35f)) waitUntil_ = Now() + 0.5f;
    return;
  }
  // A title screen: tap where it says to.
  if (!tappedTitle_)
    for (Text* t : FindObjectsOfType<Text>())
      if (t->text().find("Tap to play") != std::string::npos) {
        tappedTitle_ = true;
        waitUntil_ = Now() + 1.0f;
        TapScreen({Screen::width() * 0.5f, Screen::height() * 0.5f});
        return;
      }
}

void Autopilot::Wander() {
  if (Now() >= wanderChange_) {
    std::uniform_int_distribution<int> key(0, 4);
    std::uniform_real_distribution<float> turn(-40, 40), wait(0.3f, 2.0f);
    const KeyCode keys[] = {KeyCode::None, KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D};
    if (wanderKey_) ScriptedInput::KeyUp(keys[wanderKey_]);
    wanderKey_ = key(rng_);
    if (wanderKey_) ScriptedInput::KeyDown(keys[wanderKey_]);
    wanderTurn_ = turn(rng_);
    wanderChange_ = Now() + wait(rng_);
    if (!TouchBusy() && std::uniform_int_distribution<int>(0, 2)(rng_) == 0) {
      // Anywhere but the top strip, where the settings cog leads to Quit and the run would end.
      std::uniform_real_distribution<float> x(0, static_cast<float>(Screen::width())), y(0, Screen::height() * 0.85f);
      TapScreen({x(rng_), y(rng_)});
    }
  }
  ScriptedInput::MouseDelta({wanderTurn_, 0});
}

}  // namespace sim
