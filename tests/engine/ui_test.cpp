/*
 * Runs the UI through a scripted world: a test builds canvases and rectangles, queues touches or
 * mouse events, steps frames, and then reads what the handlers and widgets recorded. Pointer tests
 * need an EventSystem and an Image to hit; layout tests need only a canvas and read positions
 * directly. By default one canvas unit is one pixel, so offsets from the screen centre serve both
 * as layout values and as touch points. Recorders write into one log per test, which makes the
 * order of events across objects comparable as a plain list. The later tests load scenes from JSON
 * to check click lists, and read the world's trace for text and panel changes.
 */
#include "engine/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/testing.h"

namespace engine {
namespace {

// Writes every pointer event it gets into a shared log as "<object>:<event>".
struct Recorder : Behaviour,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler {
  // Has to be set before the first event arrives, because Note uses it unchecked. AddRecorder does
  // this right after adding the component.
  std::vector<std::string>* log = nullptr;
  // A copy, so a test can read the event after the handler has returned.
  PointerEventData last;
  Vector2 pressLocal;
  bool pressLocalOk = false;

  void Note(const char* what, const PointerEventData& d) {
    log->push_back(name() + ":" + what);
    last = d;
  }
  void OnPointerDown(PointerEventData& d) override {
    Note("down", d);
    // Converted inside the handler, with the event's own position and camera, which is how a
    // widget would use it. The success flag is kept apart so a test can tell a failed conversion
    // from a result of zero.
    pressLocalOk = RectTransformUtility::ScreenPointToLocalPointInRectangle(GetComponent<RectTransform>(), d.position,
                                                                            d.pressEventCamera, pressLocal);
  }
  void OnPointerUp(PointerEventData& d) override { Note("up", d); }
  void OnPointerClick(PointerEventData& d) override { Note("click", d); }
  void OnBeginDrag(PointerEventData& d) override { Note("beginDrag", d); }
  void OnDrag(PointerEventData& d) override { Note("drag", d); }
  void OnEndDrag(PointerEventData& d) override { Note("endDrag", d); }
};

// Records OnRectTransformDimensionsChange calls.
struct SizeWatcher : Behaviour {
  int changes = 0;
  void OnRectTransformDimensionsChange() override { ++changes; }
};

// Holds the world, the shared log and the builders. The builders create real scene objects through
// the world, so the pointers they return belong to the scene and are not deleted here.
class UiTest : public ::testing::Test {
 protected:
  // The screen size is global, so a test that changes it must not pass that on to the next one.
  ~UiTest() override { Screen::Reset(); }
  testing::World world;
  // Read once when the fixture is built. A later Screen::SetResolution does not update it or the
  // centre, so a test that resizes must use its own numbers.
  const Vector2 screen = Canvas::screenSize();
  const Vector2 centre = Canvas::screenSize() * 0.5f;
  std::vector<std::string> log;

  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    SceneObject* o = world.Create(name);
    o->setLayer(LayerMask::UI);
    auto* c = o->AddComponent<Canvas>();
    c->referenceResolution = screen;  // one canvas unit = one pixel
    c->sortingOrder = sortingOrder;
    return c;
  }
  // A centred rectangle of `size` at `offset` from its parent's centre.
  RectTransform* MakeRect(const std::string& name, Component* parent, Vector2 size, Vector2 offset = {}) {
    SceneObject* o = world.Create(name, parent->transform());
    // The layer is copied at creation. A parent whose layer is changed afterwards does not pass
    // the change on, so set it before adding children.
    o->setLayer(parent->gameObject()->layer());
    auto* rt = o->AddComponent<RectTransform>();
    // The anchors and pivot are left as they come; tests that need others set them on the returned
    // rectangle.
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(offset);
    return rt;
  }
  Image* MakeImage(const std::string& name, Component* parent, Vector2 size, Vector2 offset = {}) {
    return MakeRect(name, parent, size, offset)->gameObject()->AddComponent<Image>();
  }
  Recorder* AddRecorder(Component* on) {
    auto* r = on->gameObject()->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  void MakeEventSystem() { world.Create("EventSystem")->AddComponent<EventSystem>(); }
  std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject->name());
    return out;
  }
};

using Log = std::vector<std::string>;

// ---- pointer routing

