#pragma once
// A source of the settings panel's open/close requests.
#include "engine/event.h"
#include "engine/object.h"

namespace Tovik {

class ISettingsInput {
 public:
  virtual ~ISettingsInput() = default;
  // Asks for the panel to be toggled.
  virtual engine::Event<>& OnOpenSettings() = 0;
  virtual void SetSettingsField(engine::SceneObject* settingsField) = 0;
  // Brings the cursor in line with the panel.
  virtual void UpdateUIInput() = 0;
};

}  // namespace Tovik
