#pragma once
// The UI's part of the frame: it keeps the canvases, rectangles and event systems of the live
// objects, lays the rectangles out, and sends pointer events right after input is read.
#include <vector>

#include "engine/runtime.h"
#include "engine/ui.h"

namespace engine {

class UiSystem : public System {
 public:
  int frameOrder() const override { return 60; }
  void OnSceneLoaded(const nlohmann::json&) override { Layout(); }
  void AfterInput() override;
  // After the frame's updates: rectangles changed by game code report their new size.
  void FrameUpdate(float) override { Layout(); }

  // Lays out every rectangle: writes the Transforms and tells behaviours of rectangles whose
  // size changed. Reads call it, so a value set is seen at once.
  void Layout();
  // Something the layout cannot see by itself changed (rectangles or canvases came or went).
  void MarkDirty() { dirty_ = true; }

  // A graphic in draw order and whether pointers may hit it.
  struct DrawEntry {
    Graphic* graphic;
    bool blocksRaycasts;
    int depth;
    int sortingOrder;
  };
  std::vector<DrawEntry> DrawList();
  std::vector<Canvas*> SortedRootCanvases();
  void Raycast(Vector2 screen, std::vector<RaycastResult>& out);

  std::vector<Canvas*> canvases;
  std::vector<RectTransform*> rects;
  std::vector<EventSystem*> eventSystems;
  int nextCanvasOrder = 1;

 private:
  bool NeedsLayout() const;
  Rect Resolve(RectTransform* rt, std::vector<RectTransform*>& changed);
  Rect ParentRect(RectTransform* rt, std::vector<RectTransform*>& changed);
  void DriveCanvas(Canvas* c);
  int pass_ = 0;
  bool inPass_ = false;
  bool dirty_ = true;
  Vector2 lastScreen_{-1, -1};
  bool warnedNoEventSystem_ = false;
  bool warnedTwoEventSystems_ = false;
};

// The UI system when it exists (never creates it: safe while objects are being freed).
UiSystem* FindUi();
UiSystem& Ui();

template <class T>
void EraseFrom(std::vector<T*>& v, const T* item) {
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it == item) {
      v.erase(it);
      return;
    }
}

}  // namespace engine
