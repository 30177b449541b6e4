#pragma once
// The UI: screen-overlay canvases of rectangles, the graphics drawn in them, the widgets
// built on them, and the pointer events that reach them. Headless: a renderer only draws what
// these components hold (Canvas::GraphicsInDrawOrder gives the back-to-front list).
//
// Coordinates. Screen pixels as in input.h: origin at the bottom-left corner, y up. A root
// canvas covers the screen; its units are pixels divided by Canvas::scaleFactor(). Each UI
// object carries a RectTransform that places it inside its parent's rectangle (anchors, pivot,
// anchoredPosition, sizeDelta). The layout writes the x and y of the object's Transform local
// position, so Transform::position() of a UI object is its pivot in screen pixels. A Transform
// moved directly (a tween, setPosition) carries its anchoredPosition along at the next layout
// read. Rotation and scale of UI Transforms are the code's to set; the layout leaves them.
//
// Pointer events. Each frame, right after input is read (phase 2), the scene's EventSystem
// turns touches (pointer id = finger id) or, when no finger is down, the mouse buttons (left
// -1, right -2, middle -3) into press, drag and release events for the handler interfaces
// below. A press goes to the topmost raycast-target graphic under the pointer, to the first
// object from it up the hierarchy that handles it; drags and the release go to the object that
// took the press, wherever the pointer is then; a click fires on release over the same object.
// Without an active EventSystem in the scene no widget gets pointer events.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace engine {

class Camera;  // render.h; overlay canvases need none, so every camera argument here may be null
class Canvas;
class Graphic;
class RectTransform;
class PointerEventData;

// ---- sprites ----

// A picture for images and buttons, by id "sprites/<name>". Found in
// content/sprites/sprites.json: {"sprites": {"<name>": {"file": "key_red.png", "size": [w, h]}}}
// (size read from the file when absent; a sprite without a file is a plain block of `size`),
// or else as content/sprites/<name>.png (.jpg, .jpeg, .bmp, .tga).
class Sprite : public Asset {
 public:
  Vector2 size;                  // pixels
  std::string file;              // relative to content/sprites/; "" for a plain block
  Vector2 pivot{0.5f, 0.5f};     // 0..1 of the size
  float pixelsPerUnit = 100.0f;

  Rect rect() const { return {0, 0, size.x, size.y}; }
  // The image file on disk; empty when the sprite has none.
  std::filesystem::path filePath() const;
  void Reflect(Reflector& r) override;

  // The loader behind the "sprites/" prefix of the asset database.
  static std::unique_ptr<Asset> LoadFromContent(const std::string& id, std::string& error);
};

// ---- canvas and layout ----

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <>
struct EnumNames<CanvasScaleMode> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"ConstantPixelSize", "ScaleWithScreenSize"};
    return n;
  }
};

// A screen-space overlay. Root canvases (no Canvas above them) cover the screen and draw in
// ascending sortingOrder (ties: creation order); a canvas nested in another draws with it.
class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;  // higher draws on top and takes pointers first
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1920, 1080};  // pixels the layout is designed for
  float matchWidthOrHeight = 0.5f;          // 0 follows the width, 1 the height, between: blend
  float constantScaleFactor = 1.0f;         // ConstantPixelSize mode only

  // Canvas units to screen pixels (the root canvas's, for a nested one).
  float scaleFactor() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Size of the root canvas's rectangle in canvas units (screen / scaleFactor).
  Vector2 size() const;

  // The screen the canvases cover, in pixels.
  static Vector2 screenSize();
  // Runs the layout now (it also runs by itself before every read and each frame).
  static void ForceUpdateCanvases();
  // Active, enabled root canvases, back to front.
  static std::vector<Canvas*> RootCanvases();
  // Graphics a renderer draws, back to front: enabled, on active objects, in enabled canvases.
  static std::vector<Graphic*> GraphicsInDrawOrder();

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;
  // Traces itself in TraceUi's form when switched on or off.
  void OnSwitched() override;

 private:
  friend class UiSystem;
  int order_ = 0;          // creation order, breaks sortingOrder ties
  float lastScale_ = -1;   // scale of the last layout
};

