/*
 * Keeps two index-matched lists, objectives and path ends, and serves hints from the front of
 * them. Start drops the objectives that the prefs mark as reached, and OnTargetReached drops more
 * during play, so index 0 is the first one still open. A paid hint goes from the button click
 * through a rewarded request to the GiveHint callback, while the tutorial hint marks the objective
 * directly. Alongside this, Update counts minutes into LevelString, which is saved each minute, on
 * pause and on quit, and sent with timer events.
 */
#include "world/TargetIndicatorManager.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "ads/AdsHandler.h"
#include "analytics/AnalyticsManager.h"
#include "audio/ApplicationManager.h"
#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "enemy/FemaleAI.h"
#include "engine/indicator.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "world/EventName.h"
#include "world/doors/KeyScript.h"
#include "world/guidance/NavMeshPathDrawer.h"

namespace {
constexpr const char* kDefaultLevel = "101";
constexpr const char* kHintRewarded = "Congratulations One Hint Rewarded";

void Show(engine::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

void TargetIndicatorManager::Reflect(engine::Reflector& r) {
  r.field("targets", targets);                          // Target markers, in serving order
  r.field("LineRendererTargets", LineRendererTargets);  // path ends, one per objective
  r.field("hintButton", hintButton);                    // UI button, configured
  r.field("hintButtonForTutorial", hintButtonForTutorial);  // UI button, configured
  r.field("currentTargetIndex", currentTargetIndex);    // default -1
  r.field("_NavMeshPathDrawer", _NavMeshPathDrawer);    // configured
  r.field("LevelString", LevelString);                  // decimal text, default "101"
  r.field("timer", timer);                              // s, default 0
  r.field("updateInterval", updateInterval);            // s, default 60
}

// `value` may be written even when the result is false: "12a" stores 12 and is refused because the
// digits end before the text does. An empty text and "-5" are refused too, and so is INT_MAX
// itself, since one more minute would overflow.
bool TargetIndicatorManager::ParseLevel(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // Non-negative, all digits, and room to count one more minute.
  return !text.empty() && error == std::errc() && at == end && value >= 0 && value < INT_MAX;
}

std::string TargetIndicatorManager::ReadSavedLevel() {
  std::string saved = engine::Prefs::GetString("SavedLevelString", kDefaultLevel);
  int value = 0;
  if (!ParseLevel(saved, value)) {
    engine::Log::Warning("SavedLevelString \"" + saved + "\" is not a whole number; counting from " +
                         kDefaultLevel);
    return kDefaultLevel;
  }
  return saved;
}

float TargetIndicatorManager::ReadSavedTimer() {
  const float saved = engine::Prefs::GetFloat("SavedTimer", 0.0f);
  // NaN and infinity fail the first test. A negative time would stretch the first minute: from
  // -30, 90 seconds would pass before the timer reached 60.
  if (std::isfinite(saved) && saved >= 0) return saved;
  engine::Log::Warning("SavedTimer " + std::to_string(saved) + " is not a time into a minute; counting from 0");
  return 0;
}

// The key comes from the object's name, so two objectives with the same name share one saved flag,
// and renaming an object loses its saved progress.
std::string TargetIndicatorManager::TargetKey(const engine::Target& target) {
  return "Target_" + target.gameObject()->name();
}

void TargetIndicatorManager::Start() {
  LevelString = ReadSavedLevel();
  timer = ReadSavedTimer();
  for (const auto& target : targets) DisableTarget(target.get());
  // Objectives reached in an earlier run are gone, and a key already taken stays taken.
  for (size_t i = targets.size(); i-- > 0;) {
    engine::Target* target = targets[i].get();
    if (!target || engine::Prefs::GetInt(TargetKey(*target), 0) != 1) continue;
    if (target->GetComponent<KeyScript>()) target->gameObject()->SetActive(false);
    RemoveAt(i);
  }
  if (hintButton) hintButton->onClick.Add(this, &TargetIndicatorManager::OnHintButtonClick);
  if (hintButtonForTutorial)
    hintButtonForTutorial->onClick.Add(this, &TargetIndicatorManager::GiveHintForTutorial);
  // Shows the hint button and the mother and hides the tutorial panel, as GiveHintForTutorial
  // does, but marks no objective.
  if (engine::Prefs::GetInt("isTutorial", 0) != 0) {
    GameManager* gm = GameManager::Instance.get();
    if (hintButton) Show(hintButton->gameObject(), true);
    if (UI_Manager* ui = gm ? gm->uI_Manager.get() : nullptr) Show(ui->TutorialCanvas, false);
    if (FemaleAI* mother = gm ? gm->_femaleAI.get() : nullptr) Show(mother->gameObject(), true);
  }
}

void TargetIndicatorManager::Update() {
  timer += engine::Time::deltaTime;
  if (timer < updateInterval) return;
  int minutes = 0;
  // LevelString is open to reflection and may hold text that is not a number; counting then goes
  // on from 101, which gives "102".
  if (!ParseLevel(LevelString, minutes)) ParseLevel(kDefaultLevel, minutes);
  LevelString = std::to_string(minutes + 1);
  // Time beyond the interval is dropped, and a long frame still counts as one minute: 60.5 s goes
  // back to 0, not 0.5.
  timer = 0;
  SaveMinutes();
}

void TargetIndicatorManager::OnApplicationPause(bool paused) {
  if (paused) SaveMinutes();
}

void TargetIndicatorManager::OnApplicationQuit() { SaveMinutes(); }

void TargetIndicatorManager::SaveMinutes() {
  engine::Prefs::SetString("SavedLevelString", LevelString);
  engine::Prefs::SetFloat("SavedTimer", timer);
  engine::Prefs::Save();
}

void TargetIndicatorManager::OnHintButtonClick() {
  // The cast comes before the subtraction, so an empty list gives -1, which the starting index of
  // -1 already meets; an unsigned size would wrap round to a huge number.
  if (currentTargetIndex >= static_cast<int>(targets.size()) - 1) {
    SetHintInteractable(false);
    return;
  }
  ++currentTargetIndex;
  EnableTarget();
}

void TargetIndicatorManager::EnableTarget() {
  if (SoundManager* sound = SoundManager::instance.get())
    if (SoundsData* clips = GameManager::Clips()) sound->Play(clips->_HintSound.get());
  // A hint is always for the first objective still open.
  currentTargetIndex = 0;
  // Needs a non-empty list, since entry 0 is read directly. A null entry, or one without an
  // EventName, still asks for the hint under the plain location "Hint".
  engine::Target* target = targets[0].get();
  std::string funnelName;
  if (EventName* eventName = target ? target->GetComponent<EventName>() : nullptr)
    funnelName = eventName->funnelEventName;
  else
    engine::Log::Error("Objective \"" + (target ? target->name() : std::string("?")) +
                       "\" carries no EventName; the hint is asked for as \"Hint\"");
  // The reward may come after this object is gone, so the callback holds a Ref and tests it
  // instead of capturing `this`.
  engine::Ref<TargetIndicatorManager> self(this);
  RequestRewardedHint("Hint" + funnelName, [self] {
    if (TargetIndicatorManager* guidance = self.get()) guidance->GiveHint();
  });
}

void TargetIndicatorManager::GiveHint() {
  // Objectives may have been reached since the request. If the last one was, index 0 is no longer
  // below a size of 0 and nothing is shown.
  if (currentTargetIndex < 0 || currentTargetIndex >= static_cast<int>(targets.size())) return;
  ShowRewardedNotice(kHintRewarded);
  const size_t index = static_cast<size_t>(currentTargetIndex);
  ShowIndicators(targets[index].get(), true);
  // The button stays off until OnTargetReached turns it on for the next objective.
  SetHintInteractable(false);
  LeadPathTo(index);
}

void TargetIndicatorManager::GiveHintForTutorial() {
  currentTargetIndex = 0;
  // With nothing left to point at, the tutorial still ends and the mother still starts.
  if (!targets.empty()) {
    ShowIndicators(targets[0].get(), true);
    SetHintInteractable(false);
    LeadPathTo(0);
  }
  GameManager* gm = GameManager::Instance.get();
  if (UI_Manager* ui = gm ? gm->uI_Manager.get() : nullptr) Show(ui->TutorialCanvas, false);
  if (hintButton) Show(hintButton->gameObject(), true);
  if (FemaleAI* mother = gm ? gm->_femaleAI.get() : nullptr) {
    Show(mother->gameObject(), true);
    mother->isTimerActive = true;
  }
}

void TargetIndicatorManager::OnTargetReached(engine::Target* target) {
  const int found = IndexOf(target);
  // A null target, or one no longer in the list, ends here, so a second tap on the same objective
  // changes nothing.
  if (found < 0) return;
  const size_t index = static_cast<size_t>(found);
  // This flag is what Start looks for in the next run to leave the objective out.
  engine::Prefs::SetInt(TargetKey(*target), 1);
  engine::Prefs::Save();
  RemoveAt(index);
  if (targets.empty()) {
    SetHintInteractable(false);
    return;
  }
  ClearPath();
  SetHintInteractable(true);
  --currentTargetIndex;
}

void TargetIndicatorManager::TimerEventSender(const std::string& funnelStep) {
  const std::string subLocation = SubLocation(ApplicationManager::LastStayArea);
  if (AnalyticsManager* analytics = AnalyticsManager::Instance.get())
    analytics->TimerEventDetatils(funnelStep, LevelString, "Home", subLocation);
}

std::string TargetIndicatorManager::SubLocation(const std::string& lastStayArea) {
  static const std::string prefix = "PlayerIn_";
  std::string out = lastStayArea;
  // The search resumes where the text was erased, so repeated prefixes go as well:
  // "PlayerIn_PlayerIn_Hall" becomes "Hall".
  for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at))
    out.erase(at, prefix.size());
  return out;
}

