#pragma once
// Objective guidance: the ordered objectives with their indicators, the hint button (a rewarded
// ad) and the free hint that ends the first-move tutorial, the path line to the hinted
// objective, the saved reached objectives, and the play-minute label of the analytics timer
// events.
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class Button;
class Target;
}  // namespace engine
class NavMeshPathDrawer;

class TargetIndicatorManager : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Target>> targets;  // the objectives still open, in serving order
  // Where the path line leads for each objective, at the same index; shrinks with `targets`.
  std::vector<engine::Ref<engine::SceneObject>> LineRendererTargets;
  engine::Ref<engine::Button> hintButton;             // the paid hint; the first-move tutorial hides it
  engine::Ref<engine::Button> hintButtonForTutorial;  // the free hint on the tutorial panel
  int currentTargetIndex = -1;                        // the objective a hint is for
  engine::Ref<NavMeshPathDrawer> _NavMeshPathDrawer;
  std::string LevelString = "101";  // play-minute label, sent as the level id
  float timer = 0;                  // s into the current play minute
  float updateInterval = 60;        // s in a play minute

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void OnHintButtonClick();
  // The reward of the hint's ad: marks the objective the hint is for.
  void GiveHint();
  // The tutorial panel's free hint: marks the first objective, closes the panel, starts her.
  void GiveHintForTutorial();
  // A tapped objective (the interaction ray calls this): gone for good, and saved.
  void OnTargetReached(engine::Target* target);
  // Reports a timer event for a funnel step.
  void TimerEventSender(const std::string& funnelStep);
  // Forgets the saved objectives, the play minutes, the inventory and the dog.
  void ClearTargetData();

  // The last area entered without its "PlayerIn_" prefixes: the timer event's sub-location.
  static std::string SubLocation(const std::string& lastStayArea);
  // The stored label when it is a whole number, else "101".
  static std::string ReadSavedLevel();
  // The stored seconds into the minute when they are a time, else 0.
  static float ReadSavedTimer();
  static std::string TargetKey(const engine::Target& target);
  // A play-minute label: a non-negative decimal with room for one more minute.
  static bool ParseLevel(const std::string& text, int& value);

 private:
  void EnableTarget();
  // The ads facade's rewarded request, and its confirmation once the reward came.
  static void RequestRewardedHint(const std::string& location, std::function<void()> reward);
  static void ShowRewardedNotice(const std::string& text);
  void ShowIndicators(engine::Target* target, bool shown);
  void DisableTarget(engine::Target* target);
  void RemoveAt(size_t index);
  void SetHintInteractable(bool interactable);
  void LeadPathTo(size_t index);
  void ClearPath();
  void SaveMinutes();
  int IndexOf(const engine::Target* target) const;
};
