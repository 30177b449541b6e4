#pragma once
// The broom chore: the broom's sweeping volume fades the dirt spot it stands over, frame by
// frame, while the mother's prompts play one after another; when the last spot is gone her
// closing sound plays, the screen fades and the next scene loads.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class MeshRenderer;
class Text;
}  // namespace engine

class broomHandler : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Broom;          // the broom model
  engine::Ref<engine::Animator> BroomAnim;         // bool "clean" = sweeping
  engine::Ref<engine::SceneObject> Particles;      // dust, shown while sweeping
  bool CanBroom = false;                           // the volume is over a dirt spot
  float CleaningSpeed = 0.0f;                      // alpha taken off the spot per frame (not per second)
  bool isAllCleaned = false;                       // every spot done; the chore stops
  std::string NextSceneName;                       // loaded at the end
  engine::Ref<engine::AudioSource> BroomingSound;  // the sweeping sound
  engine::Ref<engine::Text> momDialogueText;       // the chore scene's own line for the prompts
  std::vector<std::string> prompts;                // her prompt texts, in order
  std::vector<engine::Ref<engine::AudioClip>> audioPrompts;  // the clip of each prompt, same index
  float promptInterval = 5.0f;                     // seconds before the first prompt and after each
  int currentPromptIndex = 0;                      // next prompt to play
  bool isPlayingPrompt = false;                    // a prompt is playing or in its pause
  bool brooming = false;                           // sweeping is on
  engine::Ref<engine::MeshRenderer> dirtTemp;      // the spot's sprite under the broom

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Button targets.
  void EquipBroom();
  void UnEquipBroom();
  void startBrooming();
  void stopBrooming();
  // Delayed calls at the end.
  void LoadfadeScreen();
  void LoadNewScene();

  int totalDirtSpots() const { return TotalDirtSpots; }

 protected:
  int TotalDirtSpots = 3;  // spots still to clean; the scene must hold this many

 private:
  engine::Routine PromptSequence();
  void Sweep();
  void CleanSpot();
  void SetBrooming(bool on);

  engine::Ref<engine::SceneObject> dirtSpot_;  // the "dirt" object whose sprite is dirtTemp
};