TEST_F(UiTest, PressGoesToTopmostHandlerAndDragsAndReleaseStayWithIt) {
  // The panel and the widget both write to the same log, so comparing the whole list also proves
  // that the panel received nothing.
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  Image* panel = MakeImage("Panel", canvas, screen);  // blocks the world under the whole screen
  AddRecorder(panel);
  Image* widget = MakeImage("Widget", canvas, {200, 100});
  AddRecorder(widget);
  MakeImage("Label", widget, {100, 50});  // no handler: the press bubbles up to Widget

  // Finger 4 and not 0, so that an index and an id cannot be mixed up: GetTouch(0) below takes an
  // index, pointer(4) takes the id.
  ScriptedInput::TouchBegin(4, centre);
  world.Step();
  // Input and the UI see the press in the same frame.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(log, (Log{"Widget:down"}));
  auto* rec = widget->GetComponent<Recorder>();
  EXPECT_EQ(rec->last.pointerId, 4);
  // The raycast keeps the object that was really hit, while pointerPress further down holds the
  // one whose handler took the press.
  EXPECT_EQ(rec->last.pointerPressRaycast.gameObject->name(), "Label");
  EXPECT_EQ(rec->last.pressEventCamera, nullptr);
  const PointerEventData* finger = EventSystem::current()->pointer(4);
  ASSERT_NE(finger, nullptr);
  EXPECT_EQ(finger->pointerPress.get(), widget->gameObject());
  EXPECT_EQ(finger->pointerDrag.get(), widget->gameObject());

  // Off the widget and over the panel: the drags still go to the widget.
  ScriptedInput::TouchMove(4, centre + Vector2(500, 0));
  // This single frame gives both beginDrag and drag; the next move gives only a drag.
  world.Step();
  ScriptedInput::TouchMove(4, centre + Vector2(600, 10));
  world.Step();
  EXPECT_EQ(log, (Log{"Widget:down", "Widget:beginDrag", "Widget:drag", "Widget:drag"}));
  // The delta covers the last step only: (600, 10) less (500, 0) is (100, 10). The press position
  // stays where the finger first landed.
  EXPECT_EQ(rec->last.delta, Vector2(100, 10));
  EXPECT_EQ(rec->last.pressPosition, centre);

  // Released over the panel: the widget's press ends, with no click.
  ScriptedInput::TouchEnd(4, centre + Vector2(600, 10));
  world.Step();
  EXPECT_EQ(log, (Log{"Widget:down", "Widget:beginDrag", "Widget:drag", "Widget:drag", "Widget:up", "Widget:endDrag"}));
}

