/*
 * Implements object identity, layers, the transform tree, scene objects with their components, and
 * the lookup and destroy calls. A transform stores its local pose; world values are computed by
 * walking up the parents. Touch bumps the version of a whole subtree and queues its watched
 * transforms in a shared list, which TakeMoved empties. Changes of parent, active state or enabled
 * state take the effective state before and after, and RuntimeCore runs the hooks that follow.
 * Routines, delayed calls and destruction are handed to RuntimeCore too.
 */
#include "engine/object.h"

#include "core/transform_watch.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "core/runtime_core.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextId{1};

// The array index is the layer number, 0 to 31. An empty string marks a layer without a name.
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

Object::Object() : life_(std::make_shared<LifeToken>()), id_(g_nextId++) {}
// The token is shared, so a holder that outlives the object can still read that it is gone.
Object::~Object() { life_->alive = false; }

// ---- layers ----

int LayerMask::NameToLayer(const std::string& name) {
  // An empty name gives -1; without that test it would match the first unnamed layer. If two
  // layers share a name, the lower index wins.
  auto& n = LayerNames();
  for (int i = 0; i < 32; ++i)
    if (!name.empty() && n[static_cast<size_t>(i)] == name) return i;
  return -1;
}
std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return "";
  return LayerNames()[static_cast<size_t>(layer)];
}
int LayerMask::GetMask(std::initializer_list<std::string> names) {
  return GetMask(std::vector<std::string>(names));
}
// Unknown names add no bit. With the default names, {"Water", "UI"} gives 1<<4 | 1<<5 = 48.
int LayerMask::GetMask(const std::vector<std::string>& names) {
  int mask = 0;
  for (auto& n : names) {
    int l = NameToLayer(n);
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}
void LayerMask::SetLayerName(int layer, const std::string& name) {
  if (layer >= 0 && layer < 32) LayerNames()[static_cast<size_t>(layer)] = name;
}
void LayerMask::ResetNames() {
  auto& n = LayerNames();
  n.fill("");
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
}

// ---- transform ----

namespace {
// Watched transforms that moved since their system last looked, each once.
std::vector<Transform*>& MovedList() {
  // Allocated once and not freed, so a Transform destroyed during static teardown can still reach
  // the list.
  static auto* list = new std::vector<Transform*>();
  return *list;
}
}  // namespace

void TransformWatch::Watch(Transform& t, bool on) { t.watched_ = on; }

// Appends to out without clearing it. The queued flags are reset along with the list, otherwise
// these transforms could not be queued again.
void TransformWatch::TakeMoved(std::vector<Transform*>& out) {
  auto& list = MovedList();
  for (Transform* t : list) t->queued_ = false;
  out.insert(out.end(), list.begin(), list.end());
  list.clear();
}

bool TransformWatch::AnyMoved() { return !MovedList().empty(); }

// queued_ is true exactly while the transform is in the list. That keeps out duplicates without a
// search.
void TransformWatch::Queue(Transform& t) {
  if (t.watched_ && !t.queued_) {
    t.queued_ = true;
    MovedList().push_back(&t);
  }
}

// The list holds raw pointers, so a queued transform has to take itself out before its memory
// goes.
Transform::~Transform() {
  if (queued_) {
    auto& list = MovedList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

// World values of the children derive from this transform, so the whole subtree counts as moved,
// not just this node.
void Transform::Touch() {
  ++version_;
  TransformWatch::Queue(*this);
  for (Transform* c : children_) c->Touch();
}
void Transform::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::setLocalRotation(Quaternion q) {
  localRotation_ = q.normalized();
  Touch();
}
void Transform::setLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

// localPosition_ is a point in the parent's space, so the parent's TransformPoint carries it to
// the world.
Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}
Quaternion Transform::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}
// Multiplies the scales axis by axis up the chain and ignores any rotation between the levels.
Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}
void Transform::setPosition(Vector3 p) {
  setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
// World rotation is parent * local, so local is the parent's inverse times q. The order matters
// because quaternion products do not commute.
void Transform::setRotation(Quaternion q) {
  setLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

// Scale, then rotation, then translation, then the same in the parent. With scale 2, no rotation
// and position (1, 0, 0), the point (3, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = localRotation_ * Vector3::Scale(localScale_, local) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}
// Undoes TransformPoint in reverse order, starting at the topmost parent: (7, 0, 0) minus (1, 0,
// 0) is (6, 0, 0), and dividing by scale 2 gives (3, 0, 0). An axis whose scale is practically
// zero yields 0 instead of a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = Quaternion::Inverse(localRotation_) * (p - localPosition_);
  auto inv = [](float s) { return std::fabs(s) > 1e-12f ? 1.0f / s : 0.0f; };
  return {p.x * inv(localScale_.x), p.y * inv(localScale_.y), p.z * inv(localScale_.z)};
}
void Transform::Translate(Vector3 delta, bool worldSpace) {
  setPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}
// Multiplying on the left turns about the world axes, on the right about the transform's own axes.
void Transform::Rotate(Vector3 eulerDeg, bool worldSpace) {
  Quaternion q = Quaternion::Euler(eulerDeg);
  if (worldSpace) setRotation(q * rotation());
  else setLocalRotation(localRotation_ * q);
}
void Transform::Rotate(Vector3 axis, float deg, bool worldSpace) {
  Quaternion q = Quaternion::AngleAxis(deg, axis);
  if (worldSpace) setRotation(q * rotation());
  else setLocalRotation(localRotation_ * q);
}
void Transform::LookAt(Vector3 worldPoint, Vector3 upv) {
  Vector3 d = worldPoint - position();
  // A target at the transform's own position gives no direction, so the rotation stays as it is.
  if (d.sqrMagnitude() > 0.0f) setRotation(Quaternion::LookRotation(d, upv));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Walks up from the new parent. A cycle would make the upward walks and the recursion in Touch
  // endless.
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) {
      Log::Error("Cannot parent \"" + owner_->name() + "\" under its own child");
      return;
    }
  // The active state and world pose must be read before the links change, since they are computed
  // through the old parent.
  bool wasActive = owner_->activeInHierarchy();
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    if (parent_) {
      Vector3 ps = parent_->lossyScale();
      // The new local scale is the old world scale divided by the new parent's: 2 under a parent
      // of 4 becomes 0.5. Where the parent's scale is practically zero, the world scale is used
      // undivided.
      auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
      localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      localScale_ = ws;
    }
  }
  Touch();
  // Runs last, because the hooks may look at the hierarchy and must find the new links and pose in
  // place.
  if (wasActive != owner_->activeInHierarchy()) RuntimeCore::Get().OnActiveChanged(owner_, wasActive);
}

