// Sprites by id "sprites/<name>", from the sprite manifest or an image file beside it.
#include <system_error>

#include "engine/ui.h"

// Static linkage keeps this copy of the image reader private to the sprite loader.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace engine {

namespace {
constexpr const char* kPrefix = "sprites/";

bool ImageSize(const std::filesystem::path& file, Vector2& size, std::string& error) {
  int w = 0, h = 0, comp = 0;
  // stbi_info reads the dimensions from the header without decoding the pixels.
  if (!stbi_info(file.string().c_str(), &w, &h, &comp)) {
    const char* why = stbi_failure_reason();
    error = file.string() + ": not an image this game can read (" + (why ? why : "unknown format") + ")";
    return false;
  }
  size = {static_cast<float>(w), static_cast<float>(h)};
  return true;
}
}  // namespace

std::filesystem::path Sprite::filePath() const {
  // A sprite described by its size alone has no file, and its path is empty too.
  return file.empty() ? std::filesystem::path() : Content::Path(std::string(kPrefix) + file);
}

void Sprite::Reflect(Reflector& r) {
  r.field("file", file);                    // image file relative to content/sprites/
  r.field("size", size);                    // [w, h] pixels; default: the image's size
  r.field("pivot", pivot);                  // default [0.5, 0.5]
  r.field("pixelsPerUnit", pixelsPerUnit);  // default 100
}

namespace {
// The manifest's entry for `name`, read into `sprite`; false when the manifest does not list it.
bool ReadListed(const nlohmann::json& manifest, const std::string& name, Sprite& sprite, LoadContext& ctx) {
  ctx.Object(manifest, "{\"sprites\": {sprite name: {\"file\", \"size\"}}}");
  ctx.OnlyKeys(manifest, {"comment", "sprites"});
  // Points into the manifest, so the caller's JSON has to outlive its use here.
  const nlohmann::json* entry = nullptr;
  ctx.Required(manifest, "sprites", "missing: an object of sprite name to {\"file\", \"size\"}",
               [&](const nlohmann::json& all) {
                 entry = LoadContext::Member(ctx.Object(all, "an object of sprite name to {\"file\", \"size\"}"),
                                             name.c_str());
               });
  if (!entry) return false;
  // The two scopes put "sprites" and the sprite's name into the path that error messages report.
  LoadContext::Scope sprites(ctx, "sprites");
  LoadContext::Scope at(ctx, name);
  ctx.Object(*entry, "{\"file\": \"name.png\"} or {\"size\": [w, h]}");
  FieldList fields;
  sprite.Reflect(fields);
  ApplyFields(*entry, fields, ctx);
  // Checked after the fields are applied: without an image to measure, both sides of the size must
  // be given and above zero.
  if (sprite.file.empty() && (sprite.size.x <= 0 || sprite.size.y <= 0))
    ctx.Fail("a sprite needs a \"file\" or a positive \"size\"");
  if (sprite.file.empty()) return true;
  LoadContext::Scope file(ctx, "file");
  auto path = sprite.filePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) ctx.Fail("no image at " + path.string());
  std::string error;
  // A size in the manifest wins and the image is not measured, though it must still exist. An
  // entry with only a file, whose image is 64 x 32, gets the size (64, 32).
  if (!LoadContext::Member(*entry, "size") && !ImageSize(path, sprite.size, error)) ctx.Fail(error);
  return true;
}
}  // namespace

std::unique_ptr<Asset> Sprite::LoadFromContent(const std::string& id, std::string& error) {
  // "sprites/coin" and plain "coin" both look up "coin", while the sprite keeps the id as it was
  // asked for.
  std::string name = id.rfind(kPrefix, 0) == 0 ? id.substr(std::char_traits<char>::length(kPrefix)) : id;
  auto sprite = std::make_unique<Sprite>();
  sprite->id = id;
  std::error_code ec;
  auto manifest = Content::Path("sprites/sprites.json");
  if (std::filesystem::exists(manifest, ec)) {
    auto j = Content::ReadJson(manifest, error);
    // A manifest that exists but cannot be read ends the load; the image files are tried only when
    // there is no manifest or it does not list the name.
    if (!j) return nullptr;
    LoadContext ctx;
    ctx.file = manifest.string();
    try {
      if (ReadListed(*j, name, *sprite, ctx)) return sprite;
    } catch (const std::exception& e) {
      error = DescribeError(e, ctx.file);
      return nullptr;
    }
  }
  // The order decides when several files share a name: coin.png is taken before coin.jpg.
  for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".tga"}) {
    auto path = Content::Path(std::string(kPrefix) + name + ext);
    if (!std::filesystem::exists(path, ec)) continue;
    sprite->file = name + ext;
    // The first file that exists is final. If it is unreadable the load fails instead of trying
    // the next extension.
    if (!ImageSize(path, sprite->size, error)) return nullptr;
    return sprite;
  }
  error = "no sprite \"" + id + "\": list it in content/sprites/sprites.json or add content/sprites/" + name + ".png";
  return nullptr;
}

}  // namespace engine
