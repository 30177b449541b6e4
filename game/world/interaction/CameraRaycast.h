#pragma once
// The one way the boy acts on the house: a short tap (or, with no finger down, a short click)
// becomes a ray from his camera through the tapped point; the nearest interactable object
// within reach is handed to the handler of its tag, and a tapped objective counts as reached.
#include <functional>
#include <map>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Camera;
struct RaycastHit;
struct Touch;
}  // namespace engine

class CameraRaycast : public engine::Behaviour {
 public:
  // A handler gets the hit and answers whether the tap counts for the objective guidance
  // (false only when it refused what was tapped).
  using TagHandler = std::function<bool(const engine::RaycastHit&)>;

  static constexpr float kTapSlop = 5.0f;  // pixels: a press and release this far apart are a drag

  static inline engine::Ref<CameraRaycast> instance;

  engine::Ref<engine::Camera> mainCamera;  // the boy's camera; the inspection reads it too
  float rayCastDetectionDistance = 2.0f;   // reach, world units
  int interactableLayer = 0;               // layer mask the ray can hit
  int workTouchLayer = 0;                  // UI layers that let a tap through to the world
  engine::Vector3 inputStartPosition;      // screen pixels of the open press
  engine::Vector3 inputEndPosition;        // screen pixels of the last release
  // An accepted press is open. Cleared once its release has been judged and when a press is
  // refused, so a press refused over the UI can never become a world tap later.
  bool isTouchValid = false;
  std::map<std::string, TagHandler> tagHandlers;

  CameraRaycast();
  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Update() override;

  // The tap detector: true with the release point when a tap has completed this frame.
  bool HandleInput(engine::Vector3& screenPosition);
  // The ray through a screen point and the dispatch of what it hits.
  void ProcessRaycast(engine::Vector3 screenPosition);
  // Whether a press there may reach the world (the "UI" layer blocks, workTouchLayer lets through).
  bool IsTouchOverUI(const engine::Touch& touch) const;
  bool IsPointerOverUI(engine::Vector3 mousePosition) const;

 private:
  void InitializeTagHandlers();
  bool MayReachWorld(int pointerId, engine::Vector2 position) const;
  bool JudgeRelease();
  void FindAndProcessTarget(engine::SceneObject* tapped) const;

  bool HandlePickupableObject(const engine::RaycastHit& hit);
  bool HandleDoorBellRinging(const engine::RaycastHit& hit);
  bool HandleVase(const engine::RaycastHit& hit);
  bool HandleKey(const engine::RaycastHit& hit);
  bool HandleCarpetFoldedAnim(const engine::RaycastHit& hit);
  bool HandleAnimatedObject(const engine::RaycastHit& hit);
  bool HandleDoor(const engine::RaycastHit& hit);
  bool HandleMeatBox(const engine::RaycastHit& hit);
};
