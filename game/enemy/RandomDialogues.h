#pragma once
// The mother's ambient lines at random intervals, held back while scripted speech runs.
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/routine.h"

class RandomDialogues : public engine::Behaviour {
 public:
  std::vector<std::string> dialogues;                         // ambient lines
  std::vector<engine::Ref<engine::AudioClip>> dialogueSounds;  // clip per line, same index
  float _DurationMinTime = 0.0f;  // seconds, shortest pause before a line
  float _DurationMaxTime = 0.0f;  // seconds, longest pause before a line
  bool waitForDialog = false;     // while set no ambient line starts

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void ClearText();

 private:
  engine::Routine Lines();
};
