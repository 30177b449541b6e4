/*
 * Lets touch controls be moved and resized, and keeps the result in the preferences. Start records
 * the scene's placements as defaults and only then loads the saved ones over them, so a reset
 * returns to the scene. Moving, sizing, restoring and loading all pass through Apply, which limits
 * the size and then pushes the control back onto the screen. Indices follow the controls list, and
 * an entry without a rectangle is skipped or read as an empty placement.
 */
#include "player/layout/TouchLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflect.h"

namespace Tovik {

using engine::Vector2;

namespace {

constexpr float kSame = 0.05f;  // closer than this counts as the same place or size

// "x:y:size", each a finite number and the size above zero.
bool Parse(const std::string& text, TouchLayout::Placement& out) {
  float v[3];
  const char* p = text.c_str();
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    v[i] = std::strtof(p, &end);
    // strtof leaves end at p when it finds no number, and it accepts "inf" and "nan", which are
    // refused here.
    if (end == p || !std::isfinite(v[i])) return false;
    p = end;
    if (i < 2) {
      if (*p != ':') return false;
      ++p;
    }
  }
  // Nothing may follow the third number: "10:20:1" passes, while "10:20:1:5" and "10:20:0" fail.
  if (*p != '\0' || v[2] <= 0) return false;
  out.position = {v[0], v[1]};
  out.size = v[2];
  return true;
}

// Rounds the position to tenths and the size to hundredths: 12.34, -5.67 and 1.256 become
// "12.3:-5.7:1.26".
std::string Format(const TouchLayout::Placement& p) {
  char text[96];
  std::snprintf(text, sizeof text, "%g:%g:%g", std::round(p.position.x * 10) / 10, std::round(p.position.y * 10) / 10,
                std::round(p.size * 100) / 100);
  return text;
}

}  // namespace

void TouchLayout::Control::Reflect(engine::Reflector& r) {
  r.field("rect", rect);    // the control's rectangle, {"ref": ...}
  r.field("label", label);  // its name while the layout is edited
}

void TouchLayout::Reflect(engine::Reflector& r) {
  r.field("controls", controls);  // [{"rect": {"ref": ...}, "label": "Stick"}, ...]
}

engine::RectTransform* TouchLayout::Rect(int i) const {
  if (i < 0 || i >= count()) return nullptr;
  return controls[static_cast<size_t>(i)].rect.get();
}

std::string TouchLayout::Key(int i) const {
  engine::RectTransform* rt = Rect(i);
  // The object's name is the identity of the saved entry, so names must differ between controls,
  // and renaming an object cuts it off from its saved place.
  return rt ? rt->gameObject()->name() + "TouchLayout" : std::string();
}

void TouchLayout::Start() {
  Record();
  Load();
  lastScreen_ = engine::Canvas::screenSize();
}

void TouchLayout::Update() {
  // A smaller window must not leave a control off its edge.
  Vector2 screen = engine::Canvas::screenSize();
  if (screen == lastScreen_) return;
  lastScreen_ = screen;
  for (int i = 0; i < count(); ++i) KeepOnScreen(i);
}

void TouchLayout::Record() {
  // Recorded once only; a second pass after controls were moved would turn those places into the
  // defaults.
  if (!defaults_.empty()) return;
  for (int i = 0; i < count(); ++i) {
    engine::RectTransform* rt = Rect(i);
    // A missing rectangle still gets an entry, so that index i means the same control in both
    // lists.
    defaults_.push_back(rt ? Placement{rt->anchoredPosition(), rt->transform()->localScale().x} : Placement{});
  }
}

TouchLayout::Placement TouchLayout::Get(int i) const {
  engine::RectTransform* rt = Rect(i);
  if (!rt) return {};
  return {rt->anchoredPosition(), rt->transform()->localScale().x};
}

void TouchLayout::Apply(int i, Placement p) {
  engine::RectTransform* rt = Rect(i);
  if (!rt) return;
  float size = std::clamp(p.size, kMinSize, kMaxSize);
  rt->transform()->setLocalScale({size, size, 1});
  rt->setAnchoredPosition(p.position);
  // Last, because the check measures the corners, which depend on both the new size and the new
  // position.
  KeepOnScreen(i);
}

void TouchLayout::MoveTo(int i, Vector2 anchoredPosition) { Apply(i, {anchoredPosition, Get(i).size}); }

