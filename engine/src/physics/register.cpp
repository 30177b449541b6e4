#include "engine/camera.h"
#include "engine/content.h"
#include "engine/physics.h"

namespace engine {
void RegisterPhysicsTypes(ComponentRegistry& r) {
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<MeshCollider>("MeshCollider");
  r.Register<Rigidbody>("Rigidbody");
  r.Register<CharacterController>("CharacterController");
  // Cameras have no registration file of their own; registering twice is harmless.
  RegisterCameraType(r);
}
}  // namespace engine
