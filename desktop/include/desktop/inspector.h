#pragma once
// The developer inspector (--inspector): an overlay that lists the scene's objects as a tree
// and, for the one picked, its components with their reflected fields, some editable in place.
#include <SDL.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/reflect.h"
#include "engine/runtime.h"

namespace desktop {

// ---- field editing, apart from the overlay so that it can be tested without a window ----

// Ints, floats, doubles, bools and strings are edited in place; everything else is shown only.
bool IsEditableField(const engine::FieldInfo& field);
// The field's value as the inspector shows it: its JSON, except that a string is shown bare.
std::string FieldValueText(const engine::FieldInfo& field);
// Sets the field from `value` through the field's own reader. Returns "" when it took, else the
// content error text; the field then keeps the value it had. `where` names the field in errors
// ("House/Mother > FemaleAI > timer").
std::string ApplyFieldValue(const engine::FieldInfo& field, const nlohmann::json& value, const std::string& where);
// The same from what was typed in an edit box: bare text for a string field, JSON for the
// others (text that is not JSON reaches the reader as a string, so the error names the type).
std::string ApplyFieldText(const engine::FieldInfo& field, const std::string& text, const std::string& where);

// ---- the overlay ----

class Inspector : public engine::System {
 public:
  // False when the game was built without Dear ImGui: there is no overlay then.
  static bool Available();

  Inspector();
  ~Inspector() override;

  // Draws after the renderer and its canvases.
  int frameOrder() const override { return 2000; }
  // Needs the window's OpenGL context to be current. False with `error` when it cannot start.
  bool Open(SDL_Window* window, std::string& error);
  // Frees the overlay's GL objects; call while the context is still current.
  void Close();
  // Feeds a window event to the overlay. True when the overlay keeps it: mouse events while the
  // pointer is over it, keys while one of its edit boxes has the focus.
  bool Handle(const SDL_Event& event);
  void Render() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
