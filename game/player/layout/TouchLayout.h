#pragma once
// Where the player wants his touch controls: each listed control can be moved and resized, and
// the layout he saved is put back when the scene starts. Nothing is saved until he does, so the
// scene's own layout holds by default. Each moved or resized control is kept under
// "<object name>TouchLayout" as "x:y:size" (its anchored position in canvas units and its scale);
// a control back at its place has no key. An unreadable key leaves that control where the scene
// puts it, with a warning. A control is always kept whole on the screen, also after the window
// changes size.
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace Tovik {

class TouchLayout : public engine::Behaviour {
 public:
  struct Control {
    engine::Ref<engine::RectTransform> rect;
    std::string label;  // its name on the layout editor's frame
    void Reflect(engine::Reflector& r);
  };
  struct Placement {
    engine::Vector2 position;  // anchored position, canvas units
    float size = 1;            // scale
  };
  static constexpr float kMinSize = 0.5f;
  static constexpr float kMaxSize = 2.0f;

  std::vector<Control> controls;

  void Start() override;
  void Update() override;

  int count() const { return static_cast<int>(controls.size()); }
  engine::RectTransform* Rect(int i) const;
  const std::string& Label(int i) const { return controls[static_cast<size_t>(i)].label; }
  std::string Key(int i) const;
  Placement Get(int i) const;
  // Both keep the control whole on the screen; the size is held to kMinSize..kMaxSize.
  void MoveTo(int i, engine::Vector2 anchoredPosition);
  void SetSize(int i, float size);
  bool IsDefault(int i) const;
  // Every control back where the scene puts it (saved only by Save).
  void ResetToDefault();
  std::vector<Placement> Snapshot() const;
  void Restore(const std::vector<Placement>& placements);
  // Writes the keys of the moved or resized controls and deletes the others', then the store.
  void Save();
  // Puts the saved layout back; unreadable keys warn and leave their control as it is.
  void Load();

  void Reflect(engine::Reflector& r) override;

 private:
  void Record();  // the scene's layout, once
  void Apply(int i, Placement p);
  void KeepOnScreen(int i);
  std::vector<Placement> defaults_;
  engine::Vector2 lastScreen_;
};

}  // namespace Tovik