// The rectangle of a UI object inside its parent's. The parent is the RectTransform of the
// Transform parent, or the screen when the parent is a root canvas; under anything else the
// parent rectangle is a point at the parent's origin.
class RectTransform : public Component {
 public:
  enum class Axis { Horizontal, Vertical };

  // Anchors: where the rectangle's corners sit in the parent's, as fractions of it.
  Vector2 anchorMin() const;
  Vector2 anchorMax() const;
  void setAnchorMin(Vector2 v);
  void setAnchorMax(Vector2 v);
  // Pivot: the point the rectangle is placed, rotated and scaled by, as fractions of its size.
  Vector2 pivot() const;
  void setPivot(Vector2 v);
  // The pivot's offset from the anchor point, canvas units.
  Vector2 anchoredPosition() const;
  void setAnchoredPosition(Vector2 v);
  // Size minus the anchors' span, canvas units (the size itself when both anchors coincide).
  Vector2 sizeDelta() const;
  void setSizeDelta(Vector2 v);
  // Corner offsets from the anchors, canvas units.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void setOffsetMin(Vector2 v);
  void setOffsetMax(Vector2 v);
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in its own space, relative to the pivot (x, y is the bottom-left corner).
  Rect rect() const;
  // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
  void GetWorldCorners(std::array<Vector3, 4>& corners) const;
  void GetLocalCorners(std::array<Vector3, 4>& corners) const;
  // The pivot in screen pixels; setting it moves anchoredPosition to match.
  Vector3 position() const;
  void setPosition(Vector3 screen);
  // The pivot in the parent's space (relative to the parent's pivot), canvas units.
  Vector3 localPosition() const;
  void setLocalPosition(Vector3 local);

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;
  // A panel shown or hidden traces itself in TraceUi's form.
  void OnSwitched() override;

 private:
  friend class UiSystem;
  friend struct RectTransformUtility;
  void Changed();
  void EnsureLayout() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};

  // Layout results and what the layout last wrote into the Transform.
  Rect rect_;
  int pass_ = 0;
  uint64_t version_ = ~uint64_t{0};  // Transform version after the last layout
  bool written_ = false;
  Vector3 writtenLocal_;
  bool hasSize_ = false;
  Vector2 lastSize_, lastWorldSize_;
};

struct RectTransformUtility {
  // The screen point in the rectangle's own space, relative to its pivot. False when the
  // rectangle is flattened to nothing (zero scale).
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                 const Camera* cam, Vector2& localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                           const Camera* cam = nullptr);
};

// ---- graphics ----

// Something drawn in a rectangle. Only graphics take pointers (raycastTarget), and only while
// enabled, on an active object, under no CanvasGroup with blocksRaycasts off.
class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  // The nearest canvas above (or on) this object.
  Canvas* canvas() const { return GetComponentInParent<Canvas>(); }
  // Product of the enabled CanvasGroup alphas above: multiply color.a by it to draw.
  float inheritedAlpha() const;

  void Reflect(Reflector& r) override;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
template <>
struct EnumNames<ImageType> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"Simple", "Sliced", "Tiled", "Filled"};
    return n;
  }
};
template <>
struct EnumNames<FillMethod> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"Horizontal", "Vertical", "Radial90", "Radial180",
                                               "Radial360"};
    return n;
  }
};

class Image : public Graphic {
 public:
  Ref<Sprite> sprite;                         // null draws a plain block of `color`
  ImageType type = ImageType::Simple;         // scene key "imageType" ("type" names the component)
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;                         // which edge or corner a fill starts from
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Part shown of a Filled image, 0..1 (clamped).
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f);
  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  void Reflect(Reflector& r) override;
  void OnAttached() override;

 private:
  float fillAmount_ = 1.0f;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
template <>
struct EnumNames<TextAnchor> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                               "LowerLeft",  "LowerCenter",  "LowerRight"};
    return n;
  }
};

