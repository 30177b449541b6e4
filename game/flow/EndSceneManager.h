#pragma once
// The ending scene: every saved preference is erased as it opens, the ending timeline plays,
// then the victory text with Restart and Quit.
#include "engine/object.h"

namespace engine {
class PlayableDirector;
}

class EndSceneManager : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> _restartbtn;               // hidden until the timeline stops
  engine::Ref<engine::SceneObject> _quitbtn;
  engine::Ref<engine::SceneObject> _victoryTxt;
  engine::Ref<engine::PlayableDirector> _endtimelineDirector;  // plays by itself as the scene opens

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  void OnTimeLineEnd(engine::PlayableDirector* timeline);
  // Button targets.
  void Restart();
  void Quit();
};
