/*
 * Passes a panel and its wanted visibility straight to engine::ShowUi.
 */
#include "flow/Panel.h"

#include "engine/ui.h"

namespace flow {

void ShowPanel(engine::SceneObject* panel, bool visible) { engine::ShowUi(panel, visible); }

}  // namespace flow
