#pragma once
// The camera (a perspective view along the object's forward axis) and the screen it draws to.
// Screen coordinates are pixels from the bottom-left corner; viewport coordinates run 0..1.
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class ComponentRegistry;

// The output surface. Headless: 1920x1080 at 60 Hz until a backend says otherwise.
struct Screen {
  static int width();
  static int height();
  static void SetResolution(int w, int h);  // sizes below 1 are refused
  static int currentRefreshRate();
  static void SetRefreshRate(int hz);
  static float dpi();
  static void SetDpi(float dpi);
  // Back to the headless defaults (tests).
  static void Reset();
};

class Camera : public Behaviour {
 public:
  ~Camera() override;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;         // draw order: lower first
  int cullingMask = -1;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

  // The first enabled camera on an active object tagged "MainCamera"; null when none.
  static Camera* main();
  // Enabled cameras on active objects, by depth, then creation order.
  static std::vector<Camera*> allCameras();

  int pixelWidth() const { return Screen::width(); }
  int pixelHeight() const { return Screen::height(); }
  // Width over height: the screen's unless set.
  float aspect() const;
  void setAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_ = 0; }

  // x, y in pixels; z is the distance in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the camera's position through the pixel (z of the point is ignored).
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;

 private:
  float aspect_ = 0;
};

// Registers Camera with the component registry (both render and physics registration call it).
void RegisterCameraType(ComponentRegistry& registry);

}  // namespace engine
