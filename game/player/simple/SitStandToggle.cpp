#include "player/simple/SitStandToggle.h"

#include "engine/time.h"

void SitStandToggle::Start() {
  isSitting = true;
  targetYPosition = sitYPosition;
}

void SitStandToggle::Update() {
  engine::SceneObject* c = character.get();
  if (!c) return;
  engine::Vector3 p = c->transform()->position();
  float y = p.y + (targetYPosition - p.y) * engine::Mathf::Clamp(engine::Time::deltaTime * moveSpeed, 0.0f, 1.0f);
  c->transform()->setPosition({p.x, y, p.z});
  if (engine::SceneObject* b = Books.get()) {
    engine::Vector3 bp = b->transform()->position();
    b->transform()->setPosition({bp.x, y, bp.z});
  }
}

void SitStandToggle::ToggleSitStand() {
  if (isSitting) {
    targetYPosition = standYPosition;
    if (Button) Button->sprite = SelectedSprite;
  } else {
    targetYPosition = sitYPosition;
    if (Button) Button->sprite = OrignalSprite;
  }
  isSitting = !isSitting;
}

void SitStandToggle::Reflect(engine::Reflector& r) {
  r.field("character", character);            // the object moved up and down
  r.field("sitYPosition", sitYPosition);      // units, default 0
  r.field("standYPosition", standYPosition);  // units, default 2
  r.field("moveSpeed", moveSpeed);            // per second, default 2
  r.field("Button", Button);                  // image showing the state
  r.field("SelectedSprite", SelectedSprite);  // shown while standing
  r.field("OrignalSprite", OrignalSprite);    // shown while sitting
  r.field("Books", Books);                    // optional, follows the height
}
