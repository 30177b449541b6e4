#pragma once
// Scene objects, their transforms and components, and weak references between them.
//
// What may change while the runtime walks the scene, and inside an event listener:
//  - Destroy() of an object or component: allowed anywhere; it takes effect at the end of
//    the frame, so the walk never sees a freed object.
//  - Creating objects (CreateObject, Instantiate, AddComponent): allowed; the new
//    behaviours get Awake/OnEnable at once and join the walks from the next phase on.
//  - SetActive / setEnabled: allowed; hooks of a behaviour switched off during a phase
//    are skipped for the rest of that phase.
//  - Scene loads: requested at any time, carried out at the start of the next frame.
//  - Event listeners added or removed while the event is raised affect the next raise.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/math.h"

namespace engine {

class SceneObject;
class Transform;
class Component;
class Behaviour;
class Reflector;
class Collider;
struct ControllerColliderHit;
class Routine;

// Names a running routine for StopRoutine; 0 is no routine.
struct RoutineHandle {
  int id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point at: scene objects, components, assets.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  bool alive() const { return life_->alive; }
  uint64_t instanceId() const { return id_; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
  uint64_t id_;
};

// A weak handle: reads as the target, or as null once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) : ptr_(p), life_(p ? static_cast<const Object*>(p)->lifeToken() : nullptr) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

// 32 named layers. Layers 0-7 are built in; the rest come from content/project.json.
class LayerMask {
 public:
  static int NameToLayer(const std::string& name);  // -1 when unknown
  static std::string LayerToName(int layer);        // "" when unnamed
  static int GetMask(std::initializer_list<std::string> names);
  static int GetMask(const std::vector<std::string>& names);
  static void SetLayerName(int layer, const std::string& name);
  static void ResetNames();  // only the built-in names
  static constexpr int Default = 0;
  static constexpr int IgnoreRaycast = 2;
  static constexpr int UI = 5;
  static constexpr int AllLayers = -1;
  static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycast);
};

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject* gameObject() const { return owner_; }

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(Vector3 p);
  void setLocalRotation(Quaternion q);
  void setLocalScale(Vector3 s);
  void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  void setPosition(Vector3 p);
  void setRotation(Quaternion q);
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q) {
    setPosition(p);
    setRotation(q);
  }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void setForward(Vector3 f) { setRotation(Quaternion::LookRotation(f)); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const {
    return Quaternion::Inverse(rotation()) * world;
  }
  void Translate(Vector3 delta, bool worldSpace = false);
  void Rotate(Vector3 eulerDeg, bool worldSpace = false);
  void Rotate(Vector3 axis, float deg, bool worldSpace = false);
  void LookAt(Vector3 worldPoint, Vector3 up = Vector3::up());
  void LookAt(const Transform& target, Vector3 up = Vector3::up()) { LookAt(target.position(), up); }

  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  Transform* Find(const std::string& path) const;  // "Child/Grandchild"
  Transform* root();
  bool IsChildOf(const Transform* parent) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // Bumped whenever this transform or an ancestor moves; lets physics see teleports.
  uint64_t version() const { return version_; }

 private:
  void Touch();
  friend struct TransformWatch;
  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  uint64_t version_ = 0;
  bool watched_ = false;  // an engine system keeps a copy of this pose (physics)
  bool queued_ = false;   // moved since that system last looked
};

