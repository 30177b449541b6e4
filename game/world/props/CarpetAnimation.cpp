#include "world/props/CarpetAnimation.h"

#include "engine/reflect.h"
#include "engine/trace.h"

namespace {
void Show(engine::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
}  // namespace

void CarpetAnimation::Reflect(engine::Reflector& r) {
  r.field("mainCarpet", mainCarpet);      // scene object, configured
  r.field("foldedCarpet", foldedCarpet);  // scene object, configured
  r.field("LockerKey", LockerKey);        // scene object, shown by the fold
  r.field("isFolded", isFolded);          // default false
}

void CarpetAnimation::Start() {
  Show(mainCarpet, true);
  Show(foldedCarpet, false);
  Show(LockerKey, false);
}

void CarpetAnimation::FoldCarpet() {
  if (isFolded) return;
  Show(mainCarpet, false);
  Show(foldedCarpet, true);
  // The room key lies under the carpet: without it the boy never leaves his room.
  Show(LockerKey, true);
  isFolded = true;
  engine::Trace::Emit("state", {{"object", name()}, {"field", "isFolded"}, {"value", true}});
}