TEST_F(UiTest, ClickFiresOnlyWhenReleasedOverThePressedObject) {
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  Image* widget = MakeImage("Widget", canvas, {200, 100});
  AddRecorder(widget);

  // The last point of a path is the release and the ones before it are moves, so a path needs at
  // least one point. With {400, 0}, {10, 0}, {10, 0} the finger leaves the widget, whose half
  // width is 100, comes back, and lifts inside it. The click then falls between up and endDrag.
  struct Case {
    const char* name;
    std::vector<Vector2> path;  // offsets from the centre after the press, then the release point
    Log expected;
  };
  const Case cases[] = {
      {"tap in place", {{0, 0}}, {"Widget:down", "Widget:up", "Widget:click"}},
      {"out and back in", {{400, 0}, {10, 0}, {10, 0}},
       {"Widget:down", "Widget:beginDrag", "Widget:drag", "Widget:drag", "Widget:up", "Widget:click", "Widget:endDrag"}},
      {"small slip inside, below the drag threshold", {{5, 0}, {5, 0}}, {"Widget:down", "Widget:up", "Widget:click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    ScriptedInput::TouchBegin(0, centre);
    world.Step();
    // Written as i + 1 < size so the final point is left for the release; a path of one point
    // makes no move at all.
    for (size_t i = 0; i + 1 < c.path.size(); ++i) {
      ScriptedInput::TouchMove(0, centre + c.path[i]);
      world.Step();
    }
    ScriptedInput::TouchEnd(0, centre + c.path.back());
    // The second frame lets the ended touch disappear before the next case begins a new one with
    // the same id.
    world.Step(2);
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(UiTest, ButtonOverBlockingPanelTakesTheMouseClick) {
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  Image* panel = MakeImage("Panel", canvas, screen);
  // The panel covers the whole screen, so a press that slips past the button would show up in the
  // log.
  AddRecorder(panel);
  Image* image = MakeImage("Button", canvas, {200, 100}, {300, 0});
  auto* button = image->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  Vector2 at = centre + Vector2(300, 0);
  ScriptedInput::MouseDown(0, at);
  world.Step();
  EXPECT_TRUE(button->isPointerDown());
  ScriptedInput::MouseUp(0, at);
  world.Step();
  EXPECT_EQ(clicks, 1);
  // The message is built only when the check fails, and the log then has a first entry to show.
  EXPECT_TRUE(log.empty()) << "the panel below got " << log.front();

  // A greyed button swallows the press and does not click; the right button never clicks.
  button->interactable = false;
  // Press and release are both queued before a frame runs, so several frames are stepped to let
  // them through.
  ScriptedInput::MouseDown(0, at);
  ScriptedInput::MouseUp(0, at);
  world.Step(3);
  // Switched back on before the right button is tried, so that the mouse button is the only reason
  // left for no click.
  button->interactable = true;
  ScriptedInput::MouseDown(1, at);
  ScriptedInput::MouseUp(1, at);
  world.Step(3);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.empty());

  // Pressed, dragged off and released elsewhere: no click.
  ScriptedInput::MouseDown(0, at);
  world.Step();
  // The button spans 200 to 400 pixels right of the centre, so this point on the left is far
  // outside it.
  ScriptedInput::MouseMove(centre - Vector2(400, 0));
  world.Step();
  ScriptedInput::MouseUp(0, centre - Vector2(400, 0));
  world.Step();
  EXPECT_EQ(clicks, 1);
}

// ---- raycasts

TEST_F(UiTest, RaycastAllListsHitsTopmostFirstWithTheirLayers) {
  const int workLayer = 9;
  MakeEventSystem();
  // Created first, drawn last: sorting order beats creation order.
  Canvas* top = MakeCanvas("Top", 1);
  // Set before Overlay is created, because MakeRect copies the parent's layer at that moment.
  top->gameObject()->setLayer(workLayer);
  Canvas* back = MakeCanvas("Back", 0);
  MakeImage("Overlay", top, {400, 400});
  Image* panel = MakeImage("Panel", back, {600, 600});
  MakeImage("Child", panel, {300, 300});
  MakeImage("Sibling", back, {300, 300});  // later sibling of Panel: above Panel and its child
  // This image and the next three have Sibling's size and come after it, so each would be listed
  // above it if its own switch did not keep it out.
  MakeImage("NotATarget", back, {300, 300})->raycastTarget = false;
  MakeImage("Disabled", back, {300, 300})->setEnabled(false);
  MakeImage("Inactive", back, {300, 300})->gameObject()->SetActive(false);
  Image* passThrough = MakeImage("PassThrough", back, {300, 300});
  passThrough->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  // Fully able to be hit, but it reaches only from 675 to 725 pixels right of the centre, so the
  // point misses it.
  MakeImage("Far", back, {50, 50}, {700, 0});

  std::vector<RaycastResult> hits;
  EventSystem::current()->RaycastAll(centre, hits);
  // Overlay leads by sorting order. Within Back the order is the reverse of drawing: the later
  // sibling first, then the child, then the parent it is drawn over.
  ASSERT_EQ(Names(hits), (Log{"Overlay", "Sibling", "Child", "Panel"}));
  for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].index, static_cast<int>(i));
  EXPECT_EQ(hits[0].gameObject->layer(), workLayer);
  EXPECT_EQ(hits[0].sortingOrder, 1);
  EXPECT_EQ(hits[1].gameObject->layer(), LayerMask::UI);

  // The list is cleared first; a point over nothing gives nothing.
  EventSystem::current()->RaycastAll(Vector2(5, 5), hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(UiTest, IsPointerOverGameObjectFollowsEachPointer) {
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  MakeImage("Button", canvas, {200, 200});
  EventSystem* es = EventSystem::current();

  ScriptedInput::MouseMove(centre);
  world.Step();
  EXPECT_TRUE(es->IsPointerOverGameObject());
  // The lock takes effect without a frame being stepped. It is a global setting, so it is put back
  // at once for the checks below and for other tests.
  Cursor::lockState = CursorLockMode::Locked;
  EXPECT_FALSE(es->IsPointerOverGameObject()) << "a locked cursor points at nothing";
  Cursor::lockState = CursorLockMode::None;
  ScriptedInput::MouseMove({10, 10});
  world.Step();
  EXPECT_FALSE(es->IsPointerOverGameObject(-1));

  // Both fingers land in the same frame, one over the button and one off it, so a single shared
  // answer could not satisfy both checks.
  ScriptedInput::TouchBegin(7, centre);
  ScriptedInput::TouchBegin(8, {10, 10});
  world.Step();
  EXPECT_TRUE(es->IsPointerOverGameObject(7));
  EXPECT_FALSE(es->IsPointerOverGameObject(8));
  EXPECT_FALSE(es->IsPointerOverGameObject(9)) << "no such finger";
  // Still answered in the frame the finger lifts, when a tap is judged.
  ScriptedInput::TouchEnd(7, centre);
  world.Step();
  ASSERT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(es->IsPointerOverGameObject(7));
  // One frame after the lift the finger is forgotten, and its id answers like one that never
  // existed.
  world.Step();
  EXPECT_FALSE(es->IsPointerOverGameObject(7));
}

// ---- layout

TEST_F(UiTest, ChildRectFollowsAnchorsAndPivot) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* parent = MakeRect("Parent", canvas, {400, 200});
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;        // local, relative to the pivot
    Vector2 offset;   // pivot in pixels from the screen centre
  };
  // The anchors mark a span of the 400 by 200 parent and sizeDelta is added to it. For "top strip"
  // the span is 400 by 0, giving a size of 400 by 40. Pivot (0.5, 1) puts the rectangle's
  // lower-left at (-200, -40) from the pivot. The pivot sits at the parent's top, 100 above the
  // centre, and moves 10 down to (0, 90).
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {10, 20}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50}, {0, 0, 50, 50}, {-195, -95}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-190, -90, 380, 180}, {0, 0}},
      {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 40}, {-200, -40, 400, 40}, {0, 90}},
      {"right edge, pivot right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {60, 60}, {-60, -30, 60, 60}, {190, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made with no size; the setters below then supply the case's anchors, pivot, position and
    // size.
    RectTransform* rt = MakeRect(c.name, parent, {});
    rt->setAnchorMin(c.anchorMin);
    rt->setAnchorMax(c.anchorMax);
    rt->setPivot(c.pivot);
    rt->setAnchoredPosition(c.anchoredPosition);
    rt->setSizeDelta(c.sizeDelta);
    Rect r = rt->rect();
    EXPECT_FLOAT_EQ(r.x, c.rect.x);
    EXPECT_FLOAT_EQ(r.y, c.rect.y);
    EXPECT_FLOAT_EQ(r.width, c.rect.width);
    EXPECT_FLOAT_EQ(r.height, c.rect.height);
    EXPECT_EQ(Vector2(rt->position()), centre + c.offset);
    std::array<Vector3, 4> corners;
    rt->GetWorldCorners(corners);
    // Corner 0 is the lower left and corner 2 the one diagonally opposite, so these two fix the
    // whole upright rectangle.
    EXPECT_EQ(Vector2(corners[0]), centre + c.offset + Vector2(c.rect.x, c.rect.y));
    EXPECT_EQ(Vector2(corners[2]), centre + c.offset + Vector2(c.rect.xMax(), c.rect.yMax()));
  }
}