class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l);

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // The scene this object belongs to ("DontDestroyOnLoad" for kept objects).
  const std::string& sceneName() const { return sceneName_; }
  // "Root/Child/Name" from the top of the hierarchy.
  std::string path() const;
  bool destroyRequested() const { return destroyRequested_; }

  template <class T>
  T* AddComponent();
  Component* AddComponent(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Messages every behaviour of the object gets (the engine's own notifications).
  void SendTriggerEnter(Collider& other);
  void SendTriggerStay(Collider& other);
  void SendTriggerExit(Collider& other);
  void SendControllerColliderHit(const ControllerColliderHit& hit);
  void SendAnimatorIK(int layer);
  // Calls a method registered under `method` on every component that has one.
  bool SendMessage(const std::string& method);

 private:
  friend class RuntimeCore;
  friend class Component;
  friend class SceneLoader;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyRequested_ = false;
  bool awoken_ = false;
  std::string sceneName_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject* gameObject() const { return owner_; }
  Transform* transform() const { return owner_->transform(); }
  const std::string& name() const { return owner_->name(); }
  const std::string& tag() const { return owner_->tag(); }
  bool CompareTag(const std::string& t) const { return owner_->CompareTag(t); }
  // The registered type name ("FemaleAI", "BoxCollider", ...).
  std::string typeName() const;

  template <class T>
  T* GetComponent() const { return owner_->GetComponent<T>(); }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }

  // Fields by name with units and defaults; serves scene files, records and the inspector.
  virtual void Reflect(Reflector&) {}
  // Components with an on/off switch (behaviours, colliders) answer these; scene files and
  // Instantiate use them.
  virtual bool hasEnabledSwitch() const { return false; }
  virtual bool enabledSwitch() const { return true; }
  virtual void setEnabledSwitch(bool) {}
  // Engine components that join a system (colliders, audio sources, ...) hook these.
  virtual void OnAttached() {}
  virtual void OnActiveChanged() {}
  // Only on the components of the object that SetActive switched, after it changed whether
  // the object is active in the hierarchy (its children get OnActiveChanged alone).
  virtual void OnSwitched() {}
  virtual void OnRemoved() {}

 private:
  friend class SceneObject;
  friend class RuntimeCore;
  SceneObject* owner_ = nullptr;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled and on an active object.
  bool isActiveAndEnabled() const;
  bool hasEnabledSwitch() const override { return true; }
  bool enabledSwitch() const override { return enabled_; }
  void setEnabledSwitch(bool e) override { setEnabled(e); }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit&) {}
  virtual void OnAnimatorIK(int) {}
  virtual void OnRectTransformDimensionsChange() {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

  bool started() const { return started_; }

  // Timed sequences: runs `routine` at once up to its first wait and keeps it. It stops
  // when this behaviour is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  // Delayed calls on scaled time: a method registered under `method`, or a call of ours.
  void Invoke(const std::string& method, float seconds);
  void Invoke(const std::string& name, std::function<void()> call, float seconds);
  void CancelInvoke();
  void CancelInvoke(const std::string& method);
  bool IsInvoking(const std::string& method) const;

 private:
  friend class RuntimeCore;
  bool enabled_ = true;
  bool started_ = false;
  bool awoken_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

// Creates an empty object in the active scene (Awake/OnEnable of components added
// later run as they are added).
SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
// Copies an object with its components, field values and children; references to objects
// inside the copy point at the copies.
SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject* original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr) {
  SceneObject* copy = Instantiate(component->gameObject(), parent);
  return copy ? copy->template GetComponent<T>() : nullptr;
}
// Takes effect at the end of the frame (after `delay` seconds of game time if given).
void Destroy(SceneObject* obj, float delay = 0.0f);
void Destroy(Component* component);
void DontDestroyOnLoad(SceneObject* obj);
// Active objects of the loaded scenes, in creation order.
SceneObject* FindObjectByPath(const std::string& path);
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
std::vector<SceneObject*> AllSceneObjects();

// ---- templates ----

template <class T>
T* SceneObject::AddComponent() {
  return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* c : transform_.children())
    if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* c : transform_.children())
    for (T* t : c->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
  for (SceneObject* o : AllSceneObjects())
    if (includeInactive || o->activeInHierarchy())
      if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (SceneObject* o : AllSceneObjects())
    if (includeInactive || o->activeInHierarchy())
      for (T* t : o->GetComponents<T>()) out.push_back(t);
  return out;
}

}  // namespace engine
