// The escape: the house's objectives in their order, each done only while she cannot catch him
// at it. What it knows of her is what a player learns by watching: where she washes, that the
// bell keeps her out for a while, that a room check that finds him in his room gives a fresh
// countdown, and the countdown itself once it shows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "autopilot/Autopilot.h"
#include "autopilot/Seen.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/navigation.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"

using namespace engine;

namespace sim {

using namespace seen;

namespace {

// Places of the house a player learns on the first walk round.
const Vector3 kRoomWait{4.4f, 0, 3.2f};    // inside his room by the door, off her inspection point
const Vector3 kStoreHide{-6.2f, 0, -2.6f};  // the store room, off her way through the hall
const Vector3 kVaseCorner{-2.2f, 0, 6.2f};  // the hall's far corner: behind her as she leaves the kitchen
const Vector3 kVaseKeyDrop{-2.6f, 1.05f, 5.3f};

constexpr const char* kPadlock1 = "House/BoyRoom/Door1/Hinge/Leaf/Padlock";
constexpr const char* kPadlock2 = "House/StoreRoom/Door2/Hinge/Leaf/Padlock";
constexpr const char* kInspecting = "UI/Inspection/Exit";

// Her habits, learnt by watching her.
constexpr float kBellAway = 20.0f;      // a ring keeps her from the hall this long
constexpr float kCheckWalk = 4.0f;      // her walk from the sink to his room, at the quickest
constexpr float kCheckLook = 5.5f;      // she looks round his room this long before she decides
constexpr float kShortestCount = 30.0f; // the shortest countdown she has ever drawn
constexpr float kWarning = 15.0f;       // the countdown shows from here
constexpr float kPorchWalk = 5.0f;      // her walk back from the porch to the sink, at the quickest
constexpr float kPorchFacing = 21.5f;   // after a ring she faces the garden's south lawn until then

struct Doorway {
  const char* door;
  const char* hinge;
  const char* padlock;
};
const Doorway kDoors[] = {
    {"House/BoyRoom/Door1", "House/BoyRoom/Door1/Hinge", kPadlock1},
    {"House/Hall/FrontDoor", "House/Hall/FrontDoor/Hinge", nullptr},
    {"House/StoreRoom/Door2", "House/StoreRoom/Door2/Hinge", kPadlock2},
};

// The house's outer walls, and the ways round it: the garden is reached by the front door and
// the porch only (the back door opens into the kitchen, where she washes), and walked round
// the house's corners.
constexpr float kHouseX = 10.0f, kHouseZ = 7.0f;
const Vector3 kFrontInside{0, 0, -6.2f}, kPorch{0, 0, -8.6f};
const Vector3 kCorners[] = {{10.9f, 0, 7.9f}, {-10.9f, 0, 7.9f}, {-10.9f, 0, -7.9f}, {10.9f, 0, -7.9f}};

// Within the outer walls or in a doorway of them; outside, he walks at least his own width off
// the walls.
bool InHouse(Vector3 p) { return std::fabs(p.x) < kHouseX + 0.2f && std::fabs(p.z) < kHouseZ + 0.2f; }

// Does the straight line from a to b cut through the house (with a margin)?
bool CutsHouse(Vector3 a, Vector3 b) {
  float t0 = 0, t1 = 1;
  const float d[2] = {b.x - a.x, b.z - a.z}, p[2] = {a.x, a.z}, half[2] = {kHouseX + 0.2f, kHouseZ + 0.2f};
  for (int i = 0; i < 2; ++i) {
    if (std::fabs(d[i]) < 1e-6f) {
      if (std::fabs(p[i]) > half[i]) return false;
      continue;
    }
    float ta = (-half[i] - p[i]) / d[i], tb = (half[i] - p[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

float Length(const std::vector<Vector3>& way, Vector3 from) {
  float l = 0;
  for (const Vector3& p : way) l += Flat(from, p), from = p;
  return l;
}

// Outside: straight on, or round one or two of the house's corners, whichever is shortest.
std::vector<Vector3> RoundTheHouse(Vector3 a, Vector3 b) {
  if (!CutsHouse(a, b)) return {b};
  std::vector<Vector3> best;
  float bestLength = std::numeric_limits<float>::infinity();
  auto consider = [&](std::vector<Vector3> way) {
    Vector3 from = a;
    for (const Vector3& p : way) {
      if (CutsHouse(from, p)) return;
      from = p;
    }
    if (const float l = Length(way, a); l < bestLength) bestLength = l, best = std::move(way);
  };
  for (int i = 0; i < 4; ++i) {
    consider({kCorners[i], b});
    consider({kCorners[i], kCorners[(i + 1) % 4], b});
    consider({kCorners[i], kCorners[(i + 3) % 4], b});
  }
  return best.empty() ? std::vector<Vector3>{b} : best;
}

// A key that has come into view near `around` and is not yet held: what the vase dropped.
SceneObject* LooseKeyNear(Vector3 around, float within) {
  for (SceneObject* o : AllSceneObjects())
    if (o->activeInHierarchy() && o->CompareTag("Key") && (o->transform()->position() - around).magnitude() < within)
      return o;
  return nullptr;
}

const char* JobName(int job) {
  static const char* names[] = {"carpet", "room key", "door 1", "vase", "vase key", "fridge", "meat",
                                "door 2", "shovel",   "meat box", "dig", "gate key", "gate"};
  return names[job];
}

// The object each job is done at.
const char* JobObject(int job) {
  static const char* paths[] = {"House/BoyRoom/Carpet",  "House/BoyRoom/RoomKey",    "House/BoyRoom/Door1",
                                "House/Hall/Vase",       "House/Hall/Vase",          "House/Kitchen/FridgeDoor",
                                "House/Kitchen/Meat",    "House/StoreRoom/Door2",    "House/StoreRoom/Shovel",
                                "House/Garden/MeatBox",  "House/Garden/DigSite",     "House/Garden/DigSite",
                                "House/Garden/MainGate"};
  return paths[job];
}

// Seconds of tapping, turning and waiting at each job's place.
constexpr float kJobSeconds[] = {1.5f, 1.2f, 2.0f, 5.0f, 1.5f, 2.5f, 2.5f, 2.5f, 1.2f, 2.0f, 2.5f, 1.2f, 2.0f};

}  // namespace

Autopilot::Zone Autopilot::ZoneOf(Job job) {
  switch (job) {
    case Job::Carpet: case Job::RoomKey: case Job::Door1: return Zone::Room;
    case Job::Vase: case Job::VaseKey: return Zone::Hall;
    case Job::Fridge: case Job::Meat: return Zone::Kitchen;
    case Job::Door2: case Job::Shovel: return Zone::Store;
    default: return Zone::Garden;
  }
}

// The next objective, read off the house as it stands: what he holds, which padlocks are on,
// what lies about. So a restart from any saved state picks up where it was.
Autopilot::Job Autopilot::NextJob() const {
  // A padlocked door may have been unlocked before a reload: try it once first.
  if (Visible(kPadlock1)) {
    if (Held(1) || !triedDoor_[0]) return Job::Door1;
    return Visible("House/BoyRoom/RoomKey") ? Job::RoomKey : Job::Carpet;
  }
  const bool fed = Visible("House/Garden/MeatPoint/MeatInBowl") != nullptr;
  if (Visible(kPadlock2) && !Held(2)) {
    if (!triedDoor_[1] && !Visible(kInspecting)) return Job::Door2;
    return LooseKeyNear(kVaseKeyDrop, 1.0f) || Visible(kInspecting) ? Job::VaseKey : Job::Vase;
  }
  if (!fed && !Held(7)) return Swung("House/Kitchen/FridgeDoor") ? Job::Meat : Job::Fridge;
  if (Visible(kPadlock2)) return Job::Door2;
  if (!Held(8) && Visible("House/StoreRoom/Shovel")) return Job::Shovel;
  if (!fed) return Job::MeatBox;
  if (!Held(9)) return Visible("House/Garden/DigSite/GateKey") ? Job::GateKey : Job::Dig;
  return Job::Gate;
}

// The way points from `from` to `to`, the last being `to`.
std::vector<Vector3> Autopilot::Route(Vector3 from, Vector3 to) {
  const bool in = InHouse(from), toIn = InHouse(to);
  if (in && toIn) return {to};
  std::vector<Vector3> way;
  Vector3 at = from;
  if (in) way = {kFrontInside, kPorch}, at = kPorch;
  for (const Vector3& p : RoundTheHouse(at, toIn ? kPorch : to)) way.push_back(p);
  if (toIn) way.push_back(kFrontInside), way.push_back(to);
  // Those just reached are behind him, and so is the step inside the front door once he is
  // past it on his way out.
  while (way.size() > 1 && (Flat(from, way.front()) < 1.0f ||
                            (in && !toIn && way.front() == kFrontInside && from.z < kFrontInside.z + 0.2f)))
    way.erase(way.begin());
  return way;
}

Vector3 Autopilot::JobSpot(Job job) const {
  SceneObject* o = Visible(JobObject(static_cast<int>(job)));
  return o ? o->transform()->position() : Eye();
}

// Walking time along the way, at the pace he has been seen to keep, with a moment per turn.
float Autopilot::TravelTime(Vector3 from, Vector3 to) const {
  float total = 0;
  for (const Vector3& p : Route(from, to)) total += LegTime(from, p), from = p;
  return total;
}

float Autopilot::LegTime(Vector3 from, Vector3 to) const {
  NavMeshPath path;
  float length = Flat(from, to);
  int corners = 1;
  if (NavMesh::CalculatePath({from.x, 0.05f, from.z}, {to.x, 0.05f, to.z}, NavMesh::AllAreas, path) &&
      path.corners.size() >= 2) {
    length = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) length += Flat(path.corners[i - 1], path.corners[i]);
    corners = static_cast<int>(path.corners.size()) - 1;
  }
  // Turning and the odd bump make the pace a little slower than his top speed.
  const float speed = 0.9f * (length > 4 ? std::max(walkSpeed_, runSpeed_) : walkSpeed_);
  return length / std::max(0.5f, speed) + 0.4f * corners;
}

float Autopilot::JobTime(Job job) const {
  return TravelTime(Eye(), JobSpot(job)) + kJobSeconds[static_cast<int>(job)];
}

bool Autopilot::SheIsAtSink() const {
  return haveSink_ && Flat(herAt_, sink_) < 0.8f && Now() - herStillSince_ > 0.3f;
}

// On her way out after the bell and past the hall's middle, or outside: her back is to the
// house until the bell's time is up.
bool Autopilot::SheIsOut() const {
  return Now() - bellAt_ < kBellAway && (herAt_.z < -7.2f || (herAt_.x > -3.2f && herAt_.z < 1.0f));
}

// Seconds until he must be in his room for her next check, counted the safe way.
float Autopilot::RoomBudget() const {
  if (chased_) return 0;
  const float decide = kCheckWalk + kCheckLook - 1.0f;
  if (Now() - bellAt_ < kBellAway + 12 && !(SheIsAtSink() && Now() > bellAt_ + kBellAway)) {
    // The bell stopped her clock; it runs again once she is back, from 16 s at the least.
    return std::max(0.0f, bellAt_ + kBellAway - Now()) + kPorchWalk + kWarning + decide;
  }
  if (checkComing_) return std::max(0.0f, checkStart_ + decide - Now());
  if (warning_ > 0) return static_cast<float>(warning_ - 1) + decide;
  return std::max(kWarning + decide, freshDeadline_ - Now());
}

void Autopilot::Observe() {
  const float now = Now();
  const float dt = static_cast<float>(Time::deltaTime);
  if (SceneObject* her = Visible("Mother")) {
    const Vector3 p = her->transform()->position();
    if (!haveSink_) {
      // She starts at her place with a fresh countdown.
      haveSink_ = true, sink_ = p, herAt_ = p, herStillSince_ = now - 1;
      freshDeadline_ = now + kShortestCount + kCheckWalk + kCheckLook - 1;
    }
    if (dt > 0) herSpeed_ = Flat(p, herAt_) / dt;
    if (herSpeed_ > 0.3f) herStillSince_ = now;
    herAt_ = p;
    // Called home early (the dog going to its meat sends her back): the bell's time is up now.
    if (now - bellAt_ < kBellAway) {
      if (p.z < -7.3f) herWasOut_ = true;
      else if (herWasOut_ && p.z > -6.8f) bellAt_ = now - kBellAway, herWasOut_ = false;
    }
  }
  const Vector3 eye = Eye();
  if (haveEye_ && dt > 0 && walking_) {
    const float v = Flat(eye, lastEye_) / dt;
    if (v > 0.5f && v < 15) (running_ ? runSpeed_ : walkSpeed_) += 0.05f * (v - (running_ ? runSpeed_ : walkSpeed_));
  }
  lastEye_ = eye, haveEye_ = true;

  const std::string count = Shown("UI/TimerObject/TimerText");
  const int warning = count.empty() ? -1 : std::atoi(count.c_str());
  // The countdown ran out: she is on her way to his room.
  if (warning_ > 0 && warning < 0 && now - bellAt_ > 1) checkComing_ = true, checkStart_ = now;
  warning_ = warning;

  const std::string line = Shown("UI/DialogueText");
  if (line != lastLine_) {
    if (line == "The bell is ringing!" || line.rfind("I wonder whos at the door", 0) == 0) {
      if (now - bellAt_ > 2) bellAt_ = now, herWasOut_ = false;
      checkComing_ = false;
    }
    if (line.rfind("Okay, everything seems normal", 0) == 0) {
      freshDeadline_ = now + 1.5f + kShortestCount + kCheckWalk + kCheckLook - 1;
      checkComing_ = chased_ = false;
    }
    if (line.rfind("Alex you are trying to escape", 0) == 0) chased_ = true, checkComing_ = false;
    lastLine_ = line;
  }
}

// Seconds he may still spend out in `zone` before he has to be hidden again.
float Autopilot::Window(Zone zone) const {
  const float now = Now();
  if (zone == Zone::Room) return std::numeric_limits<float>::infinity();
  if (zone == Zone::Garden && now - bellAt_ < kBellAway + 12 && !(SheIsAtSink() && now > bellAt_ + kBellAway)) {
    // Out by the front door straight after the ring, before she comes down the hall; then the
    // garden is his while her clock stands still.
    const bool out = !InHouse(Eye()) || (now - bellAt_ < 5.5f && Flat(Eye(), kFrontInside) < 3.5f);
    return out ? RoomBudget() : 0;
  }
  if (now - bellAt_ < kBellAway) {
    if (zone == Zone::Garden) return 0;
    // Out of the kitchen and heading down the hall, her back to the kitchen and the vase; past
    // the store room's door for that one. Back from the porch she sees the hall's far end as
    // soon as she turns, the store room's door a little later.
    const bool past = herAt_.z < -7.2f || (herAt_.x > -3.0f && herAt_.z < (zone == Zone::Store ? -4.5f : 3.0f));
    return past ? bellAt_ + kBellAway - now + (zone == Zone::Store ? 1.0f : 0.0f) : 0;
  }
  if (zone == Zone::Kitchen || !SheIsAtSink()) return 0;
  // Out to the garden only on a ring: her clock may be short, and the bell stops it.
  if (zone == Zone::Garden && InHouse(Eye())) return 0;
  return RoomBudget();
}

// Where to hide from her when a window closes in `zone`.
Vector3 Autopilot::HideFor(Zone zone) const {
  const bool storeOpen = !Visible(kPadlock2) && Swung("House/StoreRoom/Door2/Hinge");
  const bool inStore = Eye().x < -3.2f && Eye().z < 0;
  if (zone == Zone::Store && storeOpen && inStore && Now() - bellAt_ < kBellAway + 12) return kStoreHide;
  return kRoomWait;
}

// What the job still takes from here, and the way back to hiding or on to the gate.
float Autopilot::Need(Job job) const {
  const Zone zone = ZoneOf(job);
  const float here = JobTime(job);
  if (zone != Zone::Garden) return here + TravelTime(JobSpot(job), HideFor(zone)) + 0.5f;
  // Out in the garden: after this job he either walks back to his room, or goes on job by job
  // to the gate, whichever is shorter. From the house he goes out for the whole way only.
  if (job == Job::Gate) return here + 1.0f;
  const float infinity = std::numeric_limits<float>::infinity();
  float best = InHouse(Eye()) ? infinity : here + TravelTime(JobSpot(job), kRoomWait), chain = here;
  Vector3 at = JobSpot(job);
  for (int j = static_cast<int>(job) + 1; j <= static_cast<int>(Job::Gate); ++j) {
    const Job next = static_cast<Job>(j);
    const Vector3 spot = JobSpot(next);
    chain += TravelTime(at, spot) + kJobSeconds[j];
    at = spot;
    if (next == Job::Gate) best = std::min(best, chain);
    else if (!InHouse(Eye())) best = std::min(best, chain + TravelTime(spot, kRoomWait));
  }
  return best + 2.0f;
}

// ---- the frame ----

void Autopilot::PlayHouse() {
  Observe();
  if (TouchBusy()) return;
  if (Visible("UI/TutorialPanel/FreeHint") && Now() > 0.5f) {
    TapButton("UI/TutorialPanel/FreeHint");
    return;
  }
  // Caught: the controls are gone while she scolds him.
  if (!Visible("ControlCanvas") && !Visible(kInspecting)) return Hold(false);
  if (Now() < waitUntil_) return;
  const Job job = NextJob();
  if (job_ != job) {
    job_ = job, step_ = 0, jobSince_ = Now(), started_ = false;
    Debug("next");
  }
  const Zone zone = ZoneOf(job);
  const float window = Window(zone);
  if (!started_) {
    if (window > Need(job)) {
      started_ = true;
      Debug("start");
    } else {
      return WaitForWindow(job);
    }
  } else if (zone != Zone::Room && window < TravelTime(Eye(), HideFor(zone)) + 1.0f &&
             !(zone == Zone::Garden && !InHouse(Eye()) && Need(job) < TravelTime(Eye(), kRoomWait))) {
    // (Out in the garden with the gate nearer than his room, he goes on.)
    // Her time is nearly up: break off, put the vase down, and hide.
    started_ = false;
    Debug("break off");
    if (Visible(kInspecting)) {
      TapButton(kInspecting);
      return;
    }
    return WaitForWindow(job);
  }
  // On the porch she looks down the south lawn: keep off it until she is back in the house.
  if (zone == Zone::Garden && Now() - bellAt_ < kPorchFacing && !InHouse(Eye())) {
    auto inView = [](Vector3 p) { return std::fabs(p.x) < 4.0f && p.z < -6.5f; };
    const Vector3 way = Route(Eye(), JobSpot(job)).front();
    if (!inView(Eye()) && inView(way)) return Hold(false);
  }
  DoJob(job);
}

// Out of her way until the job's window opens; the kitchen's needs the bell.
void Autopilot::WaitForWindow(Job job) {
  const Zone zone = ZoneOf(job);
  Vector3 hide = HideFor(zone);
  // Rung for the kitchen: wait by it, in the corner she turns her back on as she comes out.
  if (zone == Zone::Kitchen && Now() - bellAt_ < 9.0f && Window(zone) <= 0) hide = kVaseCorner;
  // The kitchen is only free while the bell keeps her out; the garden is safest then too.
  const bool bellJob = zone == Zone::Kitchen || (zone == Zone::Garden && InHouse(Eye()));
  if (bellJob && SheIsAtSink() && Now() - bellAt_ > kBellAway + 2 && !chased_ && !checkComing_) {
    // For the garden the front door is opened first, so he is out the moment it rings.
    SceneObject* front = Visible("House/Hall/FrontDoor");
    if (zone == Zone::Garden && front && !Swung("House/Hall/FrontDoor/Hinge")) {
      if (RoomBudget() < 12) return Hide(hide);
      if (ApproachAndTap(front, {0, 1.1f, 0}, 1.6f)) waitUntil_ = Now() + 0.8f;
      return;
    }
    SceneObject* bell = Visible("House/Hall/DoorBell");
    if (bell && RoomBudget() > TravelTime(Eye(), bell->transform()->position()) +
                                   TravelTime(bell->transform()->position(), hide) + 2.0f) {
      if (ApproachAndTap(bell, {0, 0, 0}, 1.3f)) {
        Debug("ring");
        waitUntil_ = Now() + 0.5f;
      }
      return;
    }
  }
  Hide(hide);
}

void Autopilot::Hide(Vector3 spot) {
  if (WalkTo(spot, 0.5f)) Hold(false);
}

// Taps the item's button in the inventory strip once per job; true once it is selected.
bool Autopilot::SelectItem(int id) {
  if (step_ > 0) return true;
  if (TapButton(ItemButton(id))) {
    step_ = 1;
    waitUntil_ = Now() + 0.3f;
  }
  return false;
}

void Autopilot::DoJob(Job job) {
  const Vector3 up{0, 0, 0};
  const float now = Now();
  // Door `door` (0 or 1): its key selected if he holds it (he may have opened it before), a tap
  // at its handle, then a wait while it swings.
  auto tapDoor = [&](int door, int key, const char* path, float wait) {
    if ((!Held(key) || SelectItem(key)) && ApproachAndTap(path, {0, 1.1f, 0}, 1.7f))
      waitUntil_ = now + wait, triedDoor_[door] = true;
  };
  switch (job) {
    case Job::Carpet:
      if (ApproachAndTap("House/BoyRoom/Carpet", {0, 0.05f, 0.3f}, 1.4f)) waitUntil_ = now + 0.8f;
      return;
    case Job::RoomKey:
      if (ApproachAndTap("House/BoyRoom/RoomKey", up, 1.2f)) waitUntil_ = now + 0.5f;
      return;
    case Job::Door1:
      tapDoor(0, 1, "House/BoyRoom/Door1", 0.8f);
      return;
    case Job::Vase:
      if (Visible(kInspecting)) {
        // Turned by dragging up the screen until it stands on its head, watching how far each
        // drag turned it: the key drops out.
        SceneObject* vase = Visible("House/Hall/Vase");
        if (!vase) return;
        const float tilt = std::acos(std::clamp(vase->transform()->up().y, -1.0f, 1.0f)) * 57.2958f;
        if (tilt > 170) return;  // the key job waits for the key
        if (dragSent_ != 0) {
          const float turned = (tilt - tiltBefore_) * (dragSent_ > 0 ? 1 : -1);
          if (turned < -1) dragSign_ = -dragSign_;                 // past the top: back the other way
          else if (turned > 1) dragGain_ = std::clamp(turned / std::fabs(dragSent_), 0.05f, 10.0f);
        }
        const float pixels = std::clamp((180 - tilt) / dragGain_, 4.0f, 80.0f) * dragSign_;
        const Vector2 from{Screen::width() * 0.4f, Screen::height() * 0.4f};
        Drag(from, from + Vector2{0, pixels}, 4);
        tiltBefore_ = tilt, dragSent_ = pixels;
        waitUntil_ = now + 0.1f;
        return;
      }
      if (ApproachAndTap("House/Hall/Vase", up, 1.3f)) waitUntil_ = now + 0.6f, dragSent_ = 0;
      return;
    case Job::VaseKey:
      if (Visible(kInspecting)) {
        SceneObject* vase = Visible("House/Hall/Vase");
        if (vase && vase->transform()->up().y > -0.98f) return DoJob(Job::Vase);
        // The key comes out a second after it is turned over and grows for half a second.
        if (step_ == 0) step_ = 1, jobSince_ = now;
        if (now - jobSince_ > 1.8f && TapButton(kInspecting)) waitUntil_ = now + 0.5f;
        return;
      }
      if (SceneObject* key = LooseKeyNear(kVaseKeyDrop, 1.0f))
        if (ApproachAndTap(key, up, 1.3f)) waitUntil_ = now + 0.5f;
      return;
    case Job::Fridge:
      if (ApproachAndTap("House/Kitchen/FridgeDoor", {-0.4f, 1.0f, 0}, 1.6f)) waitUntil_ = now + 1.2f;
      return;
    case Job::Meat:
      // Straight in front of the fridge: from the side its open door is in the way.
      if (SceneObject* meat = Visible("House/Kitchen/Meat")) {
        const Vector3 p = meat->transform()->position();
        if (step_ == 0 && !WalkTo({p.x, 0, p.z - 1.0f}, 0.25f)) return;
        step_ = 1;
        if (ApproachAndTap(meat, up, 1.3f)) waitUntil_ = now + 0.5f;
      }
      return;
    case Job::Door2:
      tapDoor(1, 2, "House/StoreRoom/Door2", 1.5f);
      return;
    case Job::Shovel:
      if (ApproachAndTap("House/StoreRoom/Shovel", up, 1.3f)) waitUntil_ = now + 0.5f;
      return;
    case Job::MeatBox:
      if (SelectItem(7) && ApproachAndTap("House/Garden/MeatBox", up, 1.4f)) waitUntil_ = now + 1.0f;
      return;
    case Job::Dig:
      if (!SelectItem(8)) return;
      if (Visible("UI/DigButton")) {
        Hold(false);
        if (TapButton("UI/DigButton")) waitUntil_ = now + 0.8f;
        return;
      }
      WalkTo(JobSpot(job), 0.4f);
      return;
    case Job::GateKey:
      if (ApproachAndTap("House/Garden/DigSite/GateKey", up, 1.3f)) waitUntil_ = now + 0.5f;
      return;
    case Job::Gate:
      if (SelectItem(9) && ApproachAndTap("House/Garden/MainGate", {0, 0.2f, 0}, 1.4f)) waitUntil_ = now + 2.0f;
      return;
  }
}

// A closed door between him and where he goes: open it first. Locked ones are the jobs'.
bool Autopilot::OpenDoorsOnTheWay(Vector3 target) {
  if (inDoorway_) return false;
  const Vector3 at = Eye();
  for (const Doorway& d : kDoors) {
    SceneObject* door = Visible(d.door);
    if (!door || (d.padlock && Visible(d.padlock)) || Swung(d.hinge)) continue;
    const Vector3 p = door->transform()->position();
    if (Flat(at, p) > 2.5f || Flat(target, p) < 0.5f) continue;
    NavMeshPath path;
    if (!NavMesh::CalculatePath({at.x, 0.05f, at.z}, {target.x, 0.05f, target.z}, NavMesh::AllAreas, path)) continue;
    bool through = false;
    for (size_t i = 1; i < path.corners.size() && !through; ++i) {
      const Vector3 a = path.corners[i - 1], b = path.corners[i];
      const float len2 = (b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z);
      const float t = len2 > 0 ? std::clamp(((p.x - a.x) * (b.x - a.x) + (p.z - a.z) * (b.z - a.z)) / len2, 0.0f, 1.0f) : 0;
      through = Flat(p, {a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t}) < 0.6f;
    }
    if (!through) continue;
    inDoorway_ = true;
    // Tapped from inside its volume, the ray meets the leaf, which only closes: step back first.
    if (const float off = Flat(at, p); off < 1.4f) {
      const float k = 1.7f / std::max(0.05f, off);
      WalkTo({p.x + (at.x - p.x) * k, 0, p.z + (at.z - p.z) * k}, 0.2f);
    } else if (ApproachAndTap(door, {0, 1.1f, 0}, 1.6f)) {
      waitUntil_ = Now() + 0.8f;
    }
    inDoorway_ = false;
    return true;
  }
  return false;
}

void Autopilot::Debug(const char* what) {
  if (!std::getenv("SNEAKOUT_AUTOPILOT_DEBUG") || !job_) return;
  const Vector3 e = Eye();
  std::fprintf(stderr, "t %.2f %s %s: at %.1f %.1f her %.1f %.1f window %.1f need %.1f budget %.1f speed %.2f/%.2f\n",
               Now(), what, JobName(static_cast<int>(*job_)), e.x, e.z, herAt_.x, herAt_.z, Window(ZoneOf(*job_)),
               Need(*job_), RoomBudget(), walkSpeed_, runSpeed_);
}

}  // namespace sim
