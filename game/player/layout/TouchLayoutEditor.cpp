/*
 * Lets the player drag and resize the live touch controls. Opening takes a snapshot of the layout,
 * reveals hidden controls, lays a frame over each control and fades out the settings panel. The
 * frames pass presses and drags to BeginDrag and DragTo, which change the TouchLayout at once, and
 * PlaceFrames then fits the frames to the controls again. Save writes the layout and Cancel
 * restores the snapshot; both end in Close, which undoes the rest of the opening.
 */
#include "player/layout/TouchLayoutEditor.h"

#include <array>

#include "engine/reflect.h"
#include "player/control/Joystick.h"

namespace Tovik {

using engine::Vector2;
using engine::Vector3;

namespace {

engine::RectTransform* AddRect(engine::SceneObject* o) {
  o->setLayer(engine::LayerMask::UI);
  return o->AddComponent<engine::RectTransform>();
}

// A stick that hides until pressed must show while it is placed.
Joystick* FadingStick(engine::RectTransform* rt) {
  // Null for an empty rectangle, for a control without a Joystick and for a stick that doesn't
  // fade, so callers can pass any control unchecked.
  Joystick* stick = rt ? rt->GetComponent<Joystick>() : nullptr;
  return stick && stick->fadingJoystick ? stick : nullptr;
}

}  // namespace

void TouchLayoutEditor::Reflect(engine::Reflector& r) {
  r.field("layout", layout);                // the touch layout it edits; default: the scene's
  r.field("settingsPanel", settingsPanel);  // the settings panel, which steps aside meanwhile
  r.field("editorPanel", editorPanel);      // the editor's own panel, shown while editing
  r.field("frames", frames);                // full-screen rectangle that holds the frames
  r.field("openButton", openButton);        // on the settings panel
  r.field("saveButton", saveButton);
  r.field("resetButton", resetButton);
  r.field("cancelButton", cancelButton);
}

void TouchLayoutEditor::Start() {
  if (!layout.get()) layout = engine::FindObjectOfType<TouchLayout>(true);
}

void TouchLayoutEditor::OnEnable() {
  // Each enable adds the handlers and each disable removes them; without that pairing a click
  // would run its handler twice after the object was switched off and on.
  if (auto* b = openButton.get()) b->onClick.Add(this, &TouchLayoutEditor::Open);
  if (auto* b = saveButton.get()) b->onClick.Add(this, &TouchLayoutEditor::Save);
  if (auto* b = resetButton.get()) b->onClick.Add(this, &TouchLayoutEditor::Reset);
  if (auto* b = cancelButton.get()) b->onClick.Add(this, &TouchLayoutEditor::Cancel);
}

void TouchLayoutEditor::OnDisable() {
  if (auto* b = openButton.get()) b->onClick.Remove(this, &TouchLayoutEditor::Open);
  if (auto* b = saveButton.get()) b->onClick.Remove(this, &TouchLayoutEditor::Save);
  if (auto* b = resetButton.get()) b->onClick.Remove(this, &TouchLayoutEditor::Reset);
  if (auto* b = cancelButton.get()) b->onClick.Remove(this, &TouchLayoutEditor::Cancel);
  // Update stops with the component, so an edit left open here would keep its unsaved layout and a
  // transparent settings panel.
  if (editing_) Cancel();
}

void TouchLayoutEditor::Update() {
  if (!editing_) return;
  // The settings were closed meanwhile (Tab): nothing was saved.
  if (engine::SceneObject* panel = settingsPanel.get(); panel && !panel->activeInHierarchy()) {
    // The editor itself never deactivates the panel, it only fades it, so an inactive panel means
    // that something else closed it.
    Cancel();
    return;
  }
  // A stick first switched on for the editor hides itself as it starts: show it again.
  if (TouchLayout* l = layout.get())
    for (int i = 0; i < l->count(); ++i)
      if (Joystick* stick = FadingStick(l->Rect(i))) stick->ChangeJoystickAlpha(1.0f);
  PlaceFrames();
}

void TouchLayoutEditor::Open() {
  TouchLayout* l = layout.get();
  if (editing_ || !l || !editorPanel) return;
  // Taken before any drag, so Cancel returns to the layout at opening, which may differ from the
  // scene's default.
  before_ = l->Snapshot();
  ShowControls(true);
  BuildFrames();
  ShowSettingsPanel(false);
  editorPanel->SetActive(true);
  editing_ = true;
  // Comes after the controls are shown and the frames built, since it copies the corners of the
  // first to the second.
  PlaceFrames();
}

void TouchLayoutEditor::Save() {
  if (!editing_) return;
  if (TouchLayout* l = layout.get()) l->Save();
  Close();
}

void TouchLayoutEditor::Reset() {
  if (!editing_) return;
  // Only the live layout changes: before_ stays as it was, so Cancel after a reset still brings
  // back the layout from opening.
  if (TouchLayout* l = layout.get()) l->ResetToDefault();
  PlaceFrames();
}

void TouchLayoutEditor::Cancel() {
  if (!editing_) return;
  if (TouchLayout* l = layout.get()) l->Restore(before_);
  Close();
}

void TouchLayoutEditor::Close() {
  editing_ = false;
  // Drops a drag whose finger is still down, so that it can't carry over into the next opening.
  dragging_ = -1;
  if (editorPanel) editorPanel->SetActive(false);
  ShowControls(false);
  ShowSettingsPanel(true);
}

void TouchLayoutEditor::ShowSettingsPanel(bool shown) {
  engine::SceneObject* panel = settingsPanel.get();
  if (!panel) return;
  auto* group = panel->GetComponent<engine::CanvasGroup>();
  if (!group) group = panel->AddComponent<engine::CanvasGroup>();
  group->alpha = shown ? 1.0f : 0.0f;
  // Alpha 0 alone would leave an unseen panel catching the presses meant for the frames.
  // Deactivating it instead would make Update take the settings for closed and cancel the edit.
  group->blocksRaycasts = shown;
  // It stays open (the game paused) behind the editor, but the player no longer sees it.
  if (panel->activeInHierarchy()) engine::TraceUi(*panel, shown);
}

void TouchLayoutEditor::ShowControls(bool shown) {
  TouchLayout* l = layout.get();
  if (!l) return;
  if (shown) {
    for (int i = 0; i < l->count(); ++i) {
      engine::RectTransform* rt = l->Rect(i);
      if (!rt) continue;
      // The control and whatever hides it, up to its canvas.
      for (engine::Transform* t = rt->transform(); t && !t->gameObject()->GetComponent<engine::Canvas>(); t = t->parent())
        if (!t->gameObject()->activeSelf()) {
          t->gameObject()->SetActive(true);
          // Only objects that were off are noted, so those already on stay on afterwards. A hidden
          // parent shared by two controls is noted once: the second walk finds it active.
          shownForEditing_.push_back(t->gameObject());
        }
      if (Joystick* stick = FadingStick(rt)) stick->ChangeJoystickAlpha(1.0f);
    }
    return;
  }
  for (int i = 0; i < l->count(); ++i)
    if (Joystick* stick = FadingStick(l->Rect(i))) stick->ChangeJoystickAlpha(0.0f);
  // Undone in reverse, so a parent goes off before the child that was switched on ahead of it.
  for (auto it = shownForEditing_.rbegin(); it != shownForEditing_.rend(); ++it)
    if (engine::SceneObject* o = it->get()) o->SetActive(false);
  shownForEditing_.clear();
}

void TouchLayoutEditor::BuildFrames() {
  TouchLayout* l = layout.get();
  engine::RectTransform* holder = frames.get();
  // The frames are built at the first opening and reused by later ones. Entry i of frames_ belongs
  // to control i, which is why a missing control still gets a frame, kept hidden.
  if (!l || !holder || !frames_.empty()) return;
  for (int i = 0; i < l->count(); ++i) {
    engine::RectTransform* control = l->Rect(i);
    engine::SceneObject* frame = engine::CreateObject(control ? control->gameObject()->name() : "Frame", holder->transform());
    engine::RectTransform* rt = AddRect(frame);
    // With anchors and pivot at the lower left, the anchored position is the offset from the
    // holder's lower left corner, the form in which PlaceFrames writes it.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    auto* fill = frame->AddComponent<engine::Image>();
    fill->color = {0.35f, 0.7f, 1.0f, 0.22f};
    auto* edge = frame->AddComponent<engine::Outline>();
    edge->effectColor = {0.6f, 0.85f, 1.0f, 1.0f};
    edge->effectDistance = {4, -4};
    auto* grip = frame->AddComponent<TouchLayoutFrame>();
    grip->editor = this;
    grip->index = i;

    // Its name along the bottom, clear of the corner.
    engine::SceneObject* label = engine::CreateObject("Label", frame->transform());
    engine::RectTransform* lrt = AddRect(label);
    lrt->setAnchorMin({0, 0});
    lrt->setAnchorMax({1, 0});
    lrt->setPivot({0.5f, 0});
    // The anchors span the frame's width, so a width of 0 here means exactly as wide as the frame,
    // at any size.
    lrt->setSizeDelta({0, 44});
    lrt->setAnchoredPosition({0, 4});
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = 30;
    text->alignment = engine::TextAnchor::MiddleCenter;
    // Lets a press on the name reach the frame's image beneath, so dragging works there too.
    text->raycastTarget = false;
    text->setText(l->Label(i));

    // The corner that resizes it, inside its top right, so that it can be reached at any edge.
    engine::SceneObject* corner = engine::CreateObject("Corner", frame->transform());
    engine::RectTransform* crt = AddRect(corner);
    crt->setAnchorMin({1, 1});
    crt->setAnchorMax({1, 1});
    crt->setPivot({1, 1});
    // The pivot at the top right makes the square grow inwards: in a frame of 200 by 150 it covers
    // x 144 to 200 and y 94 to 150.
    crt->setSizeDelta({56, 56});
    auto* knob = corner->AddComponent<engine::Image>();
    knob->color = {1, 1, 1, 0.95f};
    auto* rim = corner->AddComponent<engine::Outline>();
    rim->effectColor = {0.2f, 0.5f, 0.9f, 1.0f};
    rim->effectDistance = {3, -3};
    // The corner has a handler of its own, so a press on it starts a resize and not a move of the
    // frame.
    auto* resize = corner->AddComponent<TouchLayoutFrame>();
    resize->editor = this;
    resize->index = i;
    resize->resize = true;

    frames_.push_back(rt);
    if (!control) frame->SetActive(false);
  }
}

void TouchLayoutEditor::PlaceFrames() {
  TouchLayout* l = layout.get();
  engine::RectTransform* holder = frames.get();
  if (!l || !holder) return;
  engine::Canvas* canvas = holder->GetComponentInParent<engine::Canvas>();
  float s = canvas ? canvas->scaleFactor() : 1.0f;
  // Brings pending layout changes up to date first, otherwise the corners read below could be
  // those from before the last move.
  engine::Canvas::ForceUpdateCanvases();
  for (int i = 0; i < l->count() && static_cast<size_t>(i) < frames_.size(); ++i) {
    engine::RectTransform* control = l->Rect(i);
    engine::RectTransform* frame = frames_[static_cast<size_t>(i)].get();
    if (!control || !frame) continue;
    std::array<Vector3, 4> c;
    control->GetWorldCorners(c);
    // Corners 0 and 2 are diagonal opposites. Dividing by the canvas scale turns pixels into
    // canvas units: at s = 2, corners (200,100) and (500,300) give position (100,50) and size
    // (150,100).
    Vector2 lo{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y)};
    Vector2 hi{std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)};
    frame->setAnchoredPosition(lo / s);
    frame->setSizeDelta((hi - lo) / s);
  }
}

