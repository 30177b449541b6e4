#pragma once
// A key lying in the world (the meat and the shovel are keys too): what the inventory takes
// when the boy taps it.
#include <string>

#include "engine/object.h"

namespace engine {
class Sprite;
}

class KeyScript : public engine::Behaviour {
 public:
  int keyID = 0;                               // the door number it opens; its inventory identity
  engine::Ref<engine::Sprite> NormalSprite;    // inventory button picture, not selected
  engine::Ref<engine::Sprite> SelectedSprite;  // inventory button picture, selected
  std::string keyName;                         // shown when the key is selected

  void Reflect(engine::Reflector& r) override;
};
