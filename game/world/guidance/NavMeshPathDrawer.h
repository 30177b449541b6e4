#pragma once
// The hint's path line: every frame while it has a target, the walkable way from the boy to
// the target along the navigation mesh, as a line on the ground.
#include "engine/navigation.h"
#include "engine/object.h"
#include "engine/render.h"

class NavMeshPathDrawer : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> player;  // start of the path; configured
  engine::Ref<engine::SceneObject> target;  // end of the path; none draws nothing
  engine::Ref<engine::LineRenderer> lineRenderer;  // configured

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

  // Clears the line and forgets the target.
  void ResetAll();

 private:
  // The line's points, traced when their number changes.
  void SetPoints(const std::vector<engine::Vector3>& points);

  engine::NavMeshPath path;
};
