#include "world/doors/KeyScript.h"

#include "engine/reflect.h"
#include "engine/ui.h"

void KeyScript::Reflect(engine::Reflector& r) {
  r.field("keyID", keyID);                    // int, matched against DoorScript.doorID
  r.field("NormalSprite", NormalSprite);      // sprite id, e.g. "sprites/key_red"
  r.field("SelectedSprite", SelectedSprite);  // sprite id
  r.field("keyName", keyName);                // text of the message line
}
