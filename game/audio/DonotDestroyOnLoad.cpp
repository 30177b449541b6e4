/*
 * The first copy enabled claims the instance; a different one requests its own destruction.
 */
#include "audio/DonotDestroyOnLoad.h"

void DonotDestroyOnLoad::OnEnable() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    engine::Destroy(gameObject());
  }
  engine::DontDestroyOnLoad(gameObject());
}
