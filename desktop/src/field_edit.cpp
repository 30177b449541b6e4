// The inspector's edits go through the same field readers as scene files, so a value the
// loader would refuse is refused here too, with the same words.
#include <charconv>
#include <string>

#include "desktop/inspector.h"

namespace desktop {

namespace {

bool IsStringField(const engine::FieldInfo& field) { return field.typeName == "string"; }

}  // namespace

bool IsEditableField(const engine::FieldInfo& field) {
  const std::string& t = field.typeName;
  return field.fromJson && field.toJson && (t == "int" || t == "float" || t == "double" || t == "bool" || t == "string");
}

std::string FieldValueText(const engine::FieldInfo& field) {
  if (!field.toJson || !field.ptr) return "?";
  engine::OJson j = field.toJson(field.ptr, engine::SaveContext{});
  if (j.is_string() && IsStringField(field)) return j.get<std::string>();
  // A float as JSON carries the double's digits (1.7999999523); show the float's own shortest form.
  if (field.typeName == "float" && j.is_number()) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, j.get<float>()).ptr;
    return std::string(buf, end);
  }
  return j.dump();
}

std::string ApplyFieldValue(const engine::FieldInfo& field, const nlohmann::json& value, const std::string& where) {
  if (!IsEditableField(field) || !field.ptr) return where + ": a " + field.typeName + " field is not edited here";
  engine::LoadContext ctx;
  ctx.file = "inspector";
  ctx.path = {field.name};
  // A reader that fails part-way must not leave half a value behind.
  nlohmann::json before = field.toJson(field.ptr, engine::SaveContext{});
  try {
    field.fromJson(value, field.ptr, ctx);
    return "";
  } catch (const engine::ContentError& e) {
    try {
      field.fromJson(before, field.ptr, ctx);
    } catch (const engine::ContentError&) {
    }
    return where + ": " + e.message();
  }
}

std::string ApplyFieldText(const engine::FieldInfo& field, const std::string& text, const std::string& where) {
  if (IsStringField(field)) return ApplyFieldValue(field, nlohmann::json(text), where);
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) value = text;
  return ApplyFieldValue(field, value, where);
}

}  // namespace desktop
