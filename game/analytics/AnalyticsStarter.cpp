/*
 * Calls the analytics SDK's Initialize when this component awakes.
 */
#include "analytics/AnalyticsStarter.h"

#include "engine/services.h"

void AnalyticsStarter::Awake() { engine::Services::Analytics().Initialize(); }
