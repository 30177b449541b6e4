/*
 * Swaps two book panels as an object tagged "Player" enters and leaves the trigger, with a sound
 * for each change. Start opens the book at once when both panels are set; leaving shows the
 * closing panel and schedules DisableBook to hide it.
 */
#include "tasks/StartBookTrigger.h"

#include "engine/physics.h"
#include "engine/reflect.h"
#include "flow/GameManager.h"
#include "flow/Panel.h"
#include "tasks/TaskSounds.h"

namespace {
constexpr float kCloseTime = 0.3f;  // seconds the closing book shows

}  // namespace

void StartBookTrigger::Reflect(engine::Reflector& r) {
  r.field("OpeningBook", OpeningBook);
  r.field("ClosingBook", ClosingBook);
}

void StartBookTrigger::Start() {
  if (OpeningBook && ClosingBook) Open();
}

void StartBookTrigger::Open() {
  tasks::PlayClip(&SoundsData::_BookOpenSound);
  flow::ShowPanel(OpeningBook, true);
  flow::ShowPanel(ClosingBook, false);
}

void StartBookTrigger::OnTriggerEnterAction(engine::Collider& other) {
  if (!other.gameObject()->CompareTag("Player")) return;
  // Start may have opened the book already, so an active panel is left alone and its sound is not
  // replayed.
  if (OpeningBook && !OpeningBook->activeSelf()) Open();
}

void StartBookTrigger::OnTriggerExitAction(engine::Collider& other) {
  if (!other.gameObject()->CompareTag("Player") || !OpeningBook || !ClosingBook) return;
  flow::ShowPanel(OpeningBook, false);
  flow::ShowPanel(ClosingBook, true);
  Invoke("DisableBook", kCloseTime);
}

void StartBookTrigger::DisableBook() {
  tasks::PlayClip(&SoundsData::_BookClosedSound);
  flow::ShowPanel(ClosingBook, false);
}
