/*
 * Switches a dig site between two looks: Start shows the untouched ground, and StartGroundDigging
 * replaces it with everything else.
 */
#include "tasks/GroundDigging.h"

#include "engine/reflect.h"
#include "flow/Panel.h"

void GroundDigging::Reflect(engine::Reflector& r) {
  r.field("main", main);
  r.field("Child", Child);
  r.field("Box", Box);
  r.field("Particle", Particle);
  r.field("isDigging", isDigging);  // default false
}

void GroundDigging::Start() {
  flow::ShowPanel(main, true);
  flow::ShowPanel(Box, false);
  flow::ShowPanel(Child, false);
  flow::ShowPanel(Particle, false);
}

void GroundDigging::StartGroundDigging() {
  // Repeat calls stop here, so the switch isn't run again.
  if (isDigging) return;
  flow::ShowPanel(main, false);
  flow::ShowPanel(Particle, true);
  flow::ShowPanel(Child, true);
  flow::ShowPanel(Box, true);
  isDigging = true;
}
