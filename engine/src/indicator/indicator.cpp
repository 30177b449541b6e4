/*
 * Works out once per frame how to mark each live target: a box for one in view, an arrow near the
 * screen edge for one outside it. Targets join the system's list when attached and leave it when
 * removed. FrameUpdate rebuilds the shown list from that one, and the static calls read or trim
 * it, so a pointer from Find lasts only until the next rebuild or trim.
 */
#include "engine/indicator.h"

#include <algorithm>
#include <cmath>

#include "engine/content.h"

namespace engine {

void Target::Reflect(Reflector& r) {
  Behaviour::Reflect(r);
  r.field("NeedBoxIndicator", NeedBoxIndicator);
  r.field("NeedArrowIndicator", NeedArrowIndicator);
}

void Target::OnAttached() { Runtime::Get().GetSystem<OffScreenIndicator>().targets_.push_back(this); }

void Target::OnRemoved() {
  if (auto* sys = Runtime::Get().FindSystem<OffScreenIndicator>()) {
    std::erase_if(sys->targets_, [this](const Ref<Target>& t) { return t.get() == this || !t; });
    std::erase_if(sys->shown_, [this](const Indicator& i) { return i.target.get() == this; });
  }
}

std::optional<Indicator> OffScreenIndicator::Compute(const Camera& camera, const Target& target) {
  if (!target.isActiveAndEnabled() || (!target.NeedBoxIndicator && !target.NeedArrowIndicator))
    return std::nullopt;
  const Vector3 world = target.transform()->position();
  const Vector3 sp = camera.WorldToScreenPoint(world);
  const float w = static_cast<float>(camera.pixelWidth());
  const float h = static_cast<float>(camera.pixelHeight());
  Indicator ind;
  ind.target = const_cast<Target*>(&target);
  ind.distance = Vector3::Distance(camera.transform()->position(), world);

  const bool onScreen = sp.z > 0 && sp.x >= 0 && sp.x <= w && sp.y >= 0 && sp.y <= h;
  if (onScreen) {
    if (!target.NeedBoxIndicator) return std::nullopt;
    ind.kind = IndicatorKind::Box;
    ind.screenPosition = {sp.x, sp.y};
    return ind;
  }
  if (!target.NeedArrowIndicator) return std::nullopt;

  const Vector2 center{w / 2, h / 2};
  Vector2 d = Vector2(sp.x, sp.y) - center;
  // Behind the camera the projection comes out mirrored through the centre; turn it back so the
  // arrow points to the side the target is on. Straight behind: point down, "turn round".
  // (On the camera plane itself the camera projects as if just in front.)
  if (sp.z < 0) d = -d;
  // A zero direction would leave s infinite and make the position NaN.
  if (d.sqrMagnitude() < 1e-6f) d = Vector2::down();
  const float margin = Mathf::Clamp01(edgeMargin);
  const Vector2 half{center.x * (1 - margin), center.y * (1 - margin)};
  // Scale the direction out to the border of the inner rectangle.
  float s = Mathf::Infinity;
  // The nearer border wins, which keeps the arrow inside on both axes. On an 800 by 600 screen
  // with margin 0.1, half is (360, 270); d = (720, 270) gives s = min(0.5, 1) and the position
  // (760, 435).
  if (std::fabs(d.x) > 0) s = std::min(s, half.x / std::fabs(d.x));
  if (std::fabs(d.y) > 0) s = std::min(s, half.y / std::fabs(d.y));
  ind.kind = IndicatorKind::Arrow;
  ind.screenPosition = center + d * s;
  ind.angleDegrees = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
  // Negating d can turn a y of 0 into -0, and atan2 then returns -180 for a direction to the left.
  if (ind.angleDegrees <= -180.0f) ind.angleDegrees += 360.0f;  // (-180, 180]: left is 180
  return ind;
}

void OffScreenIndicator::FrameUpdate(float) {
  shown_.clear();
  std::erase_if(targets_, [](const Ref<Target>& t) { return !t; });
  Camera* cam = Camera::main();
  // The list was cleared above, so without a main camera nothing is shown.
  if (!cam) return;
  for (auto& t : targets_)
    if (auto ind = Compute(*cam, *t)) shown_.push_back(*ind);
}

const std::vector<Indicator>& OffScreenIndicator::indicators() {
  static const std::vector<Indicator> none;
  auto* sys = Runtime::Get().FindSystem<OffScreenIndicator>();
  return sys ? sys->shown_ : none;
}

const Indicator* OffScreenIndicator::Find(const Target* target) {
  for (const Indicator& i : indicators())
    if (i.target.get() == target) return &i;
  return nullptr;
}

void OffScreenIndicator::Hide(const Target* target) {
  // Lasts until the next FrameUpdate, which lists the target again if it still qualifies.
  if (auto* sys = Runtime::Get().FindSystem<OffScreenIndicator>())
    std::erase_if(sys->shown_, [target](const Indicator& i) { return i.target.get() == target; });
}

}  // namespace engine
