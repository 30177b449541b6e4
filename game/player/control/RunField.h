#pragma once
// The sprint area: sprint is requested while a finger held inside it.
#include "engine/object.h"
#include "engine/ui.h"

namespace Tovik {

class RunField : public engine::Behaviour,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IDragHandler {
 public:
  bool InRunField = false;

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

 private:
  void SetInField(bool in);
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::Outline> outline_;
};

}  // namespace Tovik
