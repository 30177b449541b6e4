// Canvases, rectangles and the layout pass that places them on the screen.
#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/log.h"
#include "ui/ui_system.h"

namespace engine {

namespace {
// Exact comparison, with z left out: the layout places x and y only, so a depth set by other code
// is kept.
bool SameXY(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y; }

// The screen point in the rectangle's own space, with the layout already current.
bool LocalPoint(const RectTransform* rt, Vector2 screen, Vector2& local) {
  const Transform* t = rt->transform();
  Vector3 s = t->lossyScale();
  // A scale of zero on either axis cannot be inverted, so the point counts as a miss and local is
  // left unwritten.
  if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
  Vector3 p = t->InverseTransformPoint(Vector3(screen.x, screen.y, t->position().z));
  local = {p.x, p.y};
  return true;
}

// Puts the origin at the pivot: a 200 x 100 size with pivot (0.5, 0) gives x = -100, y = 0.
// LocalPoint returns points in this same space, so the two can be compared directly.
Rect RectOfSize(Vector2 size, Vector2 pivot) {
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}
}  // namespace

UiSystem* FindUi() { return Runtime::Get().FindSystem<UiSystem>(); }
UiSystem& Ui() { return Runtime::Get().GetSystem<UiSystem>(); }

// ---- Canvas ----

Vector2 Canvas::screenSize() {
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

bool Canvas::isRootCanvas() const {
  // The walk starts at the parent, so a canvas never counts itself. Whether an ancestor canvas is
  // enabled makes no difference here.
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

// Walks to the very top instead of stopping at the first hit, so the outermost canvas wins; with
// no canvas above, the result is this one.
Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  // Nested canvases take the root's scale, and their own scale settings are not read.
  if (root != this) return root->scaleFactor();
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize)
    return constantScaleFactor > 0.0f ? constantScaleFactor : 1.0f;
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  // Blend in log space so that halving one side and doubling the other cancels out.
  Vector2 screen = screenSize();
  // A 3840 x 1080 screen against 1920 x 1080 gives logW = 1 and logH = 0; with m = 0.5 the factor
  // is 2^0.5, about 1.41. m = 0 follows the width alone and m = 1 the height alone.
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(logW + (logH - logW) * m);
}

// The screen measured in canvas units: 3840 x 2160 pixels at a factor of 2 is 1920 x 1080.
Vector2 Canvas::size() const { return screenSize() / scaleFactor(); }

void Canvas::ForceUpdateCanvases() {
  if (UiSystem* ui = FindUi()) ui->Layout();
}

std::vector<Canvas*> Canvas::RootCanvases() {
  UiSystem* ui = FindUi();
  return ui ? ui->SortedRootCanvases() : std::vector<Canvas*>{};
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
  std::vector<Graphic*> out;
  if (UiSystem* ui = FindUi())
    for (auto& e : ui->DrawList()) out.push_back(e.graphic);
  return out;
}

void Canvas::Reflect(Reflector& r) {
  r.field("sortingOrder", sortingOrder);
  r.field("uiScaleMode", uiScaleMode);  // "ConstantPixelSize" or "ScaleWithScreenSize" (default)
  r.field("referenceResolution", referenceResolution);  // [w, h] pixels, default [1920, 1080]
  r.field("matchWidthOrHeight", matchWidthOrHeight);    // 0..1, default 0.5
  r.field("constantScaleFactor", constantScaleFactor);  // default 1
}

void Canvas::OnAttached() {
  UiSystem& ui = Ui();
  // The number breaks ties between canvases of equal sortingOrder, so the one attached later is
  // drawn later, on top.
  order_ = ui.nextCanvasOrder++;
  ui.canvases.push_back(this);
  ui.MarkDirty();
}

void Canvas::OnRemoved() {
  if (UiSystem* ui = FindUi()) {
    // The list holds plain pointers, so a canvas has to leave it before it is freed.
    EraseFrom(ui->canvases, this);
    ui->MarkDirty();
  }
}

// ---- RectTransform ----

void RectTransform::EnsureLayout() const {
  // Without an object there is no Transform to place, and the getters return the stored fields as
  // they are.
  if (!gameObject()) return;
  if (UiSystem* ui = FindUi()) ui->Layout();
}

// Setting a field does not bump the Transform's version, so the layout has to be marked dirty by
// hand. It then runs at once, which means OnRectTransformDimensionsChange handlers can run before
// the setter returns.
void RectTransform::Changed() {
  if (!gameObject()) return;
  if (UiSystem* ui = FindUi()) {
    ui->MarkDirty();
    ui->Layout();
  }
}

// Even plain reads lay out first: if game code moved the Transform directly, it is the pass that
// folds the move into anchoredPosition_.
Vector2 RectTransform::anchorMin() const { EnsureLayout(); return anchorMin_; }
Vector2 RectTransform::anchorMax() const { EnsureLayout(); return anchorMax_; }
Vector2 RectTransform::pivot() const { EnsureLayout(); return pivot_; }
Vector2 RectTransform::anchoredPosition() const { EnsureLayout(); return anchoredPosition_; }
Vector2 RectTransform::sizeDelta() const { EnsureLayout(); return sizeDelta_; }

// Every setter first takes in a Transform moved since the last layout, then changes the value.
void RectTransform::setAnchorMin(Vector2 v) { EnsureLayout(); anchorMin_ = v; Changed(); }
void RectTransform::setAnchorMax(Vector2 v) { EnsureLayout(); anchorMax_ = v; Changed(); }
void RectTransform::setPivot(Vector2 v) { EnsureLayout(); pivot_ = v; Changed(); }
void RectTransform::setAnchoredPosition(Vector2 v) { EnsureLayout(); anchoredPosition_ = v; Changed(); }
void RectTransform::setSizeDelta(Vector2 v) { EnsureLayout(); sizeDelta_ = v; Changed(); }

// The lower left corner measured from the anchorMin point. With anchoredPosition (10, 0),
// sizeDelta (100, 40) and a centred pivot it is (-40, -20).
Vector2 RectTransform::offsetMin() const {
  EnsureLayout();
  return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

// The upper right corner measured from the anchorMax point; the same numbers give (60, 20).
Vector2 RectTransform::offsetMax() const {
  EnsureLayout();
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// Moves the lower left corner and holds the upper right one. Taking offsetMin.x from -40 to -60
// makes offset -20, so sizeDelta.x grows from 100 to 120 and anchoredPosition.x drops from 10 to
// 0; offsetMax.x stays 60.
void RectTransform::setOffsetMin(Vector2 v) {
  Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
  Changed();
}

void RectTransform::setOffsetMax(Vector2 v) {
  Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  // Shifting by the pivot's share of the growth keeps offsetMin where it was.
  anchoredPosition_ += Vector2::Scale(offset, pivot_);
  Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  EnsureLayout();
  // The parent's size follows from our own: size = span × parent + sizeDelta.
  Vector2 span = anchorMax_ - anchorMin_;
  Vector2 parentSize;
  if (const Transform* p = transform()->parent()) {
    // The parent's rect_ can be read directly because EnsureLayout has just run. As in ParentRect,
    // a RectTransform goes before a root canvas on the same object.
    if (auto* prt = p->gameObject()->GetComponent<RectTransform>()) parentSize = prt->rect_.size();
    else if (auto* c = p->gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) parentSize = c->size();
  }
  // With anchors 0 and 1 in a parent 800 wide, a wanted width of 300 stores a sizeDelta.x of -500.
  // With equal anchors the span is 0 and sizeDelta is the size itself.
  if (axis == Axis::Horizontal) sizeDelta_.x = size - parentSize.x * span.x;
  else sizeDelta_.y = size - parentSize.y * span.y;
  Changed();
}

Rect RectTransform::rect() const {
  // A rectangle on no object has no parent to stretch with, so its size is sizeDelta alone.
  if (!gameObject()) return RectOfSize(sizeDelta_, pivot_);
  EnsureLayout();
  return rect_;
}

// The order is fixed: bottom left, top left, top right, bottom right. Dropdown::Show relies on
// entries 0 and 1 being the left side.
void RectTransform::GetLocalCorners(std::array<Vector3, 4>& corners) const {
  Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0};
  corners[1] = {r.xMin(), r.yMax(), 0};
  corners[2] = {r.xMax(), r.yMax(), 0};
  corners[3] = {r.xMax(), r.yMin(), 0};
}

// Under a root canvas the results are screen pixels, not canvas units; divide by the scale factor
// before using them as anchored positions.
void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
  GetLocalCorners(corners);
  for (auto& c : corners) c = transform()->TransformPoint(c);
}

Vector3 RectTransform::position() const {
  EnsureLayout();
  return transform()->position();
}

// The anchored position is not computed here. The Transform is moved, and the layout in Changed
// sees that it left writtenLocal_ and adds the difference. The first layout is needed so that
// writtenLocal_ is current; a rectangle not yet placed would otherwise have the move overwritten.
void RectTransform::setPosition(Vector3 screen) {
  EnsureLayout();
  transform()->setPosition(screen);
  Changed();
}

Vector3 RectTransform::localPosition() const {
  EnsureLayout();
  return transform()->localPosition();
}

// Takes the same route as setPosition; z passes through untouched, since the pass copies it from
// the Transform.
void RectTransform::setLocalPosition(Vector3 local) {
  EnsureLayout();
  transform()->setLocalPosition(local);
  Changed();
}

// The reflector is given the fields themselves and not the setters, so binding them starts no
// layout.
void RectTransform::Reflect(Reflector& r) {
  r.field("anchorMin", anchorMin_);                // [x, y] fractions of the parent, default [0.5, 0.5]
  r.field("anchorMax", anchorMax_);                // default [0.5, 0.5]
  r.field("pivot", pivot_);                        // fractions of the own size, default [0.5, 0.5]
  r.field("anchoredPosition", anchoredPosition_);  // canvas units, default [0, 0]
  r.field("sizeDelta", sizeDelta_);                // canvas units, default [100, 100]
}

void RectTransform::OnAttached() {
  for (auto& c : gameObject()->components())
    if (c.get() != this && dynamic_cast<RectTransform*>(c.get()))
      Log::Error("\"" + gameObject()->path() + "\" has two RectTransforms; the layout uses the first");
  UiSystem& ui = Ui();
  ui.rects.push_back(this);
  ui.MarkDirty();
}

void RectTransform::OnRemoved() {
  if (UiSystem* ui = FindUi()) {
    EraseFrom(ui->rects, this);
    ui->MarkDirty();
  }
}

// ---- RectTransformUtility ----

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera*, Vector2& localPoint) {
  // The camera is ignored: the screen point is used as a world position, which fits because world
  // units under a root canvas are pixels.
  if (!rect || !rect->gameObject()) return false;
  rect->EnsureLayout();
  return LocalPoint(rect, screenPoint, localPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera*) {
  if (!rect || !rect->gameObject()) return false;
  rect->EnsureLayout();
  Vector2 local;
  return LocalPoint(rect, screenPoint, local) && rect->rect_.Contains(local);
}

// ---- the layout pass ----

void UiSystem::DriveCanvas(Canvas* c) {
  // A root canvas sits at the screen's centre with one canvas unit = scaleFactor pixels, so
  // Transform positions below it come out in screen pixels.
  Vector2 screen = Canvas::screenSize();
  float s = c->scaleFactor();
  Transform* t = c->transform();
  Vector3 centre(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
  // Each write is skipped when the value already holds, since a write bumps the versions of
  // everything below and would make the next read lay out again.
  if (!(t->position() == centre)) t->setPosition(centre);
  if (t->rotation() != Quaternion::identity()) t->setRotation(Quaternion::identity());
  Vector3 ps = t->parent() ? t->parent()->lossyScale() : Vector3::one();
  auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
  // The local scale is the wanted world scale divided by the parent's: a factor of 2 under a
  // parent scaled by 4 needs 0.5. Depth keeps a world scale of 1, and a parent scale near zero is
  // not divided by.
  Vector3 local(div(s, ps.x), div(s, ps.y), div(1.0f, ps.z));
  if (!(t->localScale() == local)) t->setLocalScale(local);
}

Rect UiSystem::ParentRect(RectTransform* rt, std::vector<RectTransform*>& changed) {
  const Transform* p = rt->transform()->parent();
  if (!p) return {};
  SceneObject* po = p->gameObject();
  // Resolving the parent on demand is what lets the rects list be in any order.
  if (auto* prt = po->GetComponent<RectTransform>()) return Resolve(prt, changed);
  // A root canvas without a RectTransform still offers its children the whole screen, centred on
  // its origin.
  if (auto* c = po->GetComponent<Canvas>(); c && c->isRootCanvas()) return RectOfSize(c->size(), {0.5f, 0.5f});
  return {};
}

Rect UiSystem::Resolve(RectTransform* rt, std::vector<RectTransform*>& changed) {
  // The pass number marks finished work: a parent reached first through a child is not computed
  // again, or reported again, when the list gets to it.
  if (rt->pass_ == pass_) return rt->rect_;
  rt->pass_ = pass_;
  Transform* t = rt->transform();
  Canvas* own = rt->gameObject()->GetComponent<Canvas>();
  if (own && own->isRootCanvas()) {
    // The canvas drives its own rectangle: the whole screen.
    Vector2 s = own->size();
    rt->anchorMin_ = rt->anchorMax_ = Vector2::zero();
    rt->pivot_ = {0.5f, 0.5f};
    rt->sizeDelta_ = s;
    rt->anchoredPosition_ = s * 0.5f;
    rt->rect_ = RectOfSize(s, rt->pivot_);
    // DriveCanvas moves this Transform, so there is no placement of ours to compare with. Should
    // the canvas later stop being a root, its old position is then not mistaken for a move by game
    // code.
    rt->written_ = false;
  } else {
    Rect pr = ParentRect(rt, changed);
    Vector2 pmin{pr.x, pr.y}, psize{pr.width, pr.height};
    // In a parent spanning -400 to 400, anchors 0.25 and 0.75 land at -200 and 200. A sizeDelta of
    // 20 makes the width 420, and with a centred pivot and an anchoredPosition of 10 the pivot
    // goes to x = 10.
    Vector2 aMin = pmin + Vector2::Scale(rt->anchorMin_, psize);
    Vector2 aMax = pmin + Vector2::Scale(rt->anchorMax_, psize);
    Vector2 size = aMax - aMin + rt->sizeDelta_;
    Vector3 cur = t->localPosition();
    // Someone moved the Transform since we placed it: the rectangle goes with it.
    if (rt->written_ && !SameXY(cur, rt->writtenLocal_))
      rt->anchoredPosition_ += Vector2(cur.x - rt->writtenLocal_.x, cur.y - rt->writtenLocal_.y);
    Vector2 p = aMin + Vector2::Scale(aMax - aMin, rt->pivot_) + rt->anchoredPosition_;
    Vector3 want(p.x, p.y, cur.z);
    if (!SameXY(cur, want)) t->setLocalPosition(want);
    // This is the baseline for the next pass: a Transform found anywhere else has been moved from
    // outside.
    rt->writtenLocal_ = t->localPosition();
    rt->written_ = true;
    rt->rect_ = RectOfSize(size, rt->pivot_);
  }
  Vector2 size = rt->rect_.size();
  Vector3 ls = t->lossyScale();
  Vector2 world{size.x * ls.x, size.y * ls.y};
  // The world size is compared too, so a pure change of scale is reported even when the size in
  // canvas units stays the same. The first measurement has nothing to compare with and is not
  // reported.
  if (rt->hasSize_ && (size != rt->lastSize_ || world != rt->lastWorldSize_)) changed.push_back(rt);
  rt->hasSize_ = true;
  rt->lastSize_ = size;
  rt->lastWorldSize_ = world;
  return rt->rect_;
}

bool UiSystem::NeedsLayout() const {
  // Any move of a Transform bumps its version and its children's, so unchanged versions, screen
  // and scales mean the last layout still holds.
  if (dirty_ || Canvas::screenSize() != lastScreen_) return true;
  // Catches scale settings that were assigned straight to the canvas's fields without marking
  // anything dirty.
  for (const Canvas* c : canvases)
    if (c->scaleFactor() != c->lastScale_) return true;
  for (const RectTransform* rt : rects)
    if (rt->transform()->version() != rt->version_) return true;
  return false;
}

void UiSystem::Layout() {
  // The inPass_ test stops recursion: a layout asked for while one is running returns at once.
  if (inPass_ || !NeedsLayout()) return;
  inPass_ = true;
  ++pass_;
  std::vector<RectTransform*> changed;
  // Root canvases go first, because the world sizes measured in Resolve depend on their scale.
  for (size_t i = 0; i < canvases.size(); ++i)
    if (canvases[i]->isRootCanvas()) DriveCanvas(canvases[i]);
  for (size_t i = 0; i < rects.size(); ++i) Resolve(rects[i], changed);
  // Versions are noted only after everything is placed. Moving a parent bumps its children, so a
  // number noted earlier could be out of date and start a needless pass.
  for (RectTransform* rt : rects) rt->version_ = rt->transform()->version();
  for (Canvas* c : canvases) c->lastScale_ = c->scaleFactor();
  lastScreen_ = Canvas::screenSize();
  dirty_ = false;
  inPass_ = false;
  if (changed.empty()) return;
  // Told after the pass, so a handler that reads or changes the layout sees a finished one.
  std::vector<Ref<RectTransform>> told(changed.begin(), changed.end());
  for (auto& r : told) {
    RectTransform* rt = r.get();
    // An earlier handler may have destroyed or switched off this object, which is why the list
    // holds Refs and is tested again here.
    if (!rt || !rt->gameObject()->activeInHierarchy()) continue;
    // Copied before calling, since a handler may add or remove components on the object being
    // walked.
    std::vector<Ref<Behaviour>> behaviours;
    for (auto& c : rt->gameObject()->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
    for (auto& b : behaviours)
      if (b && b->isActiveAndEnabled()) b->OnRectTransformDimensionsChange();
  }
}

// ---- draw order and raycasts ----

std::vector<Canvas*> UiSystem::SortedRootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->order_ < b->order_;
  });
  return out;
}