// Descends one name per round. "House/Mother" looks for a child "House" of this transform, then
// for "Mother" below it. At each level the first match in sibling order is taken, with no return
// to a later sibling of the same name. Objects marked for destruction are passed over.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_->name() == part && !c->owner_->destroyRequested()) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* parent) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == parent) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so the size is the last valid slot. Moving A in [A, B, C] to 5
  // leaves [B, C], clamps to 2 and gives [B, C, A].
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

// ---- scene objects ----

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(this) {}
SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void SceneObject::setLayer(int l) {
  if (l == layer_) return;
  layer_ = l;
  // The physics world keeps each collider's layer for its ray filter.
  TransformWatch::Queue(*transform());
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  // Below an inactive ancestor only the object's own flag changes. No hook runs, and the flag
  // takes effect once the ancestors are active.
  if (was == activeInHierarchy()) return;
  RuntimeCore::Get().OnActiveChanged(this, was);
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnSwitched();
}

std::string SceneObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
  return p;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner is set before OnAttached, and Register comes last because it may run Awake and
  // OnEnable at once.
  raw->owner_ = this;
  components_.push_back(std::move(c));
  raw->OnAttached();
  RuntimeCore::Get().Register(raw);
  return raw;
}

void SceneObject::SendTriggerEnter(Collider& other) {
  // Loops by index and reads the size anew each round, because a handler may add components and so
  // reallocate the vector. The other Send methods do the same.
  for (size_t i = 0; i < components_.size(); ++i)
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get()); b && b->isActiveAndEnabled())
      b->OnTriggerEnter(other);
}
void SceneObject::SendTriggerStay(Collider& other) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get()); b && b->isActiveAndEnabled())
      b->OnTriggerStay(other);
}
void SceneObject::SendTriggerExit(Collider& other) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get()); b && b->isActiveAndEnabled())
      b->OnTriggerExit(other);
}
void SceneObject::SendControllerColliderHit(const ControllerColliderHit& hit) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get()); b && b->isActiveAndEnabled())
      b->OnControllerColliderHit(hit);
}
void SceneObject::SendAnimatorIK(int layer) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get()); b && b->isActiveAndEnabled())
      b->OnAnimatorIK(layer);
}
bool SceneObject::SendMessage(const std::string& method) {
  bool any = false;
  // |= does not short-circuit, so the remaining components are still called after one has
  // answered.
  for (size_t i = 0; i < components_.size(); ++i)
    any |= ComponentRegistry::Global().CallMethod(components_[i].get(), method);
  return any;
}

