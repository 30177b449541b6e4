#pragma once
// Frame time, set by the runtime at the start of every frame (phase 3 of the frame).
namespace engine {

struct Time {
  static inline float deltaTime = 0.0f;           // scaled, clamped frame time (s); the step inside physics steps
  static inline float unscaledDeltaTime = 0.0f;   // raw frame time (s)
  static inline float fixedDeltaTime = 0.02f;     // physics step (s)
  static inline float timeScale = 1.0f;           // 0 pauses scaled time
  static inline float maximumDeltaTime = 1.0f / 3.0f;  // clamp on one frame's time (s)
  static inline double time = 0.0;                // scaled game time since start (s)
  static inline double unscaledTime = 0.0;        // real time since start (s)
  static inline double fixedTime = 0.0;           // time of the current physics step (s)
  static inline int frameCount = 0;               // frames begun so far
  static inline bool inFixedStep = false;         // true while physics steps run

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0.0f;
    fixedDeltaTime = 0.02f;
    timeScale = 1.0f;
    maximumDeltaTime = 1.0f / 3.0f;
    time = unscaledTime = fixedTime = 0.0;
    frameCount = 0;
    inFixedStep = false;
  }
};

}  // namespace engine
