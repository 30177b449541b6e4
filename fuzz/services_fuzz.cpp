// The services file (content/services.json): what the local ad, configuration and analytics
// simulators do. Read as the game reads it at start-up, then applied.
#include <string_view>

#include "engine/services.h"
#include "engine/services_config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUp();
  engine::ServicesConfigResult result =
      engine::ParseServicesConfig(std::string_view(reinterpret_cast<const char*>(data), size), fuzz::ContentRoot());
  if (result.config) engine::Services::Configure(*result.config);
  std::string error;
  engine::ParseRemoteValues(std::string_view(reinterpret_cast<const char*>(data), size), error);
  return 0;
}