namespace {
void CollectDraws(SceneObject* obj, bool blocks, int sortingOrder, int& depth,
                  std::vector<UiSystem::DrawEntry>& out) {
  // Checking the object's own flag is enough: the root canvas is active in full, and the walk
  // never goes below an inactive object.
  if (!obj->activeSelf() || obj->destroyRequested()) return;
  auto* nested = obj->GetComponent<Canvas>();
  // A disabled nested canvas hides its whole branch, not just the graphics beside it.
  if (nested && !nested->enabled()) return;
  // Groups are read in a loop of their own, so they count for graphics on the same object whatever
  // the component order. A group that ignores its parents replaces the inherited value: blocked
  // above and allowed here means allowed.
  for (auto& c : obj->components())
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && c->alive())
      blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
  for (auto& c : obj->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && c->alive())
      out.push_back({g, blocks, depth++, sortingOrder});
  // Parents come before children and earlier siblings before later ones, so later entries lie on
  // top. Nested canvases keep the root's sortingOrder.
  for (Transform* child : obj->transform()->children())
    CollectDraws(child->gameObject(), blocks, sortingOrder, depth, out);
}
}  // namespace

std::vector<UiSystem::DrawEntry> UiSystem::DrawList() {
  Layout();
  std::vector<DrawEntry> out;
  for (Canvas* c : SortedRootCanvases()) {
    // Depth restarts for each root canvas, so it compares graphics within one canvas only.
    int depth = 0;
    CollectDraws(c->gameObject(), true, c->sortingOrder, depth, out);
  }
  return out;
}

