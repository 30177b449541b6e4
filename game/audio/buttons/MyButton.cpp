#include "audio/buttons/MyButton.h"

#include "engine/ui.h"

void MyButton::Setup() {
  button = GetComponent<engine::Button>();
  // Through the virtual slot, so the most derived button answers.
  if (button) button->onClick.Add(this, &MyButton::OnButtonClick);
}