TEST_F(UiTest, MovingTheTransformCarriesTheAnchoredPosition) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* parent = MakeRect("Parent", canvas, {400, 200}, {100, 0});
  RectTransform* base = MakeRect("Base", parent, {80, 80}, {-50, -20});
  // The parent is 100 to the right and the child 50 to the left of it, which leaves 50.
  EXPECT_EQ(Vector2(base->position()), centre + Vector2(50, -20));

  // As a joystick moves its base under the finger, then back home.
  base->transform()->setPosition(Vector3(centre.x + 300, centre.y + 40, 0));
  // The anchored position is worked back from the world position: (300, 40) from the centre less
  // the parent's (100, 0) is (200, 40).
  EXPECT_EQ(base->anchoredPosition(), Vector2(200, 40));
  EXPECT_EQ(base->rect().size(), Vector2(80, 80));
  base->setAnchoredPosition({-50, -20});
  EXPECT_EQ(Vector2(base->transform()->position()), centre + Vector2(50, -20));
  // Moving the parent moves the child with it; the child's own values stay.
  parent->setAnchoredPosition({0, 0});
  EXPECT_EQ(Vector2(base->position()), centre + Vector2(-50, -20));
  EXPECT_EQ(base->anchoredPosition(), Vector2(-50, -20));
}

