// Camera projection and the screen's size.
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/reflect.h"

namespace engine {

namespace {

// The member defaults are also the reset state: Screen::Reset assigns a fresh ScreenState, so
// changing one here changes what a reset returns to.
struct ScreenState {
  int width = 1920, height = 1080, refresh = 60;
  float dpi = 96.0f;
};
ScreenState& ScreenData() {
  static ScreenState s;
  return s;
}

// Cameras in creation order. Never freed: cameras still in the scene at program exit are
// destroyed after function statics are.
std::vector<Camera*>& Cameras() {
  static auto* list = new std::vector<Camera*>;
  return *list;
}

}  // namespace

int Screen::width() { return ScreenData().width; }
int Screen::height() { return ScreenData().height; }
// Width and height are taken or refused as a pair: 800x0 is logged and the old size stays.
void Screen::SetResolution(int w, int h) {
  if (w < 1 || h < 1) {
    Log::Error("Screen::SetResolution: " + std::to_string(w) + "x" + std::to_string(h) + " is not a size");
    return;
  }
  ScreenData().width = w;
  ScreenData().height = h;
}
int Screen::currentRefreshRate() { return ScreenData().refresh; }
void Screen::SetRefreshRate(int hz) {
  if (hz > 0) ScreenData().refresh = hz;
}
float Screen::dpi() { return ScreenData().dpi; }
void Screen::SetDpi(float d) {
  if (d > 0) ScreenData().dpi = d;
}
void Screen::Reset() { ScreenData() = ScreenState{}; }

// ---- camera ----

Camera::~Camera() {
  // Repeats the removal in OnRemoved, so a camera destroyed without that call leaves no dangling
  // pointer in the list; erasing an absent camera does nothing.
  auto& l = Cameras();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void Camera::OnAttached() {
  auto& l = Cameras();
  // A camera attached twice stays listed once, at its first place; a second entry would make
  // allCameras return it twice.
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void Camera::OnRemoved() {
  auto& l = Cameras();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void Camera::Reflect(Reflector& r) {
  r.field("fieldOfView", fieldOfView);
  r.field("nearClipPlane", nearClipPlane);
  r.field("farClipPlane", farClipPlane);
  r.field("depth", depth);
  r.field("cullingMask", cullingMask);
  r.field("backgroundColor", backgroundColor);
}

Camera* Camera::main() {
  for (Camera* c : Cameras())
    if (c->alive() && c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Cameras())
    if (c->alive() && c->isActiveAndEnabled()) out.push_back(c);
  // The sort is stable so that cameras of equal depth keep their list order: depths 1, 0, 1 come
  // out as second, first, third.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

namespace {
// Half-height of the view at distance 1.
float TanHalf(float fovDeg) {
  // The clamp keeps the tangent finite and above zero: near 180 degrees it would blow up, and at 0
  // WorldToViewportPoint would divide by zero.
  float f = std::clamp(fovDeg, 1e-3f, 179.0f);
  return std::tan(f * 0.5f * Mathf::Deg2Rad);
}
}  // namespace

// Moves the point into camera space, divides by depth and maps -1..1 to 0..1. With a 90 degree
// view t is 1; at aspect 2 the local point (2, 1, 4) gives nx = 2/(4*1*2) = 0.25 and ny = 1/4 =
// 0.25, so the result is (0.625, 0.625, 4).
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 local = Quaternion::Inverse(transform()->rotation()) * (world - transform()->position());
  float z = local.z;
  // On the camera plane the projection is unbounded; keep it finite and on the right side.
  float zs = std::fabs(z) < 1e-7f ? (z < 0 ? -1e-7f : 1e-7f) : z;
  float t = TanHalf(fieldOfView);
  float nx = local.x / (zs * t * aspect());
  float ny = local.y / (zs * t);
  return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  float t = TanHalf(fieldOfView);
  // The inverse of WorldToViewportPoint, with v.z as the depth: at the same view and aspect,
  // (0.625, 0.625, 4) gives back (2, 1, 4). A depth of 0 yields the camera's own position.
  Vector3 local{(v.x * 2.0f - 1.0f) * t * aspect() * v.z, (v.y * 2.0f - 1.0f) * t * v.z, v.z};
  return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
  float t = TanHalf(fieldOfView);
  // A point at depth 1 gives the direction; v.z is ignored and the ray starts at the camera, not
  // at the near plane.
  Vector3 local{(v.x * 2.0f - 1.0f) * t * aspect(), (v.y * 2.0f - 1.0f) * t, 1.0f};
  return Ray(transform()->position(), transform()->rotation() * local);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void RegisterCameraType(ComponentRegistry& registry) { registry.Register<Camera>("Camera"); }

}  // namespace engine
