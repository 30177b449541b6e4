#pragma once
// A picture that scrolls sideways (the TV's screen): moves its renderer's texture offset along x.
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"

class MaterialOffsetControllerX : public engine::Behaviour {
 public:
  engine::Ref<engine::MeshRenderer> targetRenderer;  // configured
  float offsetSpeedX = 0;    // texture units per second; positive scrolls towards -x
  float initialOffsetX = 0;  // texture offset x at start
  engine::Ref<engine::Material> material;  // the renderer's own material, taken before the first frame
  engine::Vector2 currentOffset;         // the offset applied now

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

  void SetXOffset(float offset);

 private:
  void Apply();
};
