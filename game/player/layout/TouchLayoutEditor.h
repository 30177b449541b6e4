#pragma once
// The settings panel's "Move and resize the touch controls": the panel steps aside (the game
// stays paused), every control of the touch layout shows in a frame with its name, and the
// player drags a frame to move its control and the frame's corner to resize it. Save keeps the
// layout and goes back to the panel; Reset puts every control back where the scene has it (kept
// only by Save); Cancel, or closing the settings meanwhile, gives back the layout as it was.
// Controls hidden at the moment (keyboard and mouse play) show while they are placed.
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "player/layout/TouchLayout.h"

namespace Tovik {

class TouchLayoutEditor : public engine::Behaviour {
 public:
  engine::Ref<TouchLayout> layout;                 // default: the scene's
  engine::Ref<engine::SceneObject> settingsPanel;  // steps aside while editing
  engine::Ref<engine::SceneObject> editorPanel;    // shown while editing
  engine::Ref<engine::RectTransform> frames;       // a full-screen rectangle the frames go in
  engine::Ref<engine::Button> openButton, saveButton, resetButton, cancelButton;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  bool isEditing() const { return editing_; }
  void Open();
  void Save();
  void Reset();
  void Cancel();

  // From the frames: a press on control `i` (its corner when `resize`), then the drags.
  void BeginDrag(int i, bool resize, engine::Vector2 screen);
  void DragTo(engine::Vector2 screen);
  void EndDrag() { dragging_ = -1; }

  void Reflect(engine::Reflector& r) override;

 private:
  void Close();
  void BuildFrames();
  void PlaceFrames();
  void ShowSettingsPanel(bool shown);
  void ShowControls(bool shown);
  float CanvasScale(int i) const;  // pixels per canvas unit of control i

  bool editing_ = false;
  std::vector<engine::Ref<engine::RectTransform>> frames_;
  std::vector<TouchLayout::Placement> before_;
  std::vector<engine::Ref<engine::SceneObject>> shownForEditing_;
  int dragging_ = -1;
  bool resizing_ = false;
  engine::Vector2 pressAt_;
  TouchLayout::Placement pressPlacement_;
};

// A frame of the editor, or its corner: hands its pointer's press and drags to the editor.
class TouchLayoutFrame : public engine::Behaviour,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IDragHandler,
                         public engine::IInitializePotentialDragHandler {
 public:
  engine::Ref<TouchLayoutEditor> editor;
  int index = 0;
  bool resize = false;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
};

}  // namespace Tovik
