// The remote-services bootstrap: one instance, found or made on first use, ready once the
// dependency check says so.
#include <gtest/gtest.h>

#include "ads/RemoteServicesBootstrap.h"
#include "engine/services.h"
#include "engine/services_config.h"
#include "game_world.h"

namespace {

// Sets the answer of the dependency check and has it come after 0.1 s. Both tests call this before
// any bootstrap exists, then step 0.3 s so that the answer is in.
void UseStatus(const std::string& status) {
  engine::ServicesConfig config;
  config.bootstrap.status = status;
  config.bootstrap.delay = 0.1;
  engine::Services::Configure(config);
}

TEST(RemoteServicesBootstrapTest, MadeOnFirstUseWhenNoSceneHasOneAndReadyAfterTheCheck) {
  gametest::GameWorld world;
  UseStatus("Available");
  // Has to come before the first Instance() call, which creates the object and would hide whether
  // Ready() had done so.
  EXPECT_FALSE(RemoteServicesBootstrap::Ready()) << "asking whether it is ready makes none";
  EXPECT_EQ(world.Find("RemoteServicesBootstrap"), nullptr);
  RemoteServicesBootstrap& made = RemoteServicesBootstrap::Instance();
  EXPECT_NE(world.Find("RemoteServicesBootstrap"), nullptr);
  EXPECT_EQ(&RemoteServicesBootstrap::Instance(), &made);
  world.StepSeconds(0.3f);
  EXPECT_TRUE(made.servicesInitialized);
  EXPECT_TRUE(RemoteServicesBootstrap::Ready());
  auto events = world.trace().OfKind("analytics");
  // Exactly one event, sent because the check passed. The failing case below expects none.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["name"], "login");
}

TEST(RemoteServicesBootstrapTest, TheSceneCopyIsFoundALaterOneGoesAndAFailedCheckStaysNotReady) {
  gametest::GameWorld world;
  UseStatus("UnavailableMissing");
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "First", "components": [{"type": "RemoteServicesBootstrap"}]},
    {"name": "Second", "components": [{"type": "RemoteServicesBootstrap"}]}]})"));
  world.StepSeconds(0.3f);
  // An object made on demand is called RemoteServicesBootstrap, so the name First proves that the
  // scene's copy was found and no new one was made.
  EXPECT_EQ(RemoteServicesBootstrap::Instance().gameObject()->name(), "First");
  EXPECT_EQ(world.Find("Second"), nullptr);
  EXPECT_FALSE(RemoteServicesBootstrap::Ready());
  // The status text is kept as it came, so a caller can tell why the services are not ready.
  EXPECT_EQ(RemoteServicesBootstrap::Instance().dependencyStatus, "UnavailableMissing");
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "UnavailableMissing"));
  EXPECT_TRUE(world.trace().OfKind("analytics").empty());
}

}  // namespace
