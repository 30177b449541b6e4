// A scripted input file for the sim: parsed whole, then played into the scripted device.
#include <string_view>

#include "engine/input.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUp();
  std::string error;
  auto script = engine::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                           "fuzz.jsonl", error);
  if (!script) return 0;
  for (int frame = 1; frame <= 4; ++frame) script->Apply(frame, frame / 60.0);
  engine::Input::NewFrame(1.0f / 60.0f);
  engine::Input::NewFrame(1.0f / 60.0f);  // touches that ended are let go
  return 0;
}
