#include "flow/Panel.h"

#include "engine/trace.h"

namespace flow {

void ShowPanel(engine::SceneObject* panel, bool visible) {
  if (!panel) return;
  panel->SetActive(visible);
  engine::Trace::Emit("ui", {{"panel", panel->name()}, {"visible", visible}});
}

}  // namespace flow