void UiSystem::Raycast(Vector2 screen, std::vector<RaycastResult>& out) {
  out.clear();
  auto list = DrawList();
  // Walking the draw order backwards puts the topmost hit at index 0. DrawList has just laid
  // everything out, so rect_ can be used as it is.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (!it->blocksRaycasts || !it->graphic->raycastTarget) continue;
    RectTransform* rt = it->graphic->rectTransform();
    Vector2 local;
    if (!rt || !LocalPoint(rt, screen, local) || !rt->rect_.Contains(local)) continue;
    RaycastResult r;
    r.gameObject = it->graphic->gameObject();
    r.graphic = it->graphic;
    r.index = static_cast<int>(out.size());
    r.depth = it->depth;
    r.sortingOrder = it->sortingOrder;
    r.screenPosition = screen;
    out.push_back(r);
  }
}

void UiSystem::AfterInput() {
  Layout();
  EventSystem* es = EventSystem::current();
  if (!es) {
    bool pressed = Input::GetMouseButtonDown(0);
    for (const Touch& t : Input::touches()) pressed = pressed || t.phase == TouchPhase::Began;
    // The warning is given once, and only if there is an active canvas that could have used the
    // press.
    if (pressed && !warnedNoEventSystem_ && !SortedRootCanvases().empty()) {
      warnedNoEventSystem_ = true;
      Log::Warning("UI: a pointer was pressed but the scene has no active EventSystem, so no widget gets "
                   "pointer events; add an object with an EventSystem component");
    }
    return;
  }
  if (!warnedTwoEventSystems_) {
    int n = 0;
    for (EventSystem* e : eventSystems) n += e->isActiveAndEnabled();
    if (n > 1) {
      warnedTwoEventSystems_ = true;
      Log::Warning("UI: " + std::to_string(n) + " active EventSystems; only \"" + es->gameObject()->path() +
                   "\" sends pointer events. Keep one per scene");
    }
  }
  // Pointer events go out last, after the layout at the top has brought the rectangles up to date.
  es->Process();
}

}  // namespace engine
