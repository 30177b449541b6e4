#pragma once
// Typed values kept under string keys. The value's type picks its encoding, tested in this
// order: int (and enums, as their int), float, string, bool (1 or 0), 2-vector (text "x:y"),
// a record with a field list (JSON text). Any other type does not compile.
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/reflect.h"

namespace Tovik {

// The kinds of value a saver keeps.
template <class T>
concept Savable = std::is_same_v<T, int> || std::is_enum_v<T> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, engine::Vector2> ||
                  (engine::Reflectable<T> && std::is_default_constructible_v<T>);

template <class>
inline constexpr bool kNotSavable = false;

class ISaver {
 public:
  virtual ~ISaver() = default;

  template <class T>
  ISaver& Save(const std::string& key, const T& value) {
    if constexpr (std::is_same_v<T, int>) {
      Store(key, engine::PrefValue(value));
    } else if constexpr (std::is_enum_v<T>) {
      Store(key, engine::PrefValue(static_cast<int>(value)));
    } else if constexpr (std::is_same_v<T, float>) {
      Store(key, engine::PrefValue(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
      Store(key, engine::PrefValue(value));
    } else if constexpr (std::is_same_v<T, bool>) {
      Store(key, engine::PrefValue(value ? 1 : 0));
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
      Store(key, engine::PrefValue(FloatText(value.x) + ":" + FloatText(value.y)));
    } else if constexpr (engine::Reflectable<T> && std::is_default_constructible_v<T>) {
      Store(key, engine::PrefValue(engine::Json::ToJson(value)));
    } else {
      static_assert(kNotSavable<T>, "ISaver keeps int, enums, float, std::string, bool, Vector2 and records with a field list");
    }
    return *this;
  }

  // Calls `callback` with the stored value; nothing when the key is absent or unreadable.
  template <class T>
  ISaver& Load(const std::string& key, const std::function<void(T)>& callback) {
    if constexpr (std::is_same_v<T, int> || std::is_enum_v<T> || std::is_same_v<T, bool>) {
      if (auto v = Fetch<int>(key)) {
        if constexpr (std::is_same_v<T, bool>) callback(*v != 0);
        else callback(static_cast<T>(*v));
      }
    } else if constexpr (std::is_same_v<T, float>) {
      if (auto v = Fetch<float>(key)) callback(*v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (auto v = Fetch<std::string>(key)) callback(*v);
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
      if (auto v = Fetch<std::string>(key)) {
        if (auto parsed = ParseVector2(*v)) callback(*parsed);
        else engine::Log::Error("Saved value \"" + *v + "\" under \"" + StoredKey(key) + "\" is not a 2-vector \"x:y\"");
      }
    } else if constexpr (engine::Reflectable<T> && std::is_default_constructible_v<T>) {
      if (auto v = Fetch<std::string>(key)) {
        T record{};
        if (engine::Json::FromJson(*v, record)) callback(record);
      }
    } else {
      static_assert(kNotSavable<T>, "ISaver keeps int, enums, float, std::string, bool, Vector2 and records with a field list");
    }
    return *this;
  }

  // The key the store holds for `localKey`.
  virtual std::string StoredKey(const std::string& localKey) const = 0;

  // "x:y", each in the shortest text that reads back as the same float.
  static std::string FloatText(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
  }
  static std::optional<engine::Vector2> ParseVector2(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    auto x = ParseFloat(text.substr(0, colon));
    auto y = ParseFloat(text.substr(colon + 1));
    if (!x || !y) return std::nullopt;
    return engine::Vector2(*x, *y);
  }

 protected:
  virtual void Store(const std::string& localKey, const engine::PrefValue& value) = 0;
  // The stored value when it is there and of that type.
  virtual std::optional<engine::PrefValue> Read(const std::string& localKey, int typeIndex) const = 0;

 private:
  template <class V>
  std::optional<V> Fetch(const std::string& key) const {
    constexpr int index = std::is_same_v<V, int> ? 0 : (std::is_same_v<V, float> ? 1 : 2);
    auto v = Read(key, index);
    if (!v) return std::nullopt;
    return std::get<V>(*v);
  }
  static std::optional<float> ParseFloat(const std::string& s) {
    float v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    auto res = std::from_chars(b, e, v);
    if (res.ec != std::errc() || res.ptr != e || s.empty()) return std::nullopt;
    return v;
  }
};

}  // namespace Tovik