TEST_F(UiTest, ScreenPointToLocalPointIsRelativeToThePivotInCanvasUnits) {
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  canvas->referenceResolution = screen * 0.5f;  // two pixels per canvas unit
  ASSERT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
  RectTransform* stick = MakeRect("Stick", canvas, {100, 100}, {-200, -100});
  // Without an Image there would be nothing for the press to hit, and the recorder would stay
  // silent.
  stick->gameObject()->AddComponent<Image>();
  Recorder* rec = AddRecorder(stick);
  // The offset of (-200, -100) is in canvas units, so on screen it doubles.
  const Vector2 stickCentre = centre + Vector2(-400, -200);

  ScriptedInput::TouchBegin(1, stickCentre + Vector2(50, -30));
  world.Step();
  ASSERT_TRUE(rec->pressLocalOk);
  // Halved from the (50, -30) pixels between the press and the pivot.
  EXPECT_EQ(rec->pressLocal, Vector2(25, -15));
  // The edge of the rectangle is 100 pixels from its centre: ±50 units either side.
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(stick, stickCentre + Vector2(100, 100), nullptr, local));
  EXPECT_EQ(local, Vector2(50, 50));
  // The bottom edge itself, at -100, counts as inside; one pixel past the right edge does not.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(stick, stickCentre + Vector2(99, -100)));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(stick, stickCentre + Vector2(101, 0)));
}

TEST_F(UiTest, ResizingAParentTellsOnlyTheRectanglesWhoseSizeChanged) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* parent = MakeRect("Parent", canvas, {400, 200});
  RectTransform* stretched = MakeRect("Stretched", parent, {0, 0});
  stretched->setAnchorMin({0, 0});
  stretched->setAnchorMax({1, 1});
  RectTransform* fixed = MakeRect("Fixed", parent, {50, 50});
  auto* parentWatch = parent->gameObject()->AddComponent<SizeWatcher>();
  auto* stretchedWatch = stretched->gameObject()->AddComponent<SizeWatcher>();
  auto* fixedWatch = fixed->gameObject()->AddComponent<SizeWatcher>();
  // Shows that a first frame sends no notice of its own, so the counts below come only from the
  // resize.
  world.Step();
  ASSERT_EQ(stretchedWatch->changes, 0);

  parent->setSizeDelta({500, 200});
  // Counted before the next step: the notice goes out from within setSizeDelta.
  EXPECT_EQ(parentWatch->changes, 1);
  // Its anchors span the parent and its own sizeDelta is zero, so it grows from 400 to 500 along
  // with it. Fixed hangs from a single anchor point and keeps its size.
  EXPECT_EQ(stretchedWatch->changes, 1);
  EXPECT_EQ(fixedWatch->changes, 0);
  EXPECT_EQ(stretched->rect().size(), Vector2(500, 200));
  // Setting the size it already has must not raise a notice either.
  parent->setSizeDelta({500, 200});
  parent->setAnchoredPosition({30, 30});  // a move is no resize
  world.Step();
  EXPECT_EQ(stretchedWatch->changes, 1);
  EXPECT_EQ(fixedWatch->changes, 0);
}

TEST_F(UiTest, ScreenResizeRescalesTheCanvasAndTellsTheRectangles) {
  Screen::SetResolution(1920, 1080);
  Canvas* canvas = MakeCanvas("Canvas");
  // Overrides the builder's value, which was read before the resolution was set above.
  canvas->referenceResolution = {1920, 1080};
  canvas->matchWidthOrHeight = 1;  // follow the height
  RectTransform* corner = MakeRect("Corner", canvas, {100, 100});
  corner->setAnchorMin({1, 0});
  corner->setAnchorMax({1, 0});
  corner->setAnchoredPosition({-100, 100});
  auto* watch = corner->gameObject()->AddComponent<SizeWatcher>();
  EXPECT_EQ(Vector2(corner->position()), Vector2(1820, 100));

  Screen::SetResolution(1280, 540);  // half the height: half the scale; wider in canvas units
  world.Step();
  // The scale is 540 / 1080 = 0.5, so the canvas is 1280 / 0.5 = 2560 units wide. The corner lies
  // at x = 2560 - 100 = 2460 units, which is 1230 pixels, and at y = 100 units, which is 50.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(canvas->size(), Vector2(2560, 1080));
  EXPECT_EQ(Vector2(corner->position()), Vector2(1230, 50));
  // In canvas units the size is unchanged, yet the watcher is still told, so code that works in
  // pixels can react to the new scale.
  EXPECT_EQ(corner->rect().size(), Vector2(100, 100));
  EXPECT_EQ(watch->changes, 1) << "its size on screen changed";
}

// ---- widgets

