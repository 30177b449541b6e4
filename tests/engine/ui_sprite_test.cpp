/*
 * Checks how sprite ids become Sprite assets, using image files and a JSON manifest that are
 * written to disk at run time. The fixture points the global content root at a temporary folder
 * and empties the asset database before and after a test, so a load sees the files that test
 * wrote. Tests therefore write files first, load by id next, and then compare the sprite or the
 * error text. The last test takes the longer way round, through a scene whose Image component
 * names its sprite by id.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A tiny uncompressed 24-bit image file, enough for the loader to read its size.
void WriteBmp(const fs::path& file, int w, int h) {
  fs::create_directories(file.parent_path());
  // Rows in this format are padded to a multiple of four bytes. A width of 3 needs 9 bytes, and (9
  // + 3) / 4 * 4 gives 12.
  int row = (w * 3 + 3) / 4 * 4;
  // The 54 bytes are the 14-byte file header plus the 40-byte info header. A 3 by 2 image comes to
  // 54 + 12 * 2 = 78.
  int size = 54 + row * h;
  auto u32 = [](std::ofstream& o, int v) {
    // Low byte first, as the format requires whatever the host's own byte order.
    for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [](std::ofstream& o, int v) {
    o.put(static_cast<char>(v & 0xff));
    o.put(static_cast<char>((v >> 8) & 0xff));
  };
  std::ofstream o(file, std::ios::binary);
  o << "BM";
  u32(o, size);
  u32(o, 0);
  u32(o, 54);
  u32(o, 40);
  u32(o, w);
  u32(o, h);
  u16(o, 1);
  u16(o, 24);
  u32(o, 0);
  u32(o, row * h);
  u32(o, 2835);
  u32(o, 2835);
  u32(o, 0);
  u32(o, 0);
  for (int i = 0; i < row * h; ++i) o.put('\x7f');
}

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry puts the "sprites/" loader in place when it is first used.
    ComponentRegistry::Global();
    root = testsupport::MakeTempDir("ui_sprite_test_");
    fs::create_directories(root / "sprites");
    Content::SetRoot(root);
    // Cleared after the root has moved, so the tests start with no asset loaded from an earlier
    // root.
    AssetDatabase::Clear();
  }
  void TearDown() override {
    // Undone in reverse: the assets go first, then the root, and the folder is deleted last.
    AssetDatabase::Clear();
    Content::SetRoot({});
    fs::remove_all(root);
  }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded straight after.
    std::ofstream(root / relative) << text;
  }
  Sprite* Load(const std::string& id, std::string& error) {
    // The result is null for a failed load and also for an asset that is not a Sprite.
    return dynamic_cast<Sprite*>(AssetDatabase::Load(id, error));
  }

  testing::World world;
  fs::path root;
};

TEST_F(SpriteTest, FoundByManifestOrByImageFile) {
  WriteBmp(root / "sprites/keys/red.bmp", 3, 2);
  WriteBmp(root / "sprites/loose.bmp", 5, 7);
  // Paths are relative to the sprites folder. The two key entries share one image: the first takes
  // its 3 by 2 size from the file, the second overrides it. "block" has no image, and loose.bmp is
  // left out of the manifest on purpose.
  Write("sprites/sprites.json", R"({"sprites": {
    "key_red": {"file": "keys/red.bmp"},
    "big_key": {"file": "keys/red.bmp", "size": [48, 32]},
    "block": {"size": [64, 32], "pivot": [0, 0]}}})");
  std::string error;
  struct Case {
    const char* id;
    Vector2 size;
    bool hasFile;
  };
  const Case cases[] = {
      {"sprites/key_red", {3, 2}, true},
      {"sprites/big_key", {48, 32}, true},
      {"sprites/block", {64, 32}, false},
      {"sprites/loose", {5, 7}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Sprite* s = Load(c.id, error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->id, c.id);
    EXPECT_EQ(s->size, c.size);
    EXPECT_EQ(fs::exists(s->filePath()), c.hasFile);
  }
}

TEST_F(SpriteTest, BrokenSpritesGiveClearErrors) {
  WriteBmp(root / "sprites/good.bmp", 2, 2);
  Write("sprites/garbage.png", "this is no picture");
  struct Case {
    const char* manifest;  // null: no manifest file
    const char* id;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "sprites/none", "no sprite \"sprites/none\""},
      {nullptr, "sprites/garbage", "not an image"},
      {R"({"sprites": {"x": {}}})", "sprites/x", "needs a \"file\" or a positive \"size\""},
      {R"({"sprites": {"x": {"file": "missing.png"}}})", "sprites/x", "no image at"},
      {R"({"sprites": {"x": {"file": "good.bmp", "colour": 1}}})", "sprites/x", "unknown field \"colour\""},
      {R"({"sprites": {"x": {"file": "good.bmp"}}, "sprite": {}})", "sprites/x", "$.sprite: unknown member \"sprite\""},
      {R"({"sprites": {"x": 5}})", "sprites/x", "$.sprites.x: expected {\"file\": \"name.png\"} or"},
      {R"({"sprites": {"x": {"file": 5}}})", "sprites/x", "$.sprites.x.file: expected a string, got 5"},
      {R"({"sprites": {"x": {"size": "big"}}})", "sprites/x", "$.sprites.x.size"},
      {R"({"sprites": [1, 2]})", "sprites/x", "$.sprites"},
      {R"({"sprites": )", "sprites/x", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + std::string(" ") + (c.manifest ? c.manifest : "(no manifest)"));
    // The image files stay for the whole table and only the manifest changes. Removing a file that
    // is not there is no error, which the first pass relies on.
    fs::remove(root / "sprites/sprites.json");
    if (c.manifest) Write("sprites/sprites.json", c.manifest);
    // Most cases reuse the id "sprites/x", so nothing from the previous case may stay loaded.
    AssetDatabase::Clear();
    std::string error;
    EXPECT_EQ(Load(c.id, error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(SpriteTest, SceneImagesTakeSpritesByIdAndAMissingOneFailsTheLoad) {
  WriteBmp(root / "sprites/knob.bmp", 4, 4);
  // The argument is the JSON of a whole component, pasted in after the RectTransform.
  auto scene = [](const std::string& image) {
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Knob", "components": [{"type": "RectTransform"}, )" + image + "]}]}]}";
  };
  ASSERT_TRUE(world.LoadSceneJson(scene(R"({"type": "Image", "sprite": "sprites/knob", "imageType": "Filled",
                                            "fillAmount": 1.5})")))
      << world.error();
  auto* image = world.Find("Canvas/Knob")->GetComponent<Image>();
  ASSERT_NE(image->sprite.get(), nullptr);
  EXPECT_EQ(image->sprite->size, Vector2(4, 4));
  EXPECT_EQ(image->type, ImageType::Filled);
  // The scene asks for 1.5, and the amount is clamped to 1.
  EXPECT_EQ(image->fillAmount(), 1.0f);
  image->SetNativeSize();
  EXPECT_EQ(image->rectTransform()->rect().size(), Vector2(4, 4));

  // The message has to name both the field and the missing id, so that an author can find the spot
  // in the scene.
  EXPECT_FALSE(world.LoadSceneJson(scene(R"({"type": "Image", "sprite": "sprites/nope"})")));
  EXPECT_NE(world.error().find("sprite"), std::string::npos) << world.error();
  EXPECT_NE(world.error().find("sprites/nope"), std::string::npos) << world.error();
}

}  // namespace
}  // namespace engine
