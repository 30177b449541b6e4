#include "enemy/RandomDialogues.h"

#include "audio/SoundManager.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "flow/UI_Manager.h"

void RandomDialogues::Reflect(engine::Reflector& r) {
  r.field("dialogues", dialogues);                // list of lines
  r.field("dialogueSounds", dialogueSounds);      // list of clip ids, one per line
  r.field("_DurationMinTime", _DurationMinTime);  // seconds, default 0
  r.field("_DurationMaxTime", _DurationMaxTime);  // seconds, default 0
  r.field("waitForDialog", waitForDialog);        // default false
}

void RandomDialogues::Start() {
  waitForDialog = false;
  // A line without its clip would index past the sounds, so that counts as unassigned too.
  if (dialogues.empty() || dialogueSounds.size() < dialogues.size()) {
    engine::Log::Error("Please assign dialogues and sounds to the arrays in the inspector.");
    return;
  }
  StartRoutine(Lines());
}

void RandomDialogues::ClearText() { UI_Manager::WriteDialogue(""); }

engine::Routine RandomDialogues::Lines() {
  while (true) {
    co_await engine::WaitForSeconds{engine::Random::Range(_DurationMinTime, _DurationMaxTime)};
    if (waitForDialog) {
      // Skipped, not postponed.
      co_await engine::NextFrame{};
      continue;
    }
    const auto index = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(dialogues.size())));
    UI_Manager::WriteDialogue(dialogues[index]);
    engine::AudioClip* clip = dialogueSounds[index].get();
    if (SoundManager::instance) SoundManager::instance->Play(clip);
    co_await engine::WaitForSeconds{clip ? clip->length : 0.0f};
    ClearText();
    co_await engine::NextFrame{};
  }
}
