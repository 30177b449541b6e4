// Animation clips: curves, sampling onto objects, events passed by playback, the clip format.
#include <cmath>

#include "animation/playback.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace engine {

namespace {
template <class K>
void SortKeys(std::vector<K>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}
}  // namespace

// Needs keys sorted by time, which AddCurve sees to. Outside the keys the end values hold; between
// two keys the value is linear: with 0 at 0 s and 10 at 2 s, 0.5 s gives 2.5. Two keys at one time
// make a jump, and the stable sort keeps them in the order given.
Vector3 TransformCurve::Evaluate(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  float span = b.time - a.time;
  float f = span > 0 ? (time - a.time) / span : 1.0f;
  return Vector3::LerpUnclamped(a.value, b.value, f);
}

// A step, not a blend: a key holds until the next one's time, and the first also holds before its
// own. No keys means active.
bool ActivationCurve::Evaluate(float time) const {
  if (keys.empty()) return true;
  bool v = keys.front().active;
  for (const ActivationKey& k : keys) {
    if (k.time > time) break;
    v = k.active;
  }
  return v;
}

AnimationClip& AnimationClip::AddCurve(const std::string& path, CurveProperty property,
                                       std::vector<Keyframe> keys) {
  SortKeys(keys);
  curves.push_back({path, property, std::move(keys)});
  return *this;
}

AnimationClip& AnimationClip::AddActivation(const std::string& path, std::vector<ActivationKey> keys) {
  SortKeys(keys);
  activations.push_back({path, std::move(keys)});
  return *this;
}

// CollectEvents hands out pointers into this list, and the push and the sort can move its
// elements, so such pointers must not be kept across this call.
AnimationClip& AnimationClip::AddEvent(float time, const std::string& function) {
  events.push_back({time, function});
  SortKeys(events);
  return *this;
}

// ---- bindings ----

SceneObject* ClipBindings::Resolve(SceneObject* root, const std::string& path, const std::string& clipName) {
  // An empty path is the root itself. Other paths are found once and cached. A cached object is
  // used again while it is alive, not marked for destruction and still below this root; otherwise
  // the path is looked up afresh. The path is not compared again, so a renamed child stays bound.
  if (path.empty()) return root;
  auto it = found_.find(path);
  if (it != found_.end()) {
    SceneObject* o = it->second.get();
    if (o && !o->destroyRequested() && o->transform()->IsChildOf(root->transform())) return o;
    found_.erase(it);
  }
  Transform* t = root->transform()->Find(path);
  // A missing child is searched for on every call, so one that appears later is picked up. Finding
  // it clears the mark, so a later loss is reported again.
  if (!t) {
    if (missing_.insert(path).second)
      Log::Warning("Animation \"" + clipName + "\" on \"" + root->name() + "\": no child at \"" + path + "\"");
    return nullptr;
  }
  missing_.erase(path);
  found_[path] = t->gameObject();
  return t->gameObject();
}

namespace anim {

// Turns running playback time into a time within the clip. fmod keeps the sign, so -0.5 on a 2 s
// loop becomes 1.5. A loop at exactly its length samples 0, while a clip that stops holds its end.
float SampleTime(const AnimationClip& clip, double t) {
  double len = clip.length;
  if (len <= 0) return 0;
  if (clip.loop) {
    double m = std::fmod(t, len);
    if (m < 0) m += len;
    return static_cast<float>(m);
  }
  return static_cast<float>(std::clamp(t, 0.0, len));
}

void ApplyClip(const AnimationClip& clip, SceneObject* root, float clipTime, bool skipRootPosition,
               ClipBindings& bindings) {
  for (const TransformCurve& c : clip.curves) {
    if (c.keys.empty()) continue;
    if (skipRootPosition && c.path.empty() && c.property == CurveProperty::LocalPosition) continue;
    SceneObject* o = bindings.Resolve(root, c.path, clip.name);
    if (!o) continue;
    Vector3 v = c.Evaluate(clipTime);
    switch (c.property) {
      case CurveProperty::LocalPosition: o->transform()->setLocalPosition(v); break;
      // The curve blends the three angles before they become a quaternion, so going from 0 to 350
      // passes through 175 instead of back across 0.
      case CurveProperty::LocalRotation: o->transform()->setLocalRotation(Quaternion::Euler(v)); break;
      case CurveProperty::LocalScale: o->transform()->setLocalScale(v); break;
      case CurveProperty::Alpha:
        // A fade: the object's canvas group when it has one, else its own graphic.
        if (auto* group = o->GetComponent<CanvasGroup>()) group->alpha = Mathf::Clamp01(v.x);
        else if (auto* graphic = o->GetComponent<Graphic>()) graphic->color.a = Mathf::Clamp01(v.x);
        break;
    }
  }
  for (const ActivationCurve& c : clip.activations) {
    if (c.keys.empty()) continue;
    SceneObject* o = bindings.Resolve(root, c.path, clip.name);
    if (o) o->SetActive(c.Evaluate(clipTime));
  }
}

namespace {
// A clip a few microseconds long looping under a long frame would pass its events
// thousands of times; that many calls in one frame helps nobody.
constexpr long kMaxLoopsPerStep = 1000;

// Events in one pass of the clip between local times a and b (a <= b), forwards or backwards.
void Span(const AnimationClip& clip, double a, double b, bool reachedEnd, bool reachedStart, bool backwards,
          std::vector<const AnimationEvent*>& out) {
  const double len = clip.length;
  // Forwards a step takes in its start but not its end, so an event on the border between two
  // frames is passed once, by the second. The clip's own end has no later step to take it, hence
  // reachedEnd. Backwards the borders swap and reachedStart does the same for the start.
  if (!backwards) {
    for (const AnimationEvent& e : clip.events) {
      double t = e.time;
      if (t >= a && (t < b || (reachedEnd && t >= len))) out.push_back(&e);
    }
  } else {
    for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it) {
      double t = it->time;
      if (t <= b && (t > a || (reachedStart && t <= 0))) out.push_back(&*it);
    }
  }
}
}  // namespace

