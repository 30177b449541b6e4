// The physics system (being written): for now colliders only keep their own state.
#include "engine/physics.h"

namespace engine {
Collider::~Collider() = default;
void Collider::setEnabled(bool e) { enabled_ = e; }
void Collider::OnAttached() {}
void Collider::OnActiveChanged() {}
void Collider::OnRemoved() {}
Rigidbody::~Rigidbody() = default;
void Rigidbody::OnAttached() {}
void Rigidbody::OnActiveChanged() {}
void Rigidbody::OnRemoved() {}
}  // namespace engine
