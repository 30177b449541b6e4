#include "engine/json.h"

namespace engine {

namespace {
// Records resolve scene paths against the live scene at once.
class RecordContext : public LoadContext {};
}  // namespace

bool Json::Apply(const std::string& text, const std::function<void(FieldList&)>& reflect, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    error = "expected a JSON object, got \"" + (text.size() > 60 ? text.substr(0, 57) + "..." : text) + "\"";
    return false;
  }
  RecordContext ctx;
  ctx.file = "(record)";
  try {
    FieldList fields;
    reflect(fields);
    ApplyFields(j, fields, ctx);
  } catch (const ContentError& e) {
    error = e.jsonPath() + ": " + e.message();
    return false;
  }
  return true;
}

}  // namespace engine
