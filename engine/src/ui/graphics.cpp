// What a canvas draws: images, texts, outlines, and the groups that fade or lock a branch.
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/trace.h"
#include "ui/ui_system.h"

namespace engine {

float Graphic::inheritedAlpha() const {
  float a = 1.0f;
  for (const Transform* t = transform(); t; t = t->parent()) {
    for (auto& c : t->gameObject()->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->enabled() || !c->alive()) continue;
      a *= g->alpha;
      if (g->ignoreParentGroups) return a;
    }
  }
  return a;
}

void Graphic::Reflect(Reflector& r) {
  r.field("color", color);                  // [r, g, b, a] or "#RRGGBBAA", default white
  r.field("raycastTarget", raycastTarget);  // takes pointers, default true
}

void Image::setFillAmount(float f) { fillAmount_ = Mathf::Clamp01(f); }

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!sprite || !rt) return;
  rt->setAnchorMax(rt->anchorMin());
  rt->setSizeDelta(sprite->size);
}

void Image::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.field("sprite", sprite);                // "sprites/<name>" or null
  r.field("imageType", type);               // "Simple" (default), "Sliced", "Tiled", "Filled"
  r.field("fillMethod", fillMethod);        // "Horizontal", "Vertical", "Radial90/180/360" (default)
  r.field("fillAmount", fillAmount_);       // 0..1, default 1
  r.field("fillOrigin", fillOrigin);        // default 0
  r.field("fillClockwise", fillClockwise);  // default true
  r.field("preserveAspect", preserveAspect);
}

void Image::OnAttached() { fillAmount_ = Mathf::Clamp01(fillAmount_); }

void Text::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  if (traced && Trace::enabled() && gameObject())
    Trace::Emit("text", {{"object", gameObject()->path()}, {"text", text_}});
}

void Text::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.field("text", text_);
  r.field("fontSize", fontSize);    // canvas units, default 14
  r.field("alignment", alignment);  // "UpperLeft" (default) ... "MiddleCenter" ... "LowerRight"
  r.field("traced", traced);        // trace every change of the text, default false
}

void Outline::Reflect(Reflector& r) {
  r.field("effectColor", effectColor);        // default [0, 0, 0, 0.5]
  r.field("effectDistance", effectDistance);  // canvas units, default [1, -1]
  r.field("useGraphicAlpha", useGraphicAlpha);
}

void CanvasGroup::Reflect(Reflector& r) {
  r.field("alpha", alpha);                      // 0..1, default 1
  r.field("interactable", interactable);        // default true
  r.field("blocksRaycasts", blocksRaycasts);    // default true
  r.field("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace engine

namespace engine {
namespace {

// The object ShowUi is switching: it traces it itself, once.
const SceneObject* g_tracedByShowUi = nullptr;

// A UI object switched on or off: what the player sees appear or go, with its words.
void TraceSwitched(SceneObject* obj) {
  // Set up while its scene wakes: not yet anything the player saw change.
  if (!Trace::enabled() || !obj || obj == g_tracedByShowUi || SceneManager::IsWaking()) return;
  TraceUi(*obj, obj->activeInHierarchy());
}

}  // namespace

void TraceUi(SceneObject& obj, bool shown, const nlohmann::json& more) {
  if (!Trace::enabled()) return;
  nlohmann::json fields{{"object", obj.path()}, {"shown", shown}};
  if (shown) {
    nlohmann::json texts = nlohmann::json::array();
    for (Text* t : obj.GetComponentsInChildren<Text>())
      if (t->enabled() && !t->text().empty()) texts.push_back(t->text());
    if (!texts.empty()) fields["texts"] = std::move(texts);
  }
  for (const auto& [key, value] : more.items()) fields[key] = value;
  Trace::Emit("ui", std::move(fields));
}

void ShowUi(SceneObject* obj, bool shown, const nlohmann::json& more) {
  if (!obj) return;
  const SceneObject* outer = g_tracedByShowUi;
  g_tracedByShowUi = obj;
  obj->SetActive(shown);
  g_tracedByShowUi = outer;
  TraceUi(*obj, shown, more);
}

void RectTransform::OnSwitched() { TraceSwitched(gameObject()); }

void Canvas::OnSwitched() {
  // A canvas on a rectangle is traced once, by the rectangle.
  if (!GetComponent<RectTransform>()) TraceSwitched(gameObject());
}

}  // namespace engine
