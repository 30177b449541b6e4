/*
 * Fills a set of reflected fields from a JSON object given as text, and turns a parse, shape or
 * field error into a message and a false return.
 */
#include "engine/json.h"

#include "engine/content.h"

namespace engine {

namespace {
// Records resolve scene paths against the live scene at once.
class RecordContext : public LoadContext {};
}  // namespace

bool Json::Apply(const std::string& text, const std::function<void(FieldList&)>& reflect, std::string& error) {
  std::string why;
  std::optional<nlohmann::json> j = Content::ParseJson(text, why);
  if (!j || !j->is_object()) {
    error = "expected a JSON object, got \"" + (text.size() > 60 ? text.substr(0, 57) + "..." : text) + "\"" +
            (j ? "" : " (" + why + ")");
    return false;
  }
  RecordContext ctx;
  ctx.file = "(record)";
  try {
    FieldList fields;
    reflect(fields);
    // Fields are set one by one, so those applied before a failing key keep their new values.
    ApplyFields(*j, fields, ctx);
  } catch (const ContentError& e) {
    error = e.jsonPath() + ": " + e.message();
    return false;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace engine
