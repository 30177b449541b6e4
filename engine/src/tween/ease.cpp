/*
 * Maps a tween's progress, 0 to 1, to the eased fraction of the way from start to target. It keeps
 * no state; one switch picks the curve. The Back and Elastic curves leave the 0..1 range on the
 * way, so callers must blend without clamping if the overshoot is to show.
 */
#include <cmath>

#include "engine/tween.h"

namespace engine {

float EaseValue(Ease ease, float t) {
  // Both ends are exact for every curve, so a finished tween lands on its target.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  constexpr float pi = Mathf::PI;
  constexpr float back = 1.70158f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * pi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * pi / 2.0f);
    case Ease::InOutSine:
      return -(std::cos(pi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      // The halves meet at 0.5: t = 0.25 gives 2 * 0.0625 = 0.125, and t = 0.75 gives 1 - 0.25 / 2
      // = 0.875.
      return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InExpo:
      // Tends to 2^-10, about 0.001, as t nears 0; the guard at the top supplies the exact 0.
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InBack:
      return (back + 1.0f) * t * t * t - back * t * t;
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + (back + 1.0f) * u * u * u + back * u * u;
    }
    case Ease::InElastic:
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * pi / 3.0f));
    case Ease::OutElastic:
      return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * pi / 3.0f)) + 1.0f;
    case Ease::InOutElastic: {
      float c = 2.0f * pi / 4.5f;
      return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c)) / 2.0f
                      : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c)) / 2.0f + 1.0f;
    }
    case Ease::OutBounce: {
      constexpr float n = 7.5625f, d = 2.75f;
      // Four arcs of one parabola, shifted so that neighbours meet at 1: t = 1/2.75 gives 7.5625 /
      // 7.5625 = 1, and the second arc dips to 0.75 at t = 1.5/2.75.
      if (t < 1.0f / d) return n * t * t;
      if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
      }
      if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
      }
      t -= 2.625f / d;
      return n * t * t + 0.984375f;
    }
  }
  return t;
}

}  // namespace engine