// Appends to out, without clearing it, the events passed between t0 and t1 in the order playback
// meets them. Both are running times, not wrapped, so one long frame can cover several passes of a
// loop.
void CollectEvents(const AnimationClip& clip, double t0, double t1, std::vector<const AnimationEvent*>& out) {
  if (clip.events.empty() || t1 == t0) return;
  const double len = clip.length;
  if (len <= 0) {
    // A clip of no length passes all its events the moment it is played forwards.
    if (t1 > t0 && t0 <= 0) Span(clip, 0, 0, true, false, false, out);
    return;
  }
  if (!clip.loop) {
    // Clamping keeps an ended clip from repeating its last event. On a 2 s clip, 1.9 to 2.3
    // becomes 1.9 to 2.0 and takes an event at 2.0; the next frame clamps to 2.0 at both ends and
    // passes none.
    double a = std::clamp(t0, 0.0, len), b = std::clamp(t1, 0.0, len);
    if (t1 > t0) {
      if (a < b) Span(clip, a, b, b >= len, false, false, out);
    } else if (b < a) {
      Span(clip, b, a, false, b <= 0, true, out);
    }
    return;
  }
  if (t1 > t0) {
    // On a 2 s loop, 1.5 to 4.5 gives passes 0, 1 and 2: from 1.5 to the end, one whole pass, then
    // 0 up to 0.5. Events at 2.0 and at 0 are both passed at the seam. Beyond the cap, further
    // passes lose their events.
    long k0 = static_cast<long>(std::floor(t0 / len));
    long k1 = static_cast<long>(std::floor(t1 / len));
    k1 = std::min(k1, k0 + kMaxLoopsPerStep);
    for (long k = k0; k <= k1; ++k) {
      double base = static_cast<double>(k) * len;
      double a = std::max(t0, base) - base;
      bool reachedEnd = t1 >= base + len;
      double b = reachedEnd ? len : t1 - base;
      // Rounding in the division can put t0 at the very end of its pass, and the step that arrived
      // there has already taken that end.
      if (a >= len) continue;
      Span(clip, a, b, reachedEnd, false, false, out);
    }
  } else {
    // Backwards through a loop: the start of each pass leads to the end of the one before.
    long k0 = static_cast<long>(std::ceil(t0 / len)) - 1;
    // The ceil minus 1 gives a time on a border to the pass it ends, since playback goes down from
    // there. On a 2 s loop, 2.5 to -0.5 gives passes 1, 0 and -1: 0.5 down to 0, 2 down to 0, then
    // 2 down to 1.5.
    long k1 = static_cast<long>(std::ceil(t1 / len)) - 1;
    k1 = std::max(k1, k0 - kMaxLoopsPerStep);
    for (long k = k0; k >= k1; --k) {
      double base = static_cast<double>(k) * len;
      double b = std::min(t0, base + len) - base;
      bool reachedStart = t1 <= base;
      double a = reachedStart ? 0 : t1 - base;
      if (b <= 0) continue;
      Span(clip, a, b, false, reachedStart, true, out);
    }
  }
}