TEST_F(UiTest, SliderClampsAndReportsOnlyRealChanges) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* slider = MakeRect("Slider", canvas, {200, 20})->gameObject()->AddComponent<Slider>();
  std::vector<float> seen;
  slider->onValueChanged.Add([&](float v) { seen.push_back(v); });
  slider->setMaxValue(10);
  // Clamped to 10 and reported. Setting 10 again is silent, -3 is reported as 0, and the 4 set
  // without notice leaves no entry. The new minimum then lifts 4 to 5, which is reported.
  slider->setValue(15);
  slider->setValue(10);
  slider->setValue(-3);
  slider->SetValueWithoutNotify(4);
  EXPECT_EQ(slider->value(), 4);
  slider->setMinValue(5);  // re-clamps the value into the new range
  EXPECT_EQ(seen, (std::vector<float>{10, 0, 5}));

  seen.clear();
  slider->setWholeNumbers(true);
  slider->setValue(6.5f);  // halves go to the even neighbour
  slider->setValue(7.4f);
  EXPECT_EQ(seen, (std::vector<float>{6, 7}));
  // The value is 7 in a range of 5 to 10, so (7 - 5) / (10 - 5) = 0.4.
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
}

TEST_F(UiTest, SliderFollowsAPressAlongItsTrack) {
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* rt = MakeRect("Slider", canvas, {200, 20});
  // Gives the press something to hit; the slider itself only handles the event.
  rt->gameObject()->AddComponent<Image>();
  auto* slider = rt->gameObject()->AddComponent<Slider>();
  RectTransform* handle = MakeRect("Handle", rt, {20, 20});
  slider->handleRect = handle;
  slider->setMaxValue(60);

  ScriptedInput::TouchBegin(0, centre + Vector2(50, 0));  // three quarters along
  world.Step();
  // The track starts 100 left of the centre, so the press lies 150 of 200 along it: 0.75 * 60 =
  // 45.
  EXPECT_FLOAT_EQ(slider->value(), 45);
  EXPECT_EQ(Vector2(handle->position()), centre + Vector2(50, 0));
  ScriptedInput::TouchMove(0, centre + Vector2(-500, 0));  // past the start: no threshold to wait for
  world.Step();
  // The finger is far outside the slider by now. The drag still belongs to it, and the value stops
  // at the minimum.
  EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(UiTest, DropdownKeepsItsValueInsideTheOptions) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* rt = MakeRect("Dropdown", canvas, {200, 40});
  auto* caption = MakeRect("Label", rt, {200, 40})->gameObject()->AddComponent<Text>();
  auto* dropdown = rt->gameObject()->AddComponent<Dropdown>();
  dropdown->captionText = caption;
  std::vector<int> seen;
  dropdown->onValueChanged.Add([&](int v) { seen.push_back(v); });

  // Three rules are checked in turn: 5 is cut to the last index, 1, and reported; 1 again is
  // silent; -1 becomes 0 and is reported.
  dropdown->setValue(2);  // no options: stays 0
  dropdown->AddOptions({"Mobile", "KeyboardMouse"});
  EXPECT_EQ(caption->text(), "Mobile");
  dropdown->setValue(5);
  dropdown->setValue(1);
  dropdown->setValue(-1);
  EXPECT_EQ(dropdown->value(), 0);
  dropdown->SetValueWithoutNotify(1);
  // Leaving out the notice does not leave out the caption.
  EXPECT_EQ(caption->text(), "KeyboardMouse");
  // Falls from 1 back to 0 without a notice, which is why the list at the end holds only two
  // entries.
  dropdown->ClearOptions();
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(caption->text(), "");
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
}

TEST_F(UiTest, DropdownListOpensOnClickAndPicksTheTappedOption) {
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* rt = MakeRect("Dropdown", canvas, {200, 40});
  // The closed box must be hit by the first tap, so it needs an Image as well.
  rt->gameObject()->AddComponent<Image>();
  auto* dropdown = rt->gameObject()->AddComponent<Dropdown>();
  dropdown->AddOptions({"Mobile", "KeyboardMouse"});
  std::vector<int> seen;
  dropdown->onValueChanged.Add([&](int v) { seen.push_back(v); });
  // The press gets a frame of its own before the release. The extra frame at the end clears the
  // finger, so id 0 is free for the next tap.
  auto tap = [&](Vector2 at) {
    ScriptedInput::TouchBegin(0, at);
    world.Step();
    ScriptedInput::TouchEnd(0, at);
    world.Step(2);
  };

  tap(centre);
  ASSERT_TRUE(dropdown->isExpanded());
  // Counted down from the box's centre: 20 to its lower edge, 40 past the first item, and 20 to
  // the middle of the second.
  tap(centre + Vector2(0, -20 - 40 - 20));  // the second item, just below the first
  EXPECT_FALSE(dropdown->isExpanded());
  EXPECT_EQ(seen, (std::vector<int>{1}));
  tap(centre);
  tap({5, 5});  // anywhere off the list closes it
  EXPECT_FALSE(dropdown->isExpanded());
  EXPECT_EQ(dropdown->value(), 1);
  tap(centre);  // left open: the scene's teardown takes the list with it
  EXPECT_TRUE(dropdown->isExpanded());
}

