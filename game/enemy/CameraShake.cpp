/*
 * Jolts the object sideways along local x and brings it back. With duration 1 and intensity 0.2 it
 * moves +0.2, then -0.1, then home, in 0.6 of the duration.
 */
#include "enemy/CameraShake.h"

#include "engine/tween.h"

using engine::Ease;
using engine::Tween;

void CameraShake::SlapEffect(float duration, float intensity) {
  engine::Transform* t = transform();
  const engine::Vector3 start = t->localPosition();
  engine::Ref<engine::SceneObject> self = gameObject();
  engine::Sequence::Create()
      .Append(Tween::LocalMoveX(t, start.x + intensity, duration * 0.2f).SetEase(Ease::OutExpo))
      .Append(Tween::LocalMoveX(t, start.x - 0.5f * intensity, duration * 0.1f).SetEase(Ease::InOutSine))
      .Append(Tween::LocalMoveX(t, start.x, duration * 0.3f).SetEase(Ease::OutElastic))
      .OnComplete([self, start] {
        // The object may be destroyed mid-shake, hence the test.
        if (self) self->transform()->setLocalPosition(start);
      });
}
