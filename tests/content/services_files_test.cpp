// The shipped services files read without an error, and their remote values files too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content.h"
#include "engine/services_config.h"

namespace {

// A file that cannot be opened comes back as an empty string; nothing is reported here.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServicesFilesTest, EveryShippedServicesFileReads) {
  std::vector<std::filesystem::path> files = {engine::Content::Path("services.json")};
  // A remote values file such as a.remote.json has the stem a.remote, so it is passed over here
  // and read below through the config that names it.
  for (auto& e : std::filesystem::directory_iterator(engine::Content::Path("services")))
    if (e.path().extension() == ".json" && e.path().stem().extension() != ".remote") files.push_back(e.path());
  // services.json is always in the list, so two means the folder gave at least one more.
  ASSERT_GE(files.size(), 2u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    engine::ServicesConfigResult r = engine::ParseServicesConfig(Read(file), file.parent_path());
    ASSERT_TRUE(r.config) << r.error;
    if (r.config->remote.source == engine::RemoteScript::Source::File) {
      std::string error;
      EXPECT_TRUE(engine::ParseRemoteValues(Read(r.config->remote.file), error)) << r.config->remote.file << ": " << error;
    }
  }
}

}  // namespace
