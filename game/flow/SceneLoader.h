#pragma once
// The loading screen: loads `sceneToLoad` behind a bar that runs on game time for at least
// `loadTime` seconds, with a hint line that changes every 2 s.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class AsyncOperation;
class Image;
class Text;
}  // namespace engine

class SceneLoader : public engine::Behaviour {
 public:
  std::string sceneToLoad = "NextScene";            // each loading scene sets its own
  engine::Ref<engine::Image> progressBarImage;      // filled image, 0..1
  engine::Ref<engine::Text> percentageText;         // "0%" .. "100%"
  engine::Ref<engine::Text> randomText;             // the hint line
  float loadTime = 5.0f;                            // seconds the screen shows at least
  std::vector<std::string> loadingMessages;         // built before the first frame

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  // The bar's fraction after `timer` seconds: a loadTime of 0 or less is a finished bar.
  static float Progress(float timer, float loadTime);
  // "42%": the fraction × 100 rounded to the nearest integer, halves to the even one.
  static std::string PercentText(float progress);

 private:
  engine::Routine LoadSequence();
  engine::Routine MessageSequence();

  float timer_ = 0.0f;
  std::shared_ptr<engine::AsyncOperation> load_;
};
