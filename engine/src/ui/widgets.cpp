// Widgets: buttons with their click lists, sliders, dropdowns.
#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "ui/ui_system.h"

namespace engine {

namespace {
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// Null goes in and comes out as null, so callers can pass an unset reference and fall back on
// another rectangle.
RectTransform* ParentRectOf(const RectTransform* rt) {
  const Transform* p = rt ? rt->transform()->parent() : nullptr;
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

RectTransform* MakeRect(SceneObject* obj, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                        Vector2 anchoredPosition, Vector2 sizeDelta) {
  // Each setter below ends in a layout, so the rectangle is already placed when this returns.
  auto* rt = obj->AddComponent<RectTransform>();
  rt->setAnchorMin(anchorMin);
  rt->setAnchorMax(anchorMax);
  rt->setPivot(pivot);
  rt->setSizeDelta(sizeDelta);
  rt->setAnchoredPosition(anchoredPosition);
  return rt;
}
}  // namespace

// ---- Selectable ----

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (const Transform* t = transform(); t; t = t->parent()) {
    // The stop flag takes effect only after every group on this object has been read, so a locked
    // group beside an ignoring one still locks the widget.
    bool stop = false;
    for (auto& c : t->gameObject()->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->enabled() || !c->alive()) continue;
      if (!g->interactable) return false;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left && IsInteractable()) pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  // Released without asking IsInteractable; otherwise a widget locked during a press would stay
  // down.
  if (eventData.button == PointerButton::Left) pointerDown_ = false;
}

void Selectable::Reflect(Reflector& r) {
  r.field("interactable", interactable);  // default true
}

// ---- click lists ----

void FieldTraits<PersistentCall>::FromJson(const nlohmann::json& j, PersistentCall& v, LoadContext& c) {
  static const char* kShape = "{\"target\": {\"ref\": \"Path/To/Object\", \"component\": \"Type\"}, \"method\": \"Name\"}";
  static const char* kRef = "{\"ref\": \"Path/To/Object\", \"component\": \"Type\"}";
  c.Object(j, kShape);
  c.OnlyKeys(j, {"target", "method"});
  const char* kNoMethod = "missing: the name of a method the target's type registered";
  c.Required(j, "method", kNoMethod, [&](const nlohmann::json& m) {
    if (!m.is_string() || m.get<std::string>().empty()) c.Expect("a method name", m);
    v.method = m.get<std::string>();
  });
  std::string path, component;
  c.Required(j, "target", std::string("missing: expected ") + kRef, [&](const nlohmann::json& t) {
    // A plain string is short for {"ref": ...} with no component named.
    if (t.is_string()) {
      path = t.get<std::string>();
      return;
    }
    c.Object(t, kRef);
    c.OnlyKeys(t, {"ref", "component"});
    c.Required(t, "ref", "missing: the path of the target object",
               [&](const nlohmann::json& r) { path = c.String(r); });
    c.IfMember(t, "component", [&](const nlohmann::json& type) {
      if (!type.is_string()) c.Expect("a component type name", type);
      component = type.get<std::string>();
    });
  });
  // From here on errors are reported under "target", the part of the call they concern.
  LoadContext::Scope s(c, "target");
  if (path.empty()) c.Fail("a click call needs a target object");
  if (!component.empty() && !ComponentRegistry::Global().Find(component))
    c.Fail("unknown component type \"" + component + "\" in a reference");
  // The callback keeps plain pointers to the call and the context, so both must still be at these
  // addresses when it runs.
  PersistentCall* call = &v;
  LoadContext* ctx = &c;
  // The path is copied because the context may be somewhere else in the document when the object
  // is resolved; the callback puts it back for its messages.
  std::vector<std::string> where = c.path;
  c.ResolveObject(path, [call, ctx, where, component](SceneObject* obj) {
    if (!obj) return;
    auto saved = ctx->path;
    ctx->path = where;
    auto& reg = ComponentRegistry::Global();
    Component* found = nullptr;
    bool typeSeen = false;
    // The first component with the registered method wins. Without a component type in the content
    // any type will do; with one, other types are skipped even if they have the method.
    for (auto& comp : obj->components()) {
      Component& cref = *comp;
      if (!component.empty() && cref.typeName() != component) continue;
      typeSeen = true;
      if (reg.FindMethod(typeid(cref), call->method)) {
        found = &cref;
        break;
      }
    }
    if (!found) {
      // Two different mistakes get two messages: the object lacks the named component, or no
      // candidate has the method registered.
      if (!component.empty() && !typeSeen) ctx->Fail("object \"" + obj->path() + "\" has no " + component + " component");
      ctx->Fail("no " + (component.empty() ? std::string("component") : component) + " on \"" + obj->path() +
                "\" has a method \"" + call->method + "\" that content may call; register it in its register.cpp with "
                ".Method(\"" + call->method + "\", &Type::" + call->method + ")");
    }
    ctx->path = saved;
    call->target = found;
  });
}

OJson FieldTraits<PersistentCall>::ToJson(const PersistentCall& v, const SaveContext& c) {
  OJson o = OJson::object();
  o["target"] = c.ObjectId(v.target.get());
  o["method"] = v.method;
  return o;
}

void FieldTraits<PersistentCall>::Remap(PersistentCall& v, const CopyContext& c) {
  // A null target is left alone; a mapped object that is not a Component makes the target null.
  if (Component* t = v.target.get()) v.target = dynamic_cast<Component*>(c.Remap(t));
}

void ButtonClickedEvent::Invoke() const {
  auto calls = persistentCalls;  // a call may change the list
  for (auto& call : calls) {
    Component* target = call.target.get();
    if (!target) {
      Log::Warning("A click call to \"" + call.method + "\" has no target any more (it was destroyed)");
      // One lost target does not stop the calls after it.
      continue;
    }
    if (!ComponentRegistry::Global().CallMethod(target, call.method))
      Log::Warning("A click call to \"" + call.method + "\" found no such method on " + target->typeName());
  }
  // Calls listed in content run first, then the listeners added from code.
  Event<>::Invoke();
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData& eventData) {
  // Asked again at the click, so a button locked between press and release does nothing.
  if (eventData.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.field("onClick", onClick.persistentCalls);  // [{"target": {"ref", "component"}, "method"}]
}

// ---- Slider ----

float Slider::Clamp(float v) const {
  // Limits first, rounding second: with 0 to 10 and whole numbers, 3.6 becomes 4 and 12 becomes
  // 10.
  float c = Mathf::Clamp(v, minValue_, maxValue_);
  return wholeNumbers_ ? static_cast<float>(Mathf::RoundToInt(c)) : c;
}

void Slider::Set(float v, bool notify) {
  float nv = Clamp(v);
  // Compared after clamping, so pushing further past an end that is already reached raises no
  // event.
  if (nv == value_) return;
  value_ = nv;
  // The fill and handle are moved before listeners are told, so a listener sees them in their new
  // place.
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(nv);
}

void Slider::setMinValue(float v) {
  if (v == minValue_) return;
  // Stored before Set, which clamps the current value against the new limit and raises the event
  // if that changes it.
  minValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::setMaxValue(float v) {
  if (v == maxValue_) return;
  maxValue_ = v;
  Set(value_, true);
  // Needed although Set may have done it: with a value of 5, raising the maximum from 10 to 20
  // leaves the value alone and Set returns early, yet the handle must go from 0.5 to 0.25.
  UpdateVisuals();
}

void Slider::setWholeNumbers(bool w) {
  if (w == wholeNumbers_) return;
  wholeNumbers_ = w;
  // Switching on can round the value and raise the event, 3.6 becoming 4; switching off leaves it
  // as it is.
  Set(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // With equal limits there is no range to divide by, so the slider shows its start.
  if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
  return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::setNormalizedValue(float t) { setValue(Mathf::Lerp(minValue_, maxValue_, t)); }

void Slider::UpdateVisuals() {
  if (!gameObject()) return;
  int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    // Both anchors are read whole so that the other axis is written back unchanged.
    Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
    // The fill reaches from the starting edge to the value: at n = 0.3 it covers 0 to 0.3, or 0.7
    // to 1 when reversed.
    SetAxis(lo, axis, reverse ? 1.0f - n : 0.0f);
    SetAxis(hi, axis, reverse ? 1.0f : n);
    fill->setAnchorMin(lo);
    fill->setAnchorMax(hi);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
    // Both anchors meet at one point, so the handle moves along the track without being stretched
    // on this axis.
    SetAxis(lo, axis, reverse ? 1.0f - n : n);
    SetAxis(hi, axis, reverse ? 1.0f - n : n);
    handle->setAnchorMin(lo);
    handle->setAnchorMax(hi);
  }
}

void Slider::DragTo(const PointerEventData& eventData) {
  // The track is the handle's parent (or the fill's), else the slider itself.
  RectTransform* track = ParentRectOf(handleRect.get());
  // The parent serves as the track because the handle and the fill themselves move with the value.
  if (!track) track = ParentRectOf(fillRect.get());
  if (!track) track = GetComponent<RectTransform>();
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(track, eventData.position,
                                                                eventData.pressEventCamera, local))
    return;
  Rect r = track->rect();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  float length = horizontal ? r.width : r.height;
  if (length <= 0.0f) return;
  // Local points are measured from the pivot, so the rectangle's own edge is subtracted first. On
  // a track 200 wide with a centred pivot, local x = 50 gives (50 + 100) / 200 = 0.75, or 0.25
  // from right to left.
  float t = ((horizontal ? local.x - r.x : local.y - r.y)) / length;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.0f - t;
  // Dragging past an end of the track holds the value at that end.
  setNormalizedValue(Mathf::Clamp01(t));
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  // A press already moves the value to the pointer, before any drag.
  if (eventData.button == PointerButton::Left && isActiveAndEnabled() && IsInteractable()) DragTo(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left && isActiveAndEnabled() && IsInteractable()) DragTo(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.field("fillRect", fillRect);
  r.field("handleRect", handleRect);
  r.field("direction", direction);  // "LeftToRight" (default), "RightToLeft", "BottomToTop", "TopToBottom"
  r.field("minValue", minValue_);   // default 0
  r.field("maxValue", maxValue_);   // default 1
  r.field("wholeNumbers", wholeNumbers_);
  r.field("value", value_);         // clamped into [minValue, maxValue]
}

// Brings the value within the limits without raising onValueChanged.
void Slider::OnAttached() { value_ = Clamp(value_); }

// ---- Dropdown ----

void Dropdown::Set(int v, bool notify) {
  // With no options there is nothing to choose: the value becomes 0 with no event and no caption
  // update.
  if (options.empty()) {
    value_ = 0;
    return;
  }
  // Out of range is clamped and not refused: with three options, 7 selects index 2.
  int nv = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (nv == value_) return;
  value_ = nv;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(nv);
}

void Dropdown::ClearOptions() {
  options.clear();
  // The selection goes back to 0 without raising onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.emplace_back(t);
  // The selected index may only now have an option behind it, as after ClearOptions, so the
  // caption is filled in here.
  RefreshShownValue();
}

void Dropdown::AddOptionData(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // Null when the index has no option; the caption is then blank and its image switched off.
  const OptionData* shown =
      value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value_)] : nullptr;
  if (Text* t = captionText.get()) t->setText(shown ? shown->text : "");
  if (Image* i = captionImage.get()) {
    i->sprite = shown ? shown->image : nullptr;
    i->setEnabled(i->sprite.get() != nullptr);
  }
}

void Dropdown::Show() {
  // An empty list is never opened, so the item code below can count on at least one option.
  if (isExpanded() || !isActiveAndEnabled() || !IsInteractable() || options.empty()) return;
  Canvas* canvas = GetComponentInParent<Canvas>();
  RectTransform* own = GetComponent<RectTransform>();
  if (!canvas || !own) {
    Log::Warning("Dropdown \"" + gameObject()->path() + "\" is not in a canvas and cannot open its list");
    return;
  }
  Canvas* root = canvas->rootCanvas();
  Transform* top = root->transform();
  int layer = gameObject()->layer();
  // The click handlers hold a Ref because the list lives under the root canvas and can outlast the
  // dropdown.
  Ref<Dropdown> self(this);

  // A clear cover over the whole canvas: a click anywhere off the list closes it.
  SceneObject* blocker = CreateObject("Blocker", top);
  // The cover must come before the list among the canvas's children: later siblings are drawn on
  // top and hit first, and the other way round it would take the clicks meant for the items.
  blocker->setLayer(layer);
  MakeRect(blocker, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Invisible but needed, since Raycast finds only graphics.
  blocker->AddComponent<Image>()->color = Color::clear();
  blocker->AddComponent<Button>()->onClick.Add([self] {
    if (self) self->Hide();
  });

  // The list opens below the dropdown, or above it when there is no room below.
  std::array<Vector3, 4> corners;
  own->GetWorldCorners(corners);
  // World corners are pixels while anchored positions are canvas units, hence the division below.
  float s = root->scaleFactor();
  Rect r = own->rect();
  float itemHeight = r.height;
  float listHeight = itemHeight * static_cast<float>(options.size());
  Vector2 bottomLeft(corners[0].x / s, corners[0].y / s), topLeft(corners[1].x / s, corners[1].y / s);
  // Five options of height 40 need 200 units; with the dropdown's lower edge at 150 the list would
  // end at -50, so it opens upwards.
  bool below = bottomLeft.y - listHeight >= 0.0f;
  SceneObject* list = CreateObject("Dropdown List", top);
  list->setLayer(layer);
  // Anchored to the canvas's lower left corner. The list's top left corner meets the dropdown's
  // bottom left when opening down, and its bottom left meets the dropdown's top left when opening
  // up.
  MakeRect(list, {0, 0}, {0, 0}, below ? Vector2(0, 1) : Vector2(0, 0), below ? bottomLeft : topLeft,
           {r.width, listHeight});
  list->AddComponent<Image>();
  int fontSize = captionText ? captionText->fontSize : 14;
  for (size_t i = 0; i < options.size(); ++i) {
    int index = static_cast<int>(i);
    SceneObject* item = CreateObject("Item " + std::to_string(i) + ": " + options[i].text, list->transform());
    item->setLayer(layer);
    // Items hang from the list's top edge at full width, each one item height lower: item 2 at
    // height 40 sits at y = -80.
    MakeRect(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, -itemHeight * static_cast<float>(i)}, {0, itemHeight});
    // The current choice is shown slightly darker than the rest.
    item->AddComponent<Image>()->color = index == value_ ? Color(0.85f, 0.85f, 0.85f) : Color::white();
    item->AddComponent<Button>()->onClick.Add([self, index] {
      if (!self) return;
      self->setValue(index);
      self->Hide();
    });
    SceneObject* label = CreateObject("Item Label", item->transform());
    label->setLayer(layer);
    // Stretched over the item but 20 units narrower, which leaves 10 on each side.
    MakeRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, 0});
    auto* text = label->AddComponent<Text>();
    text->setText(options[i].text);
    text->fontSize = fontSize;
    text->color = Color::black();
    text->alignment = TextAnchor::MiddleLeft;
    // The label covers its item and would otherwise be the topmost hit in place of the item's own
    // image.
    text->raycastTarget = false;
  }
  list_ = list;
  blocker_ = blocker;
}

void Dropdown::Hide() {
  for (Ref<SceneObject>* part : {&list_, &blocker_}) {
    if (SceneObject* o = part->get()) {
      // Switched off before it is destroyed, so it drops out of drawing and raycasts at once.
      o->SetActive(false);
      Destroy(o);
    }
    // Cleared references make a second Hide harmless, such as the one from OnDisable after a
    // choice was made.
    part->reset();
  }
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  if (isExpanded()) Hide();
  else Show();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The list is a child of the root canvas and not of the dropdown, so it would stay open if it
  // were not closed here.
  Hide();
}

void Dropdown::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.field("options", options);  // [{"text": "Mobile", "image": "sprites/..."}]
  r.field("value", value_);     // index, clamped to the options
  r.field("captionText", captionText);
  r.field("captionImage", captionImage);
}

void Dropdown::OnAttached() {
  // Clamps quietly, with neither event nor caption; Awake shows the result.
  value_ = options.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::Awake() { RefreshShownValue(); }

}  // namespace engine
