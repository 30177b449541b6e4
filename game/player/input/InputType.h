#pragma once
// Which input source feeds the player: the on-screen touch controls or keyboard and mouse.
#include <string>
#include <vector>

#include "engine/reflect.h"

namespace Tovik {

enum class InputType : int { Mobile = 0, KeyboardMouse = 1 };

}  // namespace Tovik

namespace engine {
template <>
struct EnumNames<Tovik::InputType> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"Mobile", "KeyboardMouse"};
    return n;
  }
};
}  // namespace engine
