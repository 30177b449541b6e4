#pragma once
// Keeps values in the preferences store under the local key followed by the saver's own
// global key, and writes the store to disk after every save.
#include <string>

#include "player/save/ISaver.h"

namespace Tovik {

class PreferencesSaver : public ISaver {
 public:
  explicit PreferencesSaver(std::string globalSaveKey) : _globalSaveKey(std::move(globalSaveKey)) {}

  std::string GetKey(const std::string& localKey) const { return localKey + _globalSaveKey; }
  std::string StoredKey(const std::string& localKey) const override { return GetKey(localKey); }

 protected:
  void Store(const std::string& localKey, const engine::PrefValue& value) override;
  std::optional<engine::PrefValue> Read(const std::string& localKey, int typeIndex) const override;

 private:
  std::string _globalSaveKey;
};

}  // namespace Tovik
