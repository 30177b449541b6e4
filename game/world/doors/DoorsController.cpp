/*
 * Plays a fridge door's open and close clips in turn. ToggleDoor picks the clip by isOpen, passes
 * the matching sound and text to Feedback, then flips the flag and traces it. Feedback shows the
 * text and schedules ClearText to blank it.
 */
#include "world/doors/DoorsController.h"

#include "audio/SoundManager.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/reflect.h"
#include "engine/trace.h"
#include "world/inventory/InventoryManager.h"

void DoorsController::DoorTexts::Reflect(engine::Reflector& r) {
  r.field("enabled", enabled);          // default false
  r.field("openingText", openingText);  // default "Fridge door is opening..."
  r.field("closingText", closingText);  // default "Fridge door is closing..."
}

void DoorsController::Reflect(engine::Reflector& r) {
  r.field("openAnimation", openAnimation);    // clip name, default "OpenDoor"
  r.field("closeAnimation", closeAnimation);  // clip name, default "CloseDoor"
  r.field("doorSounds", doorSounds);          // {"enabled", "open", "close", ...}
  r.field("doorTexts", doorTexts);            // {"enabled", "openingText", "closingText"}
  r.field("isOpen", isOpen);                  // default false
}

void DoorsController::Start() { fridgeDoorAnimation = GetComponent<engine::Animation>(); }

void DoorsController::ToggleDoor() {
  // With no animation found at start the tap changes nothing: isOpen keeps its value and no sound
  // or text follows.
  if (!fridgeDoorAnimation) return;
  if (isOpen) {
    fridgeDoorAnimation->Play(closeAnimation);
    Feedback(doorSounds.close, doorTexts.closingText);
  } else {
    fridgeDoorAnimation->Play(openAnimation);
    Feedback(doorSounds.open, doorTexts.openingText);
  }
  // Flipped after the branch, so the old state chooses the clip and the trace carries the new one:
  // from false, openAnimation plays and true is traced.
  isOpen = !isOpen;
  engine::Trace::Emit("state", {{"object", name()}, {"field", "isOpen"}, {"value", isOpen}});
}

void DoorsController::Feedback(const engine::Ref<engine::AudioClip>& clip, const std::string& text) {
  // Sound and text have separate switches, so a silent door can still show its line.
  if (doorSounds.enabled && clip)
    if (SoundManager* sounds = SoundManager::instance.get()) sounds->Play(clip.get());
  if (!doorTexts.enabled) return;
  InventoryManager::Message(text);
  // Invoke finds the method by this string, so it must change along with the method's name.
  Invoke("ClearText", kClearTextSeconds);
}

void DoorsController::ClearText() { InventoryManager::Message(""); }
