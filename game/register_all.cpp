#include "register_all.h"

namespace game {
void RegisterAll(engine::ComponentRegistry&) {}
}
