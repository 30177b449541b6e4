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
}
}  // namespace engine