class Text : public Graphic {
 public:
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  // When set, every change of the text is traced as {"event": "text", "object", "text"}.
  bool traced = false;

  const std::string& text() const { return text_; }
  void setText(std::string t);

  void Reflect(Reflector& r) override;

 private:
  std::string text_;
};

// A drawn outline around the graphic on the same object; switched with setEnabled.
class Outline : public Behaviour {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};  // canvas units
  bool useGraphicAlpha = true;
  void Reflect(Reflector& r) override;
};

// Fades, locks or lets pointers through a whole branch of the UI.
class CanvasGroup : public Behaviour {
 public:
  float alpha = 1.0f;           // multiplies the alpha of every graphic below
  bool interactable = true;     // false makes every widget below non-interactable
  bool blocksRaycasts = true;   // false lets pointers pass through every graphic below
  bool ignoreParentGroups = false;
  void Reflect(Reflector& r) override;
};

// ---- pointer events ----

enum class PointerButton { Left, Right, Middle };

struct RaycastResult {
  Ref<SceneObject> gameObject;  // its layer(): gameObject->layer()
  Graphic* graphic = nullptr;   // valid in the frame of the cast
  float distance = 0.0f;        // overlay canvases: 0
  int index = 0;                // position in the result list, topmost first
  int depth = 0;                // draw order within its canvas; higher is on top
  int sortingOrder = 0;         // of its root canvas
  Vector2 screenPosition;
  bool isValid() const { return gameObject.get() != nullptr; }
};

class PointerEventData {
 public:
  int pointerId = -1;       // finger id, or -1 / -2 / -3 for the mouse buttons
  PointerButton button = PointerButton::Left;
  Vector2 position;         // screen pixels now
  Vector2 delta;            // moved since the previous frame
  Vector2 pressPosition;    // where the press began
  const Camera* pressEventCamera = nullptr;  // overlay: null
  const Camera* enterEventCamera = nullptr;
  Ref<SceneObject> pointerPress;     // the object that took the press (down or click handler)
  Ref<SceneObject> rawPointerPress;  // the object hit by the press
  Ref<SceneObject> pointerDrag;      // the object that takes the drags
  Ref<SceneObject> lastPress;        // the object the previous press went to (click counting)
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;  // a drag begins after EventSystem::pixelDragThreshold pixels
  int clickCount = 0;
  double clickTime = 0.0;        // unscaled time of the last press
  bool used = false;             // a handler marked the event as dealt with

  void Use() { used = true; }
  void Reset() { used = false; }
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

// Handler interfaces a Behaviour may implement; only active, enabled behaviours get calls.
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Called at the press on the object that will take the drags (to turn off the threshold).
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

// One per scene. Sends the frame's pointer events and answers what is under a pointer.
class EventSystem : public Behaviour {
 public:
  static constexpr int kMouseLeftId = -1;
  static constexpr int kMouseRightId = -2;
  static constexpr int kMouseMiddleId = -3;

  int pixelDragThreshold = 10;  // pixels a pointer moves from its press before a drag begins

  // The first active, enabled event system; null when the scene has none.
  static EventSystem* current();

  // Whether a raycast-target graphic is under the pointer now: a finger on the screen this
  // frame (its last frame included) or the mouse (-1, -2, -3; never while the cursor is locked).
  bool IsPointerOverGameObject(int pointerId = kMouseLeftId) const;
  // Every raycast-target graphic under the position, topmost first (the list is cleared first).
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
  void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const;

  // The state of a pointer known to this frame's events; null when it has none.
  const PointerEventData* pointer(int pointerId) const;

  // Sends this frame's pointer events; the UI system calls it in phase 2.
  void Process();

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;

 private:
  void ProcessPointer(PointerEventData& d, bool pressed, bool released, bool canceled, bool isMouse);
  std::map<int, PointerEventData> pointers_;
  Vector2 lastMouse_;
  bool hasMouse_ = false;
};

// ---- widgets ----

// A widget the player can use; off while `interactable` is false or a CanvasGroup above says so.
class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable = true;