// ---- components ----

Component::~Component() = default;

std::string Component::typeName() const {
  if (const TypeEntry* e = ComponentRegistry::Global().Find(typeid(*this))) return e->name;
  return detail::DemangledName(typeid(*this));
}

void Behaviour::setEnabled(bool e) {
  if (e == enabled_) return;
  bool was = isActiveAndEnabled();
  enabled_ = e;
  RuntimeCore::Get().OnEnabledChanged(this, was);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && alive() && gameObject() && gameObject()->activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  return RuntimeCore::Get().StartRoutine(this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle handle) { RuntimeCore::Get().StopRoutine(this, handle); }
void Behaviour::StopAllRoutines() { RuntimeCore::Get().StopAllRoutines(this); }

void Behaviour::Invoke(const std::string& method, float seconds) {
  auto* fn = ComponentRegistry::Global().FindMethod(typeid(*this), method);
  if (!fn) {
    Log::Error("Invoke: \"" + typeName() + "\" has no method \"" + method +
               "\" registered; register it with .Method(\"" + method + "\", ...)");
    return;
  }
  // The method is copied out of the registry into the closure. The pending entry keeps the method
  // name, which CancelInvoke and IsInvoking match on.
  auto call = *fn;
  RuntimeCore::Get().ScheduleInvoke(this, method, [this, call] { call(this); }, seconds);
}
void Behaviour::Invoke(const std::string& name, std::function<void()> call, float seconds) {
  RuntimeCore::Get().ScheduleInvoke(this, name, std::move(call), seconds);
}
void Behaviour::CancelInvoke() { RuntimeCore::Get().CancelInvoke(this, nullptr); }
void Behaviour::CancelInvoke(const std::string& method) { RuntimeCore::Get().CancelInvoke(this, &method); }
bool Behaviour::IsInvoking(const std::string& method) const {
  return RuntimeCore::Get().IsInvoking(this, method);
}

// ---- free functions ----

SceneObject* CreateObject(const std::string& name, Transform* parent) {
  return RuntimeCore::Get().NewObject(name, parent);
}

void Destroy(SceneObject* obj, float delay) {
  if (obj) RuntimeCore::Get().RequestDestroy(obj, delay);
}
void Destroy(Component* component) {
  if (component) RuntimeCore::Get().RequestDestroy(component);
}
void DontDestroyOnLoad(SceneObject* obj) {
  // MarkKept only walks downwards, so it is given the root in order to cover the whole tree.
  if (obj) RuntimeCore::Get().MarkKept(obj->transform()->root()->gameObject());
}

std::vector<SceneObject*> AllSceneObjects() {
  std::vector<SceneObject*> out;
  // The list can hold null gaps during a frame, left by objects already freed.
  for (SceneObject* o : Runtime::Get().objects())
    if (o && o->alive() && !o->destroyRequested()) out.push_back(o);
  return out;
}

SceneObject* FindObjectByPath(const std::string& path) {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string rootName = path.substr(0, slash);
  // Several roots may share a name. If the rest of the path is not found below one of them, the
  // search goes on with the next.
  for (SceneObject* o : AllSceneObjects()) {
    if (o->transform()->parent() || o->name() != rootName) continue;
    if (slash == std::string::npos) return o;
    if (Transform* t = o->transform()->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

}  // namespace engine
