#pragma once
// The test ads of the desktop game: whatever the local ad simulators show is drawn over the
// game as the player would see a test ad. A full-screen ad ("Test interstitial", "Test
// rewarded video", ...) covers the screen with its countdown and a close button (closing
// before the end gives no reward); a banner is a strip at its edge of the screen.
#include <string>

#include "engine/object.h"
#include "engine/runtime.h"

namespace engine {
class Text;
}

namespace desktop {

class AdOverlay : public engine::System {
 public:
  // After the UI layout (60), before the frame is drawn.
  int frameOrder() const override { return 65; }
  void FrameUpdate(float dt) override;

 private:
  void Build();
  static void SetText(engine::Text* text, const std::string& value);

  engine::Ref<engine::SceneObject> root_, fullScreen_, banner_;
  engine::Ref<engine::Text> title_, detail_, countdown_, bannerText_;
};

}  // namespace desktop