// ---- click lists from the scene file

struct ClickTarget : Behaviour {
  // Static because the scene loader creates the component, so a test has no chance to hand it a
  // log beforehand. SetUp points it at the current fixture's log.
  static inline std::vector<std::string>* calls = nullptr;
  void Hit() { calls->push_back("persistent"); }
};

// Adds a scene with a button whose click list each test supplies as JSON, on top of the builders
// and the log from UiTest.
class UiSceneTest : public UiTest {
 protected:
  void SetUp() override {
    // Has to come before a scene is loaded, since the JSON refers to both the component and its
    // method by these names.
    ComponentRegistry::Global().Register<ClickTarget>("UiTestClickTarget").Method("Hit", &ClickTarget::Hit);
    ClickTarget::calls = &log;
  }
  // The argument is pasted in as raw JSON, so a test can pass a value of the wrong type or shape
  // while the rest of the scene stays valid.
  static std::string Scene(const std::string& onClick) {
    return R"({"objects": [
      {"name": "Target", "components": [{"type": "UiTestClickTarget"}]},
      {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
      {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]},
                                                       {"type": "RectTransform", "sizeDelta": [10, 10]}],
       "children": [{"name": "Button", "layer": "UI", "components": [
         {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 100]},
         {"type": "Image", "color": "#FF000080"},
         {"type": "Button", "onClick": )" + onClick + R"(}]}]}]})";
  }
  // The button sits in the screen's top-right corner (the canvas's own rectangle is the screen).
  void Click() {
    // With anchors and pivot at (1, 1) the button hangs inward from the corner. A point 50 in and
    // 20 down lies within its 200 by 100 units at a scale of 1.
    ScriptedInput::MouseDown(0, screen - Vector2(50, 20));
    ScriptedInput::MouseUp(0, screen - Vector2(50, 20));
    world.Step(3);
  }
};

TEST_F(UiSceneTest, RemoveAllListenersKeepsTheSceneFileCalls) {
  ASSERT_TRUE(world.LoadSceneJson(Scene(R"([{"target": {"ref": "Target", "component": "UiTestClickTarget"},
                                            "method": "Hit"}])")))
      << world.error();
  auto* button = world.Find("Canvas/Button")->GetComponent<Button>();
  ASSERT_EQ(button->onClick.GetPersistentEventCount(), 1);
  // Added at run time into the same log, so the first click shows that the scene's calls run
  // before the listeners.
  button->onClick.Add([&] { log.push_back("runtime"); });

  Click();
  EXPECT_EQ(log, (Log{"persistent", "runtime"}));
  button->onClick.RemoveAllListeners();
  log.clear();
  Click();
  EXPECT_EQ(log, (Log{"persistent"}));

  // A copy (an inventory button made from a template) keeps the scene calls, not the listeners.
  button->onClick.Add([&] { log.push_back("runtime"); });
  SceneObject* copy = Instantiate(button->gameObject(), button->transform()->parent());
  log.clear();
  // Invoked directly: the copy has the same parent and layout as the original, so a click could
  // not tell the two apart.
  copy->GetComponent<Button>()->onClick.Invoke();
  EXPECT_EQ(log, (Log{"persistent"}));
}

