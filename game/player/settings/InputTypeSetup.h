#pragma once
// Binds the input-type dropdown to the input-type property and, if asked, keeps the choice.
#include <memory>

#include "engine/object.h"
#include "engine/ui.h"
#include "player/save/ISaver.h"
#include "player/input/InputType.h"
#include "player/input/ReactiveProperty.h"

namespace Tovik {

class InputTypeSetup {
 public:
  engine::Ref<engine::Dropdown> inputTypeDropdown;
  bool isSaveInputType = false;

  InputTypeSetup() = default;
  ~InputTypeSetup();
  // Copies carry the configured fields only.
  InputTypeSetup(const InputTypeSetup& o) { *this = o; }
  InputTypeSetup& operator=(const InputTypeSetup& o);

  void Initialize(std::shared_ptr<ReactiveProperty<InputType>> currentInputType);

  void Reflect(engine::Reflector& r);

 private:
  void Load();
  void OnDropdownChanged(int index);
  void RemoveListener();

  std::shared_ptr<ReactiveProperty<InputType>> _currentInputType;
  std::shared_ptr<ISaver> _saver;
  int token_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tovik
