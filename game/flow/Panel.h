#pragma once
// Showing and hiding a scene object the player sees (a panel, a button, a title, a prop),
// traced once in the one form of engine::TraceUi. Absent objects are skipped.
#include "engine/object.h"

namespace flow {

void ShowPanel(engine::SceneObject* panel, bool visible);
inline void ShowPanel(const engine::Ref<engine::SceneObject>& panel, bool visible) { ShowPanel(panel.get(), visible); }

}  // namespace flow