TEST_F(UiSceneTest, BadClickCallsFailTheLoadWithTheirPlace) {
  struct Case {
    const char* onClick;
    const char* message;
  };
  // The table runs through names that lead nowhere, members that are missing or unknown, and
  // values of the wrong type. Where the message includes a path such as onClick[0].target.ref, the
  // index is that of the call in the list.
  const Case cases[] = {
      {R"([{"target": {"ref": "Target"}, "method": "Miss"}])", "has a method \"Miss\""},
      {R"([{"target": {"ref": "Target", "component": "Button"}, "method": "Hit"}])", "has no Button component"},
      {R"([{"target": {"ref": "Nowhere"}, "method": "Hit"}])", "no object at \"Nowhere\""},
      {R"([{"target": {"ref": "Target"}}])", "method"},
      {R"([{"target": {"ref": "Target"}, "method": "Hit", "arg": 1}])", "onClick[0].arg: unknown member \"arg\""},
      {R"([{"target": {"ref": "Target", "compnent": "UiTestClickTarget"}, "method": "Hit"}])",
       "onClick[0].target.compnent: unknown member \"compnent\""},
      {R"([{"target": {"ref": "Target"}, "method": 5}])", "onClick[0].method: expected a method name, got 5"},
      {R"([{"target": 5, "method": "Hit"}])", "onClick[0].target: expected {\"ref\""},
      {R"([{"target": {"ref": 5}, "method": "Hit"}])", "onClick[0].target.ref: expected a string, got 5"},
      {R"([{"target": {"ref": "Target", "component": 3}, "method": "Hit"}])",
       "onClick[0].target.component: expected a component type name, got 3"},
      {R"([5])", "onClick[0]: expected {\"target\""},
      {R"({"target": "Target"})", "a list of persistent call"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onClick);
    // The same world is used for each attempt, so a failed load must not prevent the good one at
    // the end.
    EXPECT_FALSE(world.LoadSceneJson(Scene(c.onClick)));
    EXPECT_NE(world.error().find(c.message), std::string::npos) << world.error();
    // Checked apart from the fragment, because several fragments do not name the field themselves.
    EXPECT_NE(world.error().find("onClick"), std::string::npos) << world.error();
  }
  // Without "component", the component that has the method is found.
  EXPECT_TRUE(world.LoadSceneJson(Scene(R"([{"target": {"ref": "Target"}, "method": "Hit"}])"))) << world.error();
}

TEST_F(UiTest, TracedTextReportsEachChange) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* line = MakeRect("Dialogue", canvas, {800, 60})->gameObject()->AddComponent<Text>();
  auto* quiet = MakeRect("Hint", canvas, {800, 60})->gameObject()->AddComponent<Text>();
  line->traced = true;
  // Of the four calls that follow, two are traced: this one and the clearing at the end. The
  // repeat changes nothing, and the second label has not asked to be traced.
  line->setText("Where are you going?");
  line->setText("Where are you going?");
  quiet->setText("Sneak out quietly...");
  line->setText("");
  auto texts = world.trace().OfKind("text");
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]["object"], "Canvas/Dialogue");
  EXPECT_EQ(texts[0]["text"], "Where are you going?");
  EXPECT_EQ(texts[1]["text"], "");
}

TEST_F(UiTest, PanelsShownAndHiddenAreTracedWithTheWordsOnThem) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* panel = MakeRect("Failed", canvas, {800, 600});
  MakeRect("Title", panel, {800, 60})->gameObject()->AddComponent<Text>()->setText("You got caught");
  auto* hiddenLabel = MakeRect("Secret", panel, {100, 60})->gameObject()->AddComponent<Text>();
  hiddenLabel->setText("not shown");
  hiddenLabel->gameObject()->SetActive(false);  // switched while the panel is up: traced itself
  panel->gameObject()->SetActive(false);
  // Drops whatever the setup above has traced, so the count below starts from zero.
  world.trace().Clear();

  panel->gameObject()->SetActive(true);
  panel->gameObject()->SetActive(true);   // no change, no event
  panel->gameObject()->SetActive(false);
  // Switching a child of a hidden panel changes nothing the player sees.
  hiddenLabel->gameObject()->SetActive(true);
  // A whole canvas switched off hides what is on it.
  canvas->gameObject()->SetActive(false);
  canvas->gameObject()->SetActive(true);
  auto ui = world.trace().OfKind("ui");
  // Panel shown, panel hidden, canvas hidden, canvas shown. The repeated call and the label inside
  // the hidden panel add nothing.
  ASSERT_EQ(ui.size(), 4u);
  EXPECT_EQ(ui[0]["object"], "Canvas/Failed");
  EXPECT_EQ(ui[0]["shown"], true);
  // Only words on active objects are gathered, so the label that is switched off is missing from
  // the list.
  EXPECT_EQ(ui[0]["texts"], nlohmann::json::array({"You got caught"}));
  EXPECT_EQ(ui[1]["object"], "Canvas/Failed");
  EXPECT_EQ(ui[1]["shown"], false);
  EXPECT_FALSE(ui[1].contains("texts"));
  EXPECT_EQ(ui[2]["object"], "Canvas");
  EXPECT_EQ(ui[2]["shown"], false);
  // The panel gets no event of its own here, because it is still switched off beneath the canvas.
  EXPECT_EQ(ui[3]["shown"], true);
}

}  // namespace
}  // namespace engine