  bool IsInteractable() const;
  // Held down by a pointer now (for the renderer's pressed look).
  bool isPointerDown() const { return pointerDown_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnDisable() override { pointerDown_ = false; }
  void Reflect(Reflector& r) override;

 private:
  bool pointerDown_ = false;
};

// A method of a component named in the scene file: {"target": {"ref": "Path", "component":
// "Type"}, "method": "Name"}. The method is one the type registered with TypeEntry::Method;
// without "component" the first component of the object that has the method is taken.
struct PersistentCall {
  Ref<Component> target;
  std::string method;
};

template <>
struct FieldTraits<PersistentCall> {
  static std::string TypeName() { return "persistent call"; }
  static void FromJson(const nlohmann::json& j, PersistentCall& v, LoadContext& c);
  static OJson ToJson(const PersistentCall& v, const SaveContext& c);
  static void Remap(PersistentCall& v, const CopyContext& c);
};

// A click list: the calls from the scene file, then listeners added at run time.
// RemoveAllListeners removes only the run-time ones.
class ButtonClickedEvent : public Event<> {
 public:
  std::vector<PersistentCall> persistentCalls;

  int GetPersistentEventCount() const { return static_cast<int>(persistentCalls.size()); }
  void Invoke() const;
  void operator()() const { Invoke(); }
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  ButtonClickedEvent onClick;  // scene key "onClick": a list of persistent calls

  void OnPointerClick(PointerEventData& eventData) override;
  void Reflect(Reflector& r) override;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"LeftToRight", "RightToLeft", "BottomToTop",
                                               "TopToBottom"};
    return n;
  }
};

// A value between minValue and maxValue, set by code or by pressing and dragging along it.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // placed at the value; its parent is the track
  SliderDirection direction = SliderDirection::LeftToRight;
  // Raised with the new value, only when the value changes.
  Event<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // Changing the range or wholeNumbers re-clamps the value (and reports a change).
  void setMinValue(float v);
  void setMaxValue(float v);
  void setWholeNumbers(bool w);
  float value() const { return value_; }
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void setNormalizedValue(float t);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnEnable() override { UpdateVisuals(); }

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void DragTo(const PointerEventData& eventData);
  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
};

// A choice among text options. A click opens the list over the canvas; picking an option sets
// the value; a click elsewhere closes it.
class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    OptionData() = default;
    explicit OptionData(std::string t, Ref<Sprite> i = nullptr) : text(std::move(t)), image(i) {}
    std::string text;
    Ref<Sprite> image;
    void Reflect(Reflector& r) {
      r.field("text", text);
      r.field("image", image);
    }
  };

  std::vector<OptionData> options;
  Ref<Text> captionText;    // shows the chosen option's text
  Ref<Image> captionImage;  // shows the chosen option's image
  // Raised with the new index, only when the value changes.
  Event<int> onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; with no options the value stays 0.
  void setValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  void ClearOptions();  // value back to 0, no change reported
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptionData(const std::vector<OptionData>& more);
  void RefreshShownValue();

  void Show();
  void Hide();
  bool isExpanded() const { return list_.get() != nullptr; }

  void OnPointerClick(PointerEventData& eventData) override;
  void Awake() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  void OnAttached() override;

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  Ref<SceneObject> list_, blocker_;
};

// ---- what the player sees, in the trace ----
// The one form of a "ui" event: {"event": "ui", "object": path, "shown": bool}; when shown,
// "texts" lists what its enabled Texts say, in hierarchy order; `more` adds whatever else
// changed on it ("text", "sprite", "indicator"). UI objects (a RectTransform, or a Canvas
// alone) trace themselves when switched on or off; call this for any other change.
void TraceUi(SceneObject& obj, bool shown, const nlohmann::json& more = nlohmann::json::object());
// Switches `obj` on or off and traces it once in that form, also when it was so already.
void ShowUi(SceneObject* obj, bool shown, const nlohmann::json& more = nlohmann::json::object());

}  // namespace engine
