#include "player/save/PreferencesSaver.h"

namespace Tovik {

using engine::Prefs;

void PreferencesSaver::Store(const std::string& localKey, const engine::PrefValue& value) {
  std::string key = GetKey(localKey);
  if (const int* i = std::get_if<int>(&value)) Prefs::SetInt(key, *i);
  else if (const float* f = std::get_if<float>(&value)) Prefs::SetFloat(key, *f);
  else Prefs::SetString(key, std::get<std::string>(value));
  Prefs::Save();
}

std::optional<engine::PrefValue> PreferencesSaver::Read(const std::string& localKey, int typeIndex) const {
  std::string key = GetKey(localKey);
  if (!Prefs::HasKey(key)) return std::nullopt;
  // The store keeps the type with the value: a key of another type reads as absent, with a
  // word in the log so a damaged store is noticed.
  switch (typeIndex) {
    case 0: {
      int probe = Prefs::GetInt(key, 0);
      if (probe != Prefs::GetInt(key, 1)) break;
      return engine::PrefValue(probe);
    }
    case 1: {
      float probe = Prefs::GetFloat(key, 0.0f);
      if (probe != Prefs::GetFloat(key, 1.0f)) break;
      return engine::PrefValue(probe);
    }
    default: {
      std::string probe = Prefs::GetString(key, "");
      if (probe != Prefs::GetString(key, "\x01")) break;
      return engine::PrefValue(probe);
    }
  }
  static const char* const kinds[] = {"an integer", "a float", "a string"};
  engine::Log::Error("Saved \"" + key + "\" is not " + kinds[typeIndex] + "; it is ignored");
  return std::nullopt;
}

}  // namespace Tovik
