#pragma once
// The off-screen target indicator: objectives carry a Target marker; every frame (phase 8) the
// indicator system works out, from the main camera, a box around each target on the screen or
// an arrow at the screen edge pointing towards it. The renderer draws the list; the headless
// runtime only keeps it, for the game and the tests to read.
//
// Screen pixels as everywhere: origin bottom left, y up. An arrow's angle is the direction it
// points in degrees, counter-clockwise from pointing right, in (-180, 180]: 0 right, 90 up,
// 180 left, -90 down.
// A target behind the camera gets its arrow on the side it lies on (the projection is mirrored),
// and one straight behind gets it at the bottom edge.
#include <optional>
#include <vector>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/runtime.h"

namespace engine {

// A marker on an objective.
class Target : public Behaviour {
 public:
  bool NeedBoxIndicator = true;    // show a box around the target while it is on screen
  bool NeedArrowIndicator = true;  // show an arrow at the screen edge while it is off screen

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;
};

enum class IndicatorKind { Box, Arrow };

struct Indicator {
  Ref<Target> target;
  IndicatorKind kind = IndicatorKind::Box;
  Vector2 screenPosition;   // box: the target's screen point; arrow: the point on the edge
  float angleDegrees = 0;   // arrows only
  float distance = 0;       // world units from the camera to the target
};

class OffScreenIndicator : public System {
 public:
  int frameOrder() const override { return 80; }
  void FrameUpdate(float dt) override;

  // This frame's indicators, in the order the targets were created.
  static const std::vector<Indicator>& indicators();
  // The indicator shown for `target` this frame, or null.
  static const Indicator* Find(const Target* target);
  // Takes `target`'s indicator off the screen until the next frame works them out again.
  static void Hide(const Target* target);
  // What `target` would show through `camera` now (switches, activity and all); none when it
  // shows nothing.
  static std::optional<Indicator> Compute(const Camera& camera, const Target& target);

  // Part of each half of the screen kept clear between the arrows and the edge.
  static inline float edgeMargin = 0.1f;

 private:
  friend class Target;
  std::vector<Ref<Target>> targets_;
  std::vector<Indicator> shown_;
};

}  // namespace engine
