// A JSON record as the saved game keeps them: read into a record of every field kind, then
// written and read back, which must succeed. (Not the same text: an orientation is written as
// Euler angles, which are not unique.)
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/reflect.h"
#include "fuzz_support.h"

namespace {
enum class Mood { Calm, Cross, Furious };

struct Place {
  engine::Vector3 position;
  engine::Quaternion rotation;
  void Reflect(engine::Reflector& r) {
    r.field("position", position);
    r.field("rotation", rotation);
  }
};

struct Record {
  int count = 0;
  float seconds = 0;
  double total = 0;
  bool done = false;
  std::string name;
  Mood mood = Mood::Calm;
  engine::Vector2 stick;
  engine::Color tint;
  std::vector<int> keys;
  std::vector<Place> places;
  void Reflect(engine::Reflector& r) {
    r.field("count", count);
    r.field("seconds", seconds);
    r.field("total", total);
    r.field("done", done);
    r.field("name", name);
    r.field("mood", mood);
    r.field("stick", stick);
    r.field("tint", tint);
    r.field("keys", keys);
    r.field("places", places);
  }
};
}  // namespace

template <>
struct engine::EnumNames<Mood> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"Calm", "Cross", "Furious"};
    return n;
  }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUp();
  const std::string text(reinterpret_cast<const char*>(data), size);
  Record record;
  if (!engine::Json::FromJson(text, record)) return 0;
  const std::string written = engine::Json::ToJson(record);
  Record back;
  if (!engine::Json::FromJson(written, back)) __builtin_trap();
  if (back.count != record.count || back.keys != record.keys || back.name.size() > written.size()) __builtin_trap();
  return 0;
}
