#pragma once
// JSON records: plain structs with Reflect(Reflector&), written with members in
// declaration order and no white space: {"isEating":true,"isMeatActive":true}.
// References are written as stable ids (asset id, scene object path) so they resolve again
// after a restart. Malformed text gives an empty record and a logged error.
#include <string>

#include "engine/log.h"
#include "engine/reflect.h"

namespace engine {

class Json {
 public:
  template <class T>
  static std::string ToJson(const T& record) {
    FieldList fields;
    const_cast<T&>(record).Reflect(fields);
    SaveContext ctx;
    // Text fields may hold any bytes; invalid UTF-8 is written as U+FFFD rather than refused.
    return FieldsToJson(fields, ctx).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  // Fills `record` from `text`. Members missing from the text keep the record's defaults;
  // on malformed text the record is reset to its defaults, an error is logged and false
  // is returned.
  template <class T>
  static bool FromJson(const std::string& text, T& record) {
    T fresh{};
    std::string error;
    if (!Apply(text, [&](FieldList& f) { fresh.Reflect(f); }, error)) {
      Log::Error("Malformed record " + detail::DemangledName(typeid(T)) + ": " + error);
      record = T{};
      return false;
    }
    record = std::move(fresh);
    return true;
  }
  template <class T>
  static T FromJson(const std::string& text) {
    T record{};
    FromJson(text, record);
    return record;
  }

 private:
  static bool Apply(const std::string& text, const std::function<void(FieldList&)>& reflect, std::string& error);
};

}  // namespace engine
