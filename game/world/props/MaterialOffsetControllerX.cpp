/*
 * Moves a texture sideways by keeping the offset in currentOffset and writing it to the material
 * after each change.
 */
#include "world/props/MaterialOffsetControllerX.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/time.h"

void MaterialOffsetControllerX::Reflect(engine::Reflector& r) {
  r.field("targetRenderer", targetRenderer);  // renderer, configured
  r.field("offsetSpeedX", offsetSpeedX);      // texture units/s, default 0
  r.field("initialOffsetX", initialOffsetX);  // default 0
}

void MaterialOffsetControllerX::Start() {
  if (!targetRenderer) {
    engine::Log::Error("Target Renderer is not assigned.");
    return;
  }
  material = targetRenderer->material();
  // Only x comes from the configuration; y keeps the value the material already has.
  currentOffset = {initialOffsetX, material->mainTextureOffset.y};
  Apply();
}

void MaterialOffsetControllerX::Update() {
  if (!material) return;
  // Scaled by frame time: speed 0.5 over a 0.02 s frame lowers x by 0.01.
  currentOffset.x -= offsetSpeedX * engine::Time::deltaTime;
  Apply();
}

void MaterialOffsetControllerX::SetXOffset(float offset) {
  if (!material) return;
  currentOffset.x = offset;
  Apply();
}

void MaterialOffsetControllerX::Apply() {
  if (engine::Material* m = material.get()) m->mainTextureOffset = currentOffset;
}
