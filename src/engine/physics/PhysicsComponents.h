#pragma once
// Registers the physics components by name (Rigidbody, BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider) for templates, scenes and scripts. Their field tables
// register them too wherever their headers are compiled in; a program that only
// meets them by name calls this at start-up so the linker keeps them. Idempotent.

namespace engine {

void RegisterPhysicsComponents();

}  // namespace engine
