/*
 * Runs the loading screen as two routines started side by side. LoadSequence loads the next scene
 * in the background but holds it back until a bar driven by elapsed game time is full, while
 * MessageSequence keeps swapping the hint line. The bar shows time waited, not how much of the
 * scene has loaded.
 */
#include "flow/SceneLoader.h"

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"

namespace {
constexpr float kMessageInterval = 2.0f;  // seconds each hint line stays

const std::vector<std::string>& HintLines() {
  static const std::vector<std::string> lines = {
      "Parents are watching...",
      "Sneak out quietly...",
      "Avoid detention...",
      "Don\u2019t get caught...",
      "Parents will punish...",
      "Escape before it\u2019s too late...",
      "Footsteps approaching...",
      "Run before they find you...",
      "Silence is your only friend...",
      "Time is running out...",
      "You\u2019re almost out... or are you?",
      "They\u2019re closer than you think...",
      "Every second counts...",
      "Don\u2019t look back...",
      "The punishment is severe...",
      "Parents will be furious...",
      "Hide before they see you...",
      "Eyes are everywhere...",
      "The door is closing fast...",
      "Escape or face the consequences...",
      "Whispers in the dark...",
  };
  return lines;
}
}  // namespace

void SceneLoader::Reflect(engine::Reflector& r) {
  r.field("sceneToLoad", sceneToLoad);            // scene name, default "NextScene"
  r.field("progressBarImage", progressBarImage);  // Image with imageType "Filled"
  r.field("percentageText", percentageText);      // Text
  r.field("randomText", randomText);              // Text
  r.field("loadTime", loadTime);                  // seconds, default 5
}

void SceneLoader::Start() {
  // Filled before MessageSequence starts, since that routine picks from this list; anything
  // already in it is replaced.
  loadingMessages = HintLines();
  StartRoutine(LoadSequence());
  StartRoutine(MessageSequence());
}

float SceneLoader::Progress(float timer, float loadTime) {
  // A zero or negative time would divide into NaN or a negative bar: nothing to wait for.
  if (!(loadTime > 0.0f)) return 1.0f;
  // With loadTime 5, 2 s gives 0.4, and 7 s is clamped to 1.
  return engine::Mathf::Clamp01(timer / loadTime);
}

std::string SceneLoader::PercentText(float progress) {
  return std::to_string(engine::Mathf::RoundToInt(progress * 100.0f)) + "%";
}

engine::Routine SceneLoader::LoadSequence() {
  load_ = engine::SceneManager::LoadSceneAsync(sceneToLoad);
  // Without this the scene could take over as soon as it was loaded, cutting the screen shorter
  // than loadTime.
  load_->allowSceneActivation = false;
  timer_ = 0.0f;
  // A load slower than loadTime keeps the loop going with the bar resting at 100%.
  while (!load_->isDone) {
    timer_ += engine::Time::deltaTime;
    const float progress = Progress(timer_, loadTime);
    if (progressBarImage) progressBarImage->setFillAmount(progress);
    if (percentageText) percentageText->setText(PercentText(progress));
    // This only permits the switch; the scene still has to finish loading.
    if (progress >= 1.0f) load_->allowSceneActivation = true;
    co_await engine::NextFrame{};
  }
}

engine::Routine SceneLoader::MessageSequence() {
  while (true) {
    // Each draw is independent, so the same line may come up twice in a row.
    const int pick = engine::Random::Range(0, static_cast<int>(loadingMessages.size()));
    if (randomText && !loadingMessages.empty()) randomText->setText(loadingMessages[static_cast<size_t>(pick)]);
    co_await engine::WaitForSeconds{kMessageInterval};
  }
}