void TargetIndicatorManager::ClearTargetData() {
  for (const auto& target : targets)
    if (target) engine::Prefs::DeleteKey(TargetKey(*target));
  for (const char* key : {"SavedLevelString", "SavedTimer", "InventoryData", "DogStateData"})
    engine::Prefs::DeleteKey(key);
  engine::Log::Error("All Data Cleaned");
  engine::Prefs::Save();
}

void TargetIndicatorManager::ShowIndicators(engine::Target* target, bool shown) {
  if (!target) return;
  // Either flag counts as shown, and the trace is sent only when that state changes, so switching
  // off a target that is already off stays silent.
  const bool was = target->NeedBoxIndicator || target->NeedArrowIndicator;
  target->NeedBoxIndicator = shown;
  target->NeedArrowIndicator = shown;
  if (was != shown)
    engine::TraceUi(*target->gameObject(), target->gameObject()->activeInHierarchy(), {{"indicator", shown}});
}

void TargetIndicatorManager::DisableTarget(engine::Target* target) {
  ShowIndicators(target, false);
  ClearPath();
}

// Drops the objective at `index` with its path end (when it has one) and switches it off.
void TargetIndicatorManager::RemoveAt(size_t index) {
  // Both lists lose the same index to stay matched: removing 1 from A, B, C and a, b, c leaves A,
  // C and a, c. The path list may be the shorter one, hence the test.
  if (index < LineRendererTargets.size())
    LineRendererTargets.erase(LineRendererTargets.begin() + static_cast<std::ptrdiff_t>(index));
  DisableTarget(targets[index].get());
  targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(index));
}

void TargetIndicatorManager::SetHintInteractable(bool interactable) {
  if (engine::Button* button = hintButton.get()) button->interactable = interactable;
}

void TargetIndicatorManager::LeadPathTo(size_t index) {
  // An objective without a path end gives the drawer a null target instead of a read past the end
  // of the list.
  if (NavMeshPathDrawer* drawer = _NavMeshPathDrawer.get())
    drawer->target = index < LineRendererTargets.size() ? LineRendererTargets[index] : nullptr;
}

void TargetIndicatorManager::ClearPath() {
  if (NavMeshPathDrawer* drawer = _NavMeshPathDrawer.get()) drawer->ResetAll();
}

int TargetIndicatorManager::IndexOf(const engine::Target* target) const {
  // Without this test a null argument could match an empty slot in the list.
  if (!target) return -1;
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i] == target) return static_cast<int>(i);
  return -1;
}

void TargetIndicatorManager::RequestRewardedHint(const std::string& location, std::function<void()> reward) {
  AdsHandler::RequestRewarded(location, std::move(reward));
}

void TargetIndicatorManager::ShowRewardedNotice(const std::string& text) {
  if (AdsHandler* ads = AdsHandler::Instance.get()) ads->ShowRewardedCallBack(text);
}
