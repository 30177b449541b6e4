/*
 * Tracks whether the pressing pointer is inside this rectangle and routes each change through
 * SetInField, so the flag and the outline agree.
 */
#include "player/control/RunField.h"

namespace Tovik {

void RunField::Awake() {
  rect_ = GetComponent<engine::RectTransform>();
  outline_ = GetComponent<engine::Outline>();
}

void RunField::SetInField(bool in) {
  InRunField = in;
  if (engine::Outline* o = outline_.get()) o->setEnabled(in);
}

void RunField::OnPointerDown(engine::PointerEventData& eventData) { OnDrag(eventData); }

void RunField::OnDrag(engine::PointerEventData& eventData) {
  SetInField(rect_ && engine::RectTransformUtility::RectangleContainsScreenPoint(rect_.get(), eventData.position,
                                                                                 eventData.pressEventCamera));
}

void RunField::OnPointerUp(engine::PointerEventData&) { SetInField(false); }

// A field switched off mid-press may miss the release, so the request is dropped here.
void RunField::OnDisable() { SetInField(false); }

}  // namespace Tovik
