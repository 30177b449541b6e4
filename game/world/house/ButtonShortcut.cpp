/*
 * Turns a letter key into a button click: Start translates the configured letter into a key code
 * once, and Update polls that code.
 */
#include "world/house/ButtonShortcut.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/ui.h"

void ButtonShortcut::Reflect(engine::Reflector& r) {
  r.field("key", key);  // e.g. "F"
}

void ButtonShortcut::Start() {
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
    // Counts on the letter codes being consecutive: "C" gives A + 2. Lower case fails the test
    // above and leaves the button without a key.
    code_ = static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::A) + (key[0] - 'A'));
    return;
  }
  code_ = engine::KeyCode::None;
  engine::Log::Warning("ButtonShortcut on " + name() + ": key \"" + key + "\" is not a letter from A to Z; the button has no key");
}

void ButtonShortcut::Update() {
  // Paused (the settings are open), the game takes no keys for its buttons.
  if (code_ == engine::KeyCode::None || engine::Time::timeScale == 0 || !engine::Input::GetKeyDown(code_)) return;
  auto* button = GetComponent<engine::Button>();
  if (button && button->IsInteractable()) button->onClick.Invoke();
}