void FireEvents(SceneObject* target, const std::vector<PendingEvent>& events, std::set<std::string>& warned) {
  if (!target) return;
  for (const PendingEvent& p : events) {
    // A handler can destroy the object, so this is tested before every event, and the rest are
    // dropped once it is gone.
    if (!target->alive() || target->destroyRequested()) return;
    if (!target->SendMessage(p.event->function)) {
      std::string key = p.clip->name + "/" + p.event->function;
      if (warned.insert(key).second)
        Log::Warning("Animation event \"" + p.event->function + "\" of clip \"" + p.clip->name +
                     "\" has no receiver on \"" + target->name() + "\"");
    }
  }
}

// ---- reading ----

const char* TypeWord(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

namespace {
Vector3 ReadVector(const nlohmann::json& j, LoadContext& ctx) {
  // The size is checked first because the loop writes by index, starting from x and relying on y
  // and z lying right after it.
  if (!j.is_array() || j.size() != 3) ctx.Expect("[x, y, z]", j);
  Vector3 v;
  size_t i = 0;
  ctx.ForEach(j, [&](const nlohmann::json& e) { (&v.x)[i++] = ctx.Float(e); });
  return v;
}

float ReadTime(const nlohmann::json& j, LoadContext& ctx) {
  float t = ctx.Float(j);
  if (t < 0) ctx.Fail("times must not be negative");
  return t;
}

// A key is [time, value] or {"time": t, "value": v}.
template <class V, class ReadValue>
std::pair<float, V> ReadKey(const nlohmann::json& j, LoadContext& ctx, ReadValue&& readValue) {
  std::pair<float, V> key{};
  if (j.is_array()) {
    if (j.size() != 2) ctx.Expect("a key [time, value]", j);
    size_t i = 0;
    ctx.ForEach(j, [&](const nlohmann::json& e) {
      if (i++ == 0) key.first = ReadTime(e, ctx);
      else key.second = readValue(e, ctx);
    });
    return key;
  }
  if (!j.is_object()) ctx.Expect("a key [time, value] or {\"time\": t, \"value\": v}", j);
  ctx.OnlyKeys(j, {"time", "value"});
  const std::string missing = "a key needs \"time\" and \"value\"";
  ctx.Required(j, "time", missing, [&](const nlohmann::json& t) { key.first = ReadTime(t, ctx); });
  ctx.Required(j, "value", missing, [&](const nlohmann::json& v) { key.second = readValue(v, ctx); });
  return key;
}

constexpr const char* kProperties = "\"localPosition\", \"localRotation\", \"localScale\" or \"alpha\"";

CurveProperty ReadProperty(const nlohmann::json& j, LoadContext& ctx) {
  std::string prop = ctx.String(j);
  if (prop == "localPosition") return CurveProperty::LocalPosition;
  if (prop == "localRotation") return CurveProperty::LocalRotation;
  if (prop == "localScale") return CurveProperty::LocalScale;
  if (prop == "alpha") return CurveProperty::Alpha;
  // No return follows, so Fail has to leave by throwing; FromJson turns the exception into its
  // error text.
  ctx.Fail("unknown property \"" + prop + "\"; expected " + kProperties);
}

// Reads a curve's "keys": at least one, each read by `readKey`.
template <class ReadKeyF>
void ReadKeys(const nlohmann::json& curve, const char* what, LoadContext& ctx, ReadKeyF&& readKey) {
  ctx.Required(curve, "keys", std::string("missing; ") + what + " needs keys", [&](const nlohmann::json& keys) {
    ctx.Array(keys);
    if (keys.empty()) ctx.Fail(std::string(what) + " needs at least one key");
    ctx.ForEach(keys, readKey);
  });
}
}  // namespace

std::unique_ptr<AnimationClip> ReadClip(const nlohmann::json& j, const std::string& defaultName, LoadContext& ctx) {
  ctx.Object(j, "a clip object");
  ctx.OnlyKeys(j, {"name", "length", "loop", "curves", "activation", "events"});
  auto clip = std::make_unique<AnimationClip>();
  clip->name = defaultName;
  ctx.IfMember(j, "name", [&](const nlohmann::json& v) { clip->name = ctx.String(v); });
  ctx.IfMember(j, "loop", [&](const nlohmann::json& v) { clip->loop = ctx.Bool(v); });
  float lastTime = 0;
  ctx.IfMember(j, "curves", [&](const nlohmann::json& list) {
    ctx.ForEach(list, [&](const nlohmann::json& c) {
      ctx.Object(c, "a curve object");
      ctx.OnlyKeys(c, {"path", "property", "keys"});
      TransformCurve curve;
      ctx.IfMember(c, "path", [&](const nlohmann::json& p) { curve.path = ctx.String(p); });
      // The property is read before the keys because it decides the form of their values: three
      // numbers, or a single one for alpha, kept in x where ApplyClip looks for it.
      ctx.Required(c, "property", std::string("missing; expected ") + kProperties,
                   [&](const nlohmann::json& p) { curve.property = ReadProperty(p, ctx); });
      ReadKeys(c, "a curve", ctx, [&](const nlohmann::json& k) {
        auto [t, v] = curve.property == CurveProperty::Alpha
                          ? ReadKey<Vector3>(k, ctx, [](const nlohmann::json& value, LoadContext& at) {
                              return Vector3(at.Float(value), 0, 0);
                            })
                          : ReadKey<Vector3>(k, ctx, ReadVector);
        curve.keys.push_back({t, v});
        lastTime = std::max(lastTime, t);
      });
      clip->AddCurve(curve.path, curve.property, std::move(curve.keys));
    });
  });
  ctx.IfMember(j, "activation", [&](const nlohmann::json& list) {
    ctx.ForEach(list, [&](const nlohmann::json& c) {
      ctx.Object(c, "an activation curve object");
      ctx.OnlyKeys(c, {"path", "keys"});
      std::string path;
      ctx.IfMember(c, "path", [&](const nlohmann::json& p) { path = ctx.String(p); });
      std::vector<ActivationKey> out;
      ReadKeys(c, "an activation curve", ctx, [&](const nlohmann::json& k) {
        auto [t, v] = ReadKey<bool>(k, ctx, [](const nlohmann::json& value, LoadContext& at) { return at.Bool(value); });
        out.push_back({t, v});
        lastTime = std::max(lastTime, t);
      });
      clip->AddActivation(path, std::move(out));
    });
  });
  ctx.IfMember(j, "events", [&](const nlohmann::json& list) {
    ctx.ForEach(list, [&](const nlohmann::json& e) {
      ctx.Object(e, "an event {\"time\": t, \"function\": \"Method\"}");
      ctx.OnlyKeys(e, {"time", "function"});
      const std::string missing = "an event needs \"time\" and \"function\"";
      float time = 0;
      std::string fn;
      ctx.Required(e, "time", missing, [&](const nlohmann::json& t) { time = ReadTime(t, ctx); });
      ctx.Required(e, "function", missing, [&](const nlohmann::json& f) {
        fn = ctx.String(f);
        if (fn.empty()) ctx.Fail("an event needs a method name");
      });
      clip->AddEvent(time, fn);
      lastTime = std::max(lastTime, time);
    });
  });
  // Has to follow the curves, activations and events: with a last key at 1.5 and an event at 2,
  // the default length is 2. A given length replaces it and may cut keys off, but not events.
  clip->length = lastTime;
  ctx.IfMember(j, "length", [&](const nlohmann::json& v) {
    clip->length = ctx.Float(v);
    if (clip->length < 0) ctx.Fail("a clip's length must not be negative");
    for (const AnimationEvent& e : clip->events)
      if (e.time > clip->length)
        ctx.Fail("event \"" + e.function + "\" at " + std::to_string(e.time) + " s is past the clip's end");
  });
  if (clip->loop && clip->length <= 0) ctx.Fail("a looping clip needs a length above 0");
  return clip;
}

const AnimationClip* LoadClipById(const std::string& id, LoadContext& ctx) {
  std::string error;
  Asset* a = AssetDatabase::Load(id, error);
  if (!a) ctx.Fail("cannot load clip \"" + id + "\": " + error);
  auto* clip = dynamic_cast<AnimationClip*>(a);
  if (!clip) ctx.Fail("asset \"" + id + "\" is not an animation clip (clips live under anim/clips/)");
  return clip;
}

}  // namespace anim

std::unique_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& id,
                                                       const std::string& file, std::string& error) {
  LoadContext ctx;
  ctx.file = file;
  // Reader errors stop being exceptions here: the caller gets null and a text in error.
  try {
    // The name defaults to the last part of the id: anim/clips/door gives door, and an id without
    // a slash is used whole.
    std::string base = id.substr(id.rfind('/') == std::string::npos ? 0 : id.rfind('/') + 1);
    auto clip = anim::ReadClip(j, base, ctx);
    clip->id = id;
    return clip;
  } catch (const std::exception& e) {
    error = DescribeError(e, file);
    return nullptr;
  }
}

}  // namespace engine
