#include "audio/SoundPlayer.h"

#include "audio/ApplicationManager.h"
#include "audio/Music.h"
#include "enemy/FemaleAI.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "flow/GameManager.h"

namespace {
void PlayMusic(Music::Type type) {
  if (Music::instance) Music::instance->Play(type);
}
}  // namespace

void SoundPlayer::Reflect(engine::Reflector& r) {
  r.field("surfaceLayerMask", surfaceLayerMask);  // layer bits, default 0 (nothing)
}

void SoundPlayer::SetPlayerInRoom(bool inRoom) {
  GameManager* gm = GameManager::Instance.get();
  if (gm && gm->_femaleAI) gm->_femaleAI->isPlayerInRoom = inRoom;
}

// Each tag is its own test: a volume may carry only one tag, but the list is not a choice.
void SoundPlayer::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject* obj = other.gameObject();
  if (obj->CompareTag("InHouseSound")) PlayMusic(Music::Type::GameplaySound);
  if (obj->CompareTag("outHouseSound")) PlayMusic(Music::Type::BirdsSound);
  if (obj->CompareTag("BoyRoom")) SetPlayerInRoom(true);
}

void SoundPlayer::OnTriggerStay(engine::Collider& other) {
  engine::SceneObject* obj = other.gameObject();
  // Play's own guard keeps this from restarting a running kitchen track.
  if (obj->CompareTag("KitchenCollider")) PlayMusic(Music::Type::KitchenSound);
  if (obj->CompareTag("BoyRoom")) SetPlayerInRoom(true);
}

void SoundPlayer::OnTriggerExit(engine::Collider& other) {
  engine::SceneObject* obj = other.gameObject();
  if (obj->CompareTag("KitchenCollider")) PlayMusic(Music::Type::GameplaySound);
  if (obj->CompareTag("BoyRoom")) SetPlayerInRoom(false);
}

void SoundPlayer::Update() {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(transform()->position(), engine::Vector3::down(), hit,
                                engine::Mathf::Infinity, surfaceLayerMask))
    return;  // the flags keep their last values
  const int layer = hit.collider->gameObject()->layer();
  for (const char* surface : {"Grass", "Carpet", "Concrete"}) {
    if (layer == engine::LayerMask::NameToLayer(surface)) {
      ApplicationManager::UpdateSurfaceState(surface);
      return;
    }
  }
}
