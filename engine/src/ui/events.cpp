// The event system: pointers from touches and the mouse become press, drag and release events.
#include <algorithm>

#include "engine/input.h"
#include "engine/time.h"
#include "ui/ui_system.h"

namespace engine {

namespace {
// Two presses on one object this close together count as a double click.
constexpr double kMultiClickSeconds = 0.3;

// A Behaviour must be enabled as well as active; other components need only an active object.
bool ShouldSend(Component* c) {
  if (!c->alive()) return false;
  if (auto* b = dynamic_cast<Behaviour*>(c)) return b->isActiveAndEnabled();
  return c->gameObject()->activeInHierarchy();
}

template <class H>
std::vector<Ref<Component>> HandlersOn(SceneObject* obj) {
  // Refs rather than raw pointers, since a handler may destroy a component later in the list.
  std::vector<Ref<Component>> out;
  if (!obj || !obj->alive()) return out;
  for (auto& c : obj->components())
    if (dynamic_cast<H*>(c.get()) && ShouldSend(c.get())) out.emplace_back(c.get());
  return out;
}

// Calls every handler of the object; a handler may switch off the next one.
template <class H>
bool Execute(SceneObject* target, PointerEventData& d, void (H::*fn)(PointerEventData&)) {
  // The result says whether handlers were found at the start, even if an earlier one switched off
  // the rest.
  auto handlers = HandlersOn<H>(target);
  for (auto& r : handlers)
    if (Component* c = r.get(); c && ShouldSend(c)) (dynamic_cast<H*>(c)->*fn)(d);
  return !handlers.empty();
}

// The first object from `root` up the hierarchy that handles H.
template <class H>
SceneObject* GetEventHandler(SceneObject* root) {
  for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent())
    if (!HandlersOn<H>(t->gameObject()).empty()) return t->gameObject();
  return nullptr;
}

template <class H>
SceneObject* ExecuteHierarchy(SceneObject* root, PointerEventData& d, void (H::*fn)(PointerEventData&)) {
  // The chain is recorded before any handler runs, so reparenting or destroying objects in a
  // handler cannot derail the climb.
  std::vector<Ref<SceneObject>> chain;
  for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent()) chain.emplace_back(t->gameObject());
  for (auto& o : chain)
    if (o && Execute(o.get(), d, fn)) return o.get();
  return nullptr;
}

// Takes the front hit, so Raycast has to list the topmost one first. With no hit, an empty result
// comes back.
RaycastResult Topmost(Vector2 position) {
  std::vector<RaycastResult> hits;
  if (UiSystem* ui = FindUi()) ui->Raycast(position, hits);
  return hits.empty() ? RaycastResult{} : hits.front();
}
}  // namespace

// When several are enabled, the one attached first wins.
EventSystem* EventSystem::current() {
  UiSystem* ui = FindUi();
  if (!ui) return nullptr;
  for (EventSystem* e : ui->eventSystems)
    if (e->isActiveAndEnabled()) return e;
  return nullptr;
}

// Any negative id means the mouse; other ids are fingers, and one that is not down is over
// nothing. It casts afresh instead of using the result stored by Process.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  Vector2 position;
  if (pointerId < 0) {
    if (Cursor::lockState == CursorLockMode::Locked) return false;
    position = Vector2(Input::mousePosition());
  } else {
    const auto& touches = Input::touches();
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == pointerId; });
    if (it == touches.end()) return false;
    position = it->position;
  }
  std::vector<RaycastResult> hits;
  RaycastAll(position, hits);
  return !hits.empty();
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  RaycastAll(eventData.position, results);
}

void EventSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const {
  results.clear();
  if (UiSystem* ui = FindUi()) ui->Raycast(screenPosition, results);
}

// The address is good only while the entry exists: Process erases a finger's entry when the touch
// ends.
const PointerEventData* EventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::Process() {
  // As on a device: fingers when any is down, the mouse otherwise.
  const std::vector<Touch> touches = Input::touches();
  if (!touches.empty()) {
    for (const Touch& t : touches) {
      bool began = t.phase == TouchPhase::Began;
      bool ended = t.phase == TouchPhase::Ended;
      bool canceled = t.phase == TouchPhase::Canceled;
      auto it = pointers_.find(t.fingerId);
      // A finger first seen in mid-touch gets an entry at its current position, so its first delta
      // is zero. A new touch replaces whatever an old one left under the same id.
      if (began || it == pointers_.end()) {
        PointerEventData fresh;
        fresh.pointerId = t.fingerId;
        fresh.position = t.position;
        it = pointers_.insert_or_assign(t.fingerId, fresh).first;
      }
      PointerEventData& d = it->second;
      d.delta = began ? Vector2::zero() : t.position - d.position;
      d.position = t.position;
      d.button = PointerButton::Left;
      d.pointerCurrentRaycast = Topmost(d.position);
      // A canceled touch is passed as a release too: the pressed object gets its pointer up, but
      // no click.
      ProcessPointer(d, began, ended || canceled, canceled, false);
      // Only after ProcessPointer, because `d` refers into this entry.
      if (ended || canceled) pointers_.erase(t.fingerId);
    }
    // A finger that vanished without ending (input reset) leaves nothing behind.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
      // Negative ids belong to the mouse and are kept, so its click history survives a spell of
      // touches.
      bool live = it->first < 0 || std::any_of(touches.begin(), touches.end(),
                                               [&](const Touch& t) { return t.fingerId == it->first; });
      it = live ? std::next(it) : pointers_.erase(it);
    }
    return;
  }

  // A locked cursor points nowhere on the screen.
  bool locked = Cursor::lockState == CursorLockMode::Locked;
  Vector2 position = locked ? Vector2(-1, -1) : Vector2(Input::mousePosition());
  // The first frame has no earlier position to compare with, so it reports no movement.
  Vector2 delta = hasMouse_ && !locked ? position - lastMouse_ : Vector2::zero();
  lastMouse_ = position;
  hasMouse_ = true;
  RaycastResult over = Topmost(position);
  static constexpr struct {
    int id, button;
    PointerButton which;
  } kButtons[] = {{kMouseLeftId, 0, PointerButton::Left},
                  {kMouseRightId, 1, PointerButton::Right},
                  {kMouseMiddleId, 2, PointerButton::Middle}};
  for (const auto& b : kButtons) {
    // Each button is a pointer of its own. The entry persists between frames, carrying the press,
    // drag and click count from one call to the next.
    auto [it, fresh] = pointers_.try_emplace(b.id);
    PointerEventData& d = it->second;
    d.pointerId = b.id;
    d.button = b.which;
    d.position = position;
    d.delta = delta;
    d.pointerCurrentRaycast = over;
    ProcessPointer(d, Input::GetMouseButtonDown(b.button), Input::GetMouseButtonUp(b.button), false, true);
  }
}

