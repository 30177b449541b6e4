#pragma once
// The mother's sight and the catch that follows it: a ray at the boy while he stands in her
// vision volume, then the freeze, the scolding, the slap, and the next punishment scene.
#include <string>
#include <vector>

#include "enemy/Time_Handler.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animator;
class AudioClip;
class Camera;
class Collider;
}  // namespace engine
class CameraShake;
class FemaleAI;

class PlayerDetection_Handler : public Time_Handler {
 public:
  std::vector<engine::Ref<engine::SceneObject>> _OwnObjects;  // the mother's own colliders, ignored
  int _LayerMask = 0;                              // layers the vision ray can hit (player, walls)
  engine::Ref<FemaleAI> _FemaleAI;                 // the mother
  engine::Ref<engine::Animator> _Animator;         // her animator
  engine::Ref<engine::Camera> _Camera;             // the punishment camera, shown at the slap
  engine::Ref<CameraShake> _CameraShake;           // shaken by the slap
  std::vector<std::string> sceneSequence;          // punishment scenes, in order
  std::vector<std::string> SceneEventName;         // analytics sub-location per entry of sceneSequence
  bool startRaycast = false;                       // a vision ray is pending
  bool taskComplete = false;                       // the slap has come; sight is off for the scene
  engine::Vector3 direction;                       // unit direction of the pending ray
  engine::Vector3 origin;                          // start of the pending ray
  int failedCount = 0;                             // punishments served ("FailedAttempts")
  bool isSoundTrigger = true;                      // the approach has not yet run in this scene
  int currentSceneIndex = 0;                       // working copy of "CurrentSceneIndex"
  engine::Ref<engine::SceneObject> AIFace;         // her face; the camera turns to it
  engine::Ref<engine::SceneObject> PlayerCamera;   // the player's camera (with TovikCameraRotation)
  int count = 0;                                   // expiries of the post-slap countdown

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;
  void OnTriggerStay(engine::Collider& other) override;

  // The catch trigger: the vision ray and the mother's follow sequence call it.
  void HandlePlayerDetected(engine::SceneObject* player);
  // The slap: the mother's arrival action once she has been sent to him.
  void AfterFunc();
  void TimerFunc() override;
  void DelayShake();
  void LoadNextSceneInSequence();
  // Says one line on the dialogue line with its clip on the effects channel; done when spoken.
  engine::Routine PlayDialogue(std::string dialogue, engine::Ref<engine::AudioClip> clip);

 private:
  void CastPendingRay();
  void SendMotherTo(engine::Vector3 target);
  engine::Routine Approach(engine::Ref<engine::SceneObject> player);
  engine::Routine Scolding(engine::Ref<engine::SceneObject> player);

  int armedFrame_ = -1;  // frame in which the slap armed the countdown
};
