#pragma once
// The data asset that picks the starting input type.
#include "engine/content.h"
#include "player/input/InputType.h"

namespace Tovik {

class InputConfig : public engine::DataAsset {
 public:
  InputType initialInputType = InputType::Mobile;
  bool adaptationInput = false;

  // Adapting: touch on a phone, keyboard and mouse elsewhere; else the configured type.
  InputType GetCurrentInputType() const;

  void Reflect(engine::Reflector& r) override;
};

}  // namespace Tovik
