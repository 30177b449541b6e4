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

AnimationClip& AnimationClip::AddEvent(float time, const std::string& function) {
  events.push_back({time, function});
  SortKeys(events);
  return *this;
}

// ---- bindings ----

SceneObject* ClipBindings::Resolve(SceneObject* root, const std::string& path, const std::string& clipName) {
  if (path.empty()) return root;
  auto it = found_.find(path);
  if (it != found_.end()) {
    SceneObject* o = it->second.get();
    if (o && !o->destroyRequested() && o->transform()->IsChildOf(root->transform())) return o;
    found_.erase(it);
  }
  Transform* t = root->transform()->Find(path);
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

void CollectEvents(const AnimationClip& clip, double t0, double t1, std::vector<const AnimationEvent*>& out) {
  if (clip.events.empty() || t1 == t0) return;
  const double len = clip.length;
  if (len <= 0) {
    // A clip of no length passes all its events the moment it is played forwards.
    if (t1 > t0 && t0 <= 0) Span(clip, 0, 0, true, false, false, out);
    return;
  }
  if (!clip.loop) {
    double a = std::clamp(t0, 0.0, len), b = std::clamp(t1, 0.0, len);
    if (t1 > t0) {
      if (a < b) Span(clip, a, b, b >= len, false, false, out);
    } else if (b < a) {
      Span(clip, b, a, false, b <= 0, true, out);
    }
    return;
  }
  if (t1 > t0) {
    long k0 = static_cast<long>(std::floor(t0 / len));
    long k1 = static_cast<long>(std::floor(t1 / len));
    k1 = std::min(k1, k0 + kMaxLoopsPerStep);
    for (long k = k0; k <= k1; ++k) {
      double base = static_cast<double>(k) * len;
      double a = std::max(t0, base) - base;
      bool reachedEnd = t1 >= base + len;
      double b = reachedEnd ? len : t1 - base;
      if (a >= len) continue;
      Span(clip, a, b, reachedEnd, false, false, out);
    }
  } else {
    // Backwards through a loop: the start of each pass leads to the end of the one before.
    long k0 = static_cast<long>(std::ceil(t0 / len)) - 1;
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

const nlohmann::json* Member(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

void CheckKeys(const nlohmann::json& obj, std::initializer_list<const char*> known, LoadContext& ctx) {
  for (auto& [k, _] : obj.items()) {
    bool ok = false;
    std::string list;
    for (const char* n : known) {
      ok |= k == n;
      list += (list.empty() ? "" : ", ") + std::string(n);
    }
    if (!ok) ctx.Fail("unknown key \"" + k + "\" (known keys: " + list + ")");
  }
}

float ReadNumber(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number, got " + j.dump());
  double v = j.get<double>();
  if (!std::isfinite(v)) ctx.Fail("expected a finite number");
  return static_cast<float>(v);
}

std::string ReadString(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a string, got " + j.dump());
  return j.get<std::string>();
}

const char* TypeWord(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

bool ReadBool(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_boolean()) ctx.Fail("expected true or false, got " + j.dump());
  return j.get<bool>();
}

const nlohmann::json& RequireArray(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list, got " + j.dump());
  return j;
}

namespace {
Vector3 ReadVector(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array() || j.size() != 3) ctx.Fail("expected [x, y, z], got " + j.dump());
  Vector3 v;
  for (size_t i = 0; i < 3; ++i) {
    LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
    (&v.x)[i] = ReadNumber(j[i], ctx);
  }
  return v;
}

// A key is [time, value] or {"time": t, "value": v}.
template <class V, class ReadValue>
std::pair<float, V> ReadKey(const nlohmann::json& j, LoadContext& ctx, ReadValue&& read) {
  if (j.is_array()) {
    if (j.size() != 2) ctx.Fail("expected a key [time, value], got " + j.dump());
    float t;
    {
      LoadContext::Scope s(ctx, "[0]");
      t = ReadNumber(j[0], ctx);
    }
    LoadContext::Scope s(ctx, "[1]");
    return {t, read(j[1], ctx)};
  }
  if (j.is_object()) {
    CheckKeys(j, {"time", "value"}, ctx);
    const auto* t = Member(j, "time");
    const auto* v = Member(j, "value");
    if (!t || !v) ctx.Fail("a key needs \"time\" and \"value\"");
    float time;
    {
      LoadContext::Scope s(ctx, "time");
      time = ReadNumber(*t, ctx);
    }
    LoadContext::Scope s(ctx, "value");
    return {time, read(*v, ctx)};
  }
  ctx.Fail("expected a key [time, value] or {\"time\": t, \"value\": v}, got " + j.dump());
}

void CheckTime(float t, LoadContext& ctx) {
  if (t < 0) ctx.Fail("times must not be negative");
}
}  // namespace

std::unique_ptr<AnimationClip> ReadClip(const nlohmann::json& j, const std::string& defaultName, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a clip object");
  CheckKeys(j, {"name", "length", "loop", "curves", "activation", "events"}, ctx);
  auto clip = std::make_unique<AnimationClip>();
  clip->name = defaultName;
  if (const auto* v = Member(j, "name")) {
    LoadContext::Scope s(ctx, "name");
    clip->name = ReadString(*v, ctx);
  }
  if (const auto* v = Member(j, "loop")) {
    LoadContext::Scope s(ctx, "loop");
    clip->loop = ReadBool(*v, ctx);
  }
  float lastTime = 0;
  if (const auto* list = Member(j, "curves")) {
    LoadContext::Scope s(ctx, "curves");
    RequireArray(*list, ctx);
    for (size_t i = 0; i < list->size(); ++i) {
      LoadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
      const auto& c = (*list)[i];
      if (!c.is_object()) ctx.Fail("expected a curve object");
      CheckKeys(c, {"path", "property", "keys"}, ctx);
      TransformCurve curve;
      if (const auto* p = Member(c, "path")) {
        LoadContext::Scope sp(ctx, "path");
        curve.path = ReadString(*p, ctx);
      }
      {
        LoadContext::Scope sp(ctx, "property");
        const auto* p = Member(c, "property");
        if (!p) ctx.Fail("missing; expected \"localPosition\", \"localRotation\", \"localScale\" or \"alpha\"");
        std::string prop = ReadString(*p, ctx);
        if (prop == "localPosition") curve.property = CurveProperty::LocalPosition;
        else if (prop == "localRotation") curve.property = CurveProperty::LocalRotation;
        else if (prop == "localScale") curve.property = CurveProperty::LocalScale;
        else if (prop == "alpha") curve.property = CurveProperty::Alpha;
        else ctx.Fail("unknown property \"" + prop + "\"; expected \"localPosition\", \"localRotation\", \"localScale\" or \"alpha\"");
      }
      LoadContext::Scope sk(ctx, "keys");
      const auto* keys = Member(c, "keys");
      if (!keys) ctx.Fail("missing; a curve needs keys");
      RequireArray(*keys, ctx);
      if (keys->empty()) ctx.Fail("a curve needs at least one key");
      for (size_t k = 0; k < keys->size(); ++k) {
        LoadContext::Scope sk2(ctx, "[" + std::to_string(k) + "]");
        auto [t, v] = curve.property == CurveProperty::Alpha
                          ? ReadKey<Vector3>((*keys)[k], ctx, [](const nlohmann::json& value, LoadContext& at) {
                              return Vector3(ReadNumber(value, at), 0, 0);
                            })
                          : ReadKey<Vector3>((*keys)[k], ctx, ReadVector);
        CheckTime(t, ctx);
        curve.keys.push_back({t, v});
        lastTime = std::max(lastTime, t);
      }
      clip->AddCurve(curve.path, curve.property, std::move(curve.keys));
    }
  }
  if (const auto* list = Member(j, "activation")) {
    LoadContext::Scope s(ctx, "activation");
    RequireArray(*list, ctx);
    for (size_t i = 0; i < list->size(); ++i) {
      LoadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
      const auto& c = (*list)[i];
      if (!c.is_object()) ctx.Fail("expected an activation curve object");
      CheckKeys(c, {"path", "keys"}, ctx);
      std::string path;
      if (const auto* p = Member(c, "path")) {
        LoadContext::Scope sp(ctx, "path");
        path = ReadString(*p, ctx);
      }
      LoadContext::Scope sk(ctx, "keys");
      const auto* keys = Member(c, "keys");
      if (!keys) ctx.Fail("missing; an activation curve needs keys");
      RequireArray(*keys, ctx);
      if (keys->empty()) ctx.Fail("an activation curve needs at least one key");
      std::vector<ActivationKey> out;
      for (size_t k = 0; k < keys->size(); ++k) {
        LoadContext::Scope sk2(ctx, "[" + std::to_string(k) + "]");
        auto [t, v] = ReadKey<bool>((*keys)[k], ctx, ReadBool);
        CheckTime(t, ctx);
        out.push_back({t, v});
        lastTime = std::max(lastTime, t);
      }
      clip->AddActivation(path, std::move(out));
    }
  }
  if (const auto* list = Member(j, "events")) {
    LoadContext::Scope s(ctx, "events");
    RequireArray(*list, ctx);
    for (size_t i = 0; i < list->size(); ++i) {
      LoadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
      const auto& e = (*list)[i];
      if (!e.is_object()) ctx.Fail("expected an event {\"time\": t, \"function\": \"Method\"}");
      CheckKeys(e, {"time", "function"}, ctx);
      const auto* t = Member(e, "time");
      const auto* f = Member(e, "function");
      if (!t || !f) ctx.Fail("an event needs \"time\" and \"function\"");
      float time;
      {
        LoadContext::Scope st(ctx, "time");
        time = ReadNumber(*t, ctx);
        CheckTime(time, ctx);
      }
      LoadContext::Scope sf(ctx, "function");
      std::string fn = ReadString(*f, ctx);
      if (fn.empty()) ctx.Fail("an event needs a method name");
      clip->AddEvent(time, fn);
      lastTime = std::max(lastTime, time);
    }
  }
  clip->length = lastTime;
  if (const auto* v = Member(j, "length")) {
    LoadContext::Scope s(ctx, "length");
    clip->length = ReadNumber(*v, ctx);
    if (clip->length < 0) ctx.Fail("a clip's length must not be negative");
    for (const AnimationEvent& e : clip->events)
      if (e.time > clip->length)
        ctx.Fail("event \"" + e.function + "\" at " + std::to_string(e.time) + " s is past the clip's end");
  }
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
  try {
    std::string base = id.substr(id.rfind('/') == std::string::npos ? 0 : id.rfind('/') + 1);
    auto clip = anim::ReadClip(j, base, ctx);
    clip->id = id;
    return clip;
  } catch (const ContentError& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace engine