void TouchLayout::SetSize(int i, float size) { Apply(i, {Get(i).position, size}); }

void TouchLayout::KeepOnScreen(int i) {
  engine::RectTransform* rt = Rect(i);
  if (!rt) return;
  // Brings the layout up to date first, or the corners could be those from before the change just
  // made.
  engine::Canvas::ForceUpdateCanvases();
  std::array<engine::Vector3, 4> c;
  rt->GetWorldCorners(c);
  // Two opposite corners span the box; min and max put them in order even if the control is
  // mirrored.
  Vector2 lo{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y)};
  Vector2 hi{std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)};
  Vector2 screen = engine::Canvas::screenSize();
  // Screen pixels it must move by: onto the screen, or centred when it is larger than it.
  auto shift = [](float low, float high, float edge) {
    // With an edge of 1000, a span from -30 to 70 moves by 30, one from 950 to 1050 by -50, and
    // one from 0 to 1200 by -100, which centres it on 500.
    if (high - low > edge) return edge / 2 - (low + high) / 2;
    if (low < 0) return -low;
    if (high > edge) return edge - high;
    return 0.0f;
  };
  Vector2 d{shift(lo.x, hi.x, screen.x), shift(lo.y, hi.y, screen.y)};
  if (d == Vector2::zero()) return;
  // Pixels to the parent's units.
  engine::Transform* parent = rt->transform()->parent();
  engine::Vector3 s = parent ? parent->lossyScale() : engine::Vector3::one();
  // 30 pixels under a parent scale of 2 are 15 units. A scale of zero takes the pixels as they
  // are, to avoid dividing by it.
  Vector2 units{s.x != 0 ? d.x / s.x : d.x, s.y != 0 ? d.y / s.y : d.y};
  rt->setAnchoredPosition(rt->anchoredPosition() + units);
  engine::Canvas::ForceUpdateCanvases();
}

bool TouchLayout::IsDefault(int i) const {
  // A control without a recorded default counts as unchanged, so Save keeps no entry for it.
  if (i < 0 || static_cast<size_t>(i) >= defaults_.size()) return true;
  Placement now = Get(i), d = defaults_[static_cast<size_t>(i)];
  // The size has a tenth of the position's tolerance, 0.005 against 0.05, so going from 1 to 1.01
  // already counts as a change.
  return (now.position - d.position).magnitude() < kSame && std::fabs(now.size - d.size) < kSame / 10;
}

void TouchLayout::ResetToDefault() {
  // Moves the controls only; the stored entries stay until Save is called.
  for (int i = 0; i < count() && static_cast<size_t>(i) < defaults_.size(); ++i)
    Apply(i, defaults_[static_cast<size_t>(i)]);
}

std::vector<TouchLayout::Placement> TouchLayout::Snapshot() const {
  std::vector<Placement> out;
  for (int i = 0; i < count(); ++i) out.push_back(Get(i));
  return out;
}

// Placements are matched by index, so they must come from a Snapshot of the same list. Controls
// beyond the end of a shorter list stay where they are.
void TouchLayout::Restore(const std::vector<Placement>& placements) {
  for (int i = 0; i < count() && static_cast<size_t>(i) < placements.size(); ++i)
    Apply(i, placements[static_cast<size_t>(i)]);
}

void TouchLayout::Save() {
  for (int i = 0; i < count(); ++i) {
    if (!Rect(i)) continue;
    const std::string key = Key(i);
    // Dropping the entry lets a control at its default follow the scene if its placement there is
    // changed later.
    if (IsDefault(i)) {
      if (engine::Prefs::HasKey(key)) engine::Prefs::DeleteKey(key);
    } else {
      engine::Prefs::SetString(key, Format(Get(i)));
    }
  }
  engine::Prefs::Save();
}

void TouchLayout::Load() {
  for (int i = 0; i < count(); ++i) {
    if (!Rect(i)) continue;
    const std::string key = Key(i);
    if (!engine::Prefs::HasKey(key)) continue;
    const std::string text = engine::Prefs::GetString(key, "");
    Placement p;
    if (!Parse(text, p)) {
      engine::Log::Warning("the saved touch layout \"" + text + "\" under \"" + key +
                           "\" is unreadable; the control stays where the scene puts it");
      continue;
    }
    // The result can differ from the saved text, for instance when the screen is now smaller than
    // it was at saving.
    Apply(i, p);
  }
}

}  // namespace Tovik
