/*
 * Keeps one event for the panel's listeners while the source behind it is exchanged, and passes
 * the panel and cursor calls on to that source. With no living source those calls do nothing.
 */
#include "player/input/settings/ProxySettingsInputHandler.h"

namespace Tovik {

ProxySettingsInputHandler::~ProxySettingsInputHandler() {
  *alive_ = false;
  Detach();
}

void ProxySettingsInputHandler::Set(engine::Behaviour* owner, ISettingsInput* source) {
  if (!owner || !source) return;
  // Needs the old owner_ and current_ to find the event that the token belongs to, so it runs
  // before they are replaced.
  Detach();
  owner_ = owner;
  current_ = source;
  std::weak_ptr<bool> alive = alive_;
  relayToken_ = source->OnOpenSettings().Add([this, alive] {
    if (auto a = alive.lock(); a && *a) onOpenSettings_.Invoke();
  });
}

void ProxySettingsInputHandler::Detach() {
  // current_ is a plain pointer that cannot tell whether its object still lives;
  // currentSettingsInput asks owner_ first, so a destroyed source is not touched.
  if (ISettingsInput* s = currentSettingsInput(); s && relayToken_) s->OnOpenSettings().Remove(relayToken_);
  relayToken_ = 0;
}

void ProxySettingsInputHandler::SetSettingsField(engine::SceneObject* settingsField) {
  if (ISettingsInput* s = currentSettingsInput()) s->SetSettingsField(settingsField);
}

void ProxySettingsInputHandler::UpdateUIInput() {
  if (ISettingsInput* s = currentSettingsInput()) s->UpdateUIInput();
}

}  // namespace Tovik