float TouchLayoutEditor::CanvasScale(int i) const {
  engine::RectTransform* rt = layout ? layout->Rect(i) : nullptr;
  engine::Transform* parent = rt ? rt->transform()->parent() : nullptr;
  // The parent's scale, not the control's own: the anchored position is measured in the parent's
  // units, whatever size the player gave the control. A scale of 0 becomes 1 because DragTo
  // divides by it.
  float s = parent ? parent->lossyScale().x : 1.0f;
  return s != 0 ? s : 1.0f;
}

void TouchLayoutEditor::BeginDrag(int i, bool resize, Vector2 screen) {
  TouchLayout* l = layout.get();
  if (!editing_ || !l || !l->Rect(i)) return;
  dragging_ = i;
  resizing_ = resize;
  pressAt_ = screen;
  // Drags are reckoned from this placement and press point, not from the previous drag, so nothing
  // adds up, and a control held at the screen's edge meets the finger again when it comes back.
  pressPlacement_ = l->Get(i);
}

void TouchLayoutEditor::DragTo(Vector2 screen) {
  TouchLayout* l = layout.get();
  if (!editing_ || !l || dragging_ < 0) return;
  if (!resizing_) {
    // At a canvas scale of 1.5, a finger 90 pixels right of the press moves the control 60 units
    // right.
    l->MoveTo(dragging_, pressPlacement_.position + (screen - pressAt_) / CanvasScale(dragging_));
  } else if (engine::RectTransform* rt = l->Rect(dragging_)) {
    // The size follows the corner's distance from the control's centre.
    Vector3 c = rt->position();
    Vector2 centre{c.x, c.y};
    float from = (pressAt_ - centre).magnitude(), to = (screen - centre).magnitude();
    // Pressed 100 pixels from the centre and dragged to 150, a control of size 1.2 becomes 1.8. A
    // press within a pixel of the centre is ignored, as the ratio would explode.
    if (from > 1.0f) l->SetSize(dragging_, pressPlacement_.size * to / from);
  }
  PlaceFrames();
}

void TouchLayoutFrame::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
  eventData.useDragThreshold = false;  // the control follows the finger from the first pixel
}

void TouchLayoutFrame::OnPointerDown(engine::PointerEventData& eventData) {
  if (TouchLayoutEditor* e = editor.get()) e->BeginDrag(index, resize, eventData.position);
}

void TouchLayoutFrame::OnDrag(engine::PointerEventData& eventData) {
  if (TouchLayoutEditor* e = editor.get()) e->DragTo(eventData.position);
}

void TouchLayoutFrame::OnPointerUp(engine::PointerEventData&) {
  // Further drags do nothing until the next press.
  if (TouchLayoutEditor* e = editor.get()) e->EndDrag();
}

}  // namespace Tovik
