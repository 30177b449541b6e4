#pragma once
// The saved form of the key inventory ("InventoryData"). Every member is a stable name, never
// an in-memory reference: the key's number, the asset ids of its two button pictures and the
// scene path of its object in the world, so the record rebuilds after a restart or a reload.
#include <string>
#include <vector>

#include "engine/reflect.h"

struct InventoryItem {
  int keyID = 0;               // item number (the door number it opens)
  std::string keyName;         // shown when selected
  std::string normalSprite;    // sprite asset id, "" for none
  std::string selectedSprite;  // sprite asset id, "" for none
  std::string objectToHide;    // scene path of the item's object in the world, "" for none

  void Reflect(engine::Reflector& r) {
    r.field("keyID", keyID);
    r.field("keyName", keyName);
    r.field("normalSprite", normalSprite);
    r.field("selectedSprite", selectedSprite);
    r.field("objectToHide", objectToHide);
  }
};

struct InventoryWrapper {
  std::vector<InventoryItem> items;

  void Reflect(engine::Reflector& r) { r.field("items", items); }
};
