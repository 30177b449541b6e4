/*
 * Keeps a button's flag and its picture in step: changes go through setIsOn, which stores the flag
 * and calls UpdateButtons. Derived buttons add what the flag controls.
 */
#include "audio/buttons/StateOfButton.h"

#include "audio/ApplicationManager.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/ui.h"

void StateOfButton::Reflect(engine::Reflector& r) {
  r.field("isOn", isOn);  // the state shown; default false
  r.field("on", on);      // sprite, configured
  r.field("off", off);    // sprite, configured
}

void StateOfButton::OnButtonClick() { setIsOn(!isOn); }

void StateOfButton::UpdateButtons() {
  engine::Image* image = GetComponent<engine::Image>();
  if (!image) return;
  engine::Sprite* shown = (isOn ? on : off).get();
  // Repeating the present state stops here, so a trace is written only when the sprite changes; an
  // unset sprite is traced as an empty id.
  if (image->sprite.get() == shown) return;
  image->sprite = shown;
  engine::TraceUi(*gameObject(), gameObject()->activeInHierarchy(), {{"sprite", shown ? shown->id : ""}});
}

void StateOfButton::StoreWithoutPlayer(const std::string& key, bool value, const std::string& player) {
  engine::Log::Warning("no " + player + " in the scene; \"" + key + "\" is stored for the next one");
  ApplicationManager::SetBool(key, value);
}
