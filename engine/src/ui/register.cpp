/*
 * Registers the UI component types under the names content uses, opens Dropdown's Show and Hide to
 * click calls, and gives ids under "sprites/" to the sprite loader.
 */
#include "engine/content.h"
#include "engine/ui.h"

namespace engine {

void RegisterUiTypes(ComponentRegistry& r) {
  r.Register<Canvas>("Canvas");
  r.Register<RectTransform>("RectTransform");
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<Outline>("Outline");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<EventSystem>("EventSystem");
  r.Register<Button>("Button");
  r.Register<Slider>("Slider");
  r.Register<Dropdown>("Dropdown").Method("Show", &Dropdown::Show).Method("Hide", &Dropdown::Hide);
  AssetDatabase::RegisterLoader("sprites/", &Sprite::LoadFromContent);
}

}  // namespace engine