// Handles press, then release, then drag, so a tap that begins and ends within one frame still
// clicks. A release returns before the drag part, so that frame sends no OnDrag.
void EventSystem::ProcessPointer(PointerEventData& d, bool pressed, bool released, bool canceled, bool isMouse) {
  SceneObject* over = d.pointerCurrentRaycast.gameObject.get();
  if (pressed) {
    d.eligibleForClick = true;
    d.delta = Vector2::zero();
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.Reset();
    // The press bubbles up to the first object that handles it; a click handler above takes it
    // when nothing handles the press itself.
    SceneObject* pressedObj = ExecuteHierarchy(over, d, &IPointerDownHandler::OnPointerDown);
    if (!pressedObj) pressedObj = GetEventHandler<IPointerClickHandler>(over);
    double now = Time::unscaledTime;
    // Each press moves `clickTime`, so the gap is measured from the previous press: presses at
    // 10.0, 10.2 and 10.4 on one object count 1, 2, 3. Unscaled time keeps this independent of the
    // game's time scale.
    bool repeat = pressedObj && d.lastPress.get() == pressedObj && now - d.clickTime < kMultiClickSeconds;
    d.clickCount = repeat ? d.clickCount + 1 : 1;
    d.clickTime = now;
    d.pointerPress = pressedObj;
    d.rawPointerPress = over;
    // Looked up apart from the press, so a button inside a draggable list can take the press while
    // the list takes the drag.
    d.pointerDrag = GetEventHandler<IDragHandler>(over);
    if (d.pointerDrag) {
      d.Reset();
      Execute(d.pointerDrag.get(), d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    }
  }
  if (released) {
    d.Reset();
    // Goes to the object that took the press, wherever the pointer is now.
    Execute(d.pointerPress.get(), d, &IPointerUpHandler::OnPointerUp);
    SceneObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
    // A click needs the release to resolve to the same object as the press, so sliding off a
    // button before letting go cancels it.
    if (!canceled && d.eligibleForClick && d.pointerPress && d.pointerPress.get() == clickHandler) {
      d.Reset();
      Execute(clickHandler, d, &IPointerClickHandler::OnPointerClick);
    }
    if (d.pointerDrag && d.dragging) {
      d.Reset();
      Execute(d.pointerDrag.get(), d, &IEndDragHandler::OnEndDrag);
    }
    // Kept for the double click test of the next press. A drag that let go of the press leaves
    // null here, so the next press counts as 1.
    d.lastPress = d.pointerPress;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
    return;
  }
  if (!d.pointerDrag || !d.IsPointerMoving()) return;
  // A locked cursor is placed at (-1, -1), which would otherwise read as a long drag.
  if (isMouse && Cursor::lockState == CursorLockMode::Locked) return;
  float threshold = static_cast<float>(pixelDragThreshold);
  // Squared lengths avoid a root: with a threshold of 10, a move of (6, 8) gives 100 >= 100 and
  // starts the drag. OnDrag follows in the same frame.
  if (!d.dragging && (!d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >= threshold * threshold)) {
    d.Reset();
    Execute(d.pointerDrag.get(), d, &IBeginDragHandler::OnBeginDrag);
    d.dragging = true;
  }
  if (!d.dragging) return;
  // Dragging away from a pressed widget that does not take drags lets go of it: no click.
  if (d.pointerPress != d.pointerDrag) {
    d.Reset();
    Execute(d.pointerPress.get(), d, &IPointerUpHandler::OnPointerUp);
    d.eligibleForClick = false;
    // On later frames the null press still differs from the drag target, but Execute ignores a
    // null object, so pointer up is not sent again.
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  d.Reset();
  Execute(d.pointerDrag.get(), d, &IDragHandler::OnDrag);
}

void EventSystem::Reflect(Reflector& r) {
  r.field("pixelDragThreshold", pixelDragThreshold);  // pixels, default 10
}

void EventSystem::OnAttached() { Ui().eventSystems.push_back(this); }

void EventSystem::OnRemoved() {
  // Looks the UI system up without assuming it exists, as it may be gone by the time this
  // component is removed.
  if (UiSystem* ui = FindUi()) EraseFrom(ui->eventSystems, this);
}

}  // namespace engine
