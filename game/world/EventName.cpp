/*
 * Exposes the funnel name to reflection under the key "funnelEventName".
 */
#include "world/EventName.h"

#include "engine/reflect.h"

void EventName::Reflect(engine::Reflector& r) { r.field("funnelEventName", funnelEventName); }
