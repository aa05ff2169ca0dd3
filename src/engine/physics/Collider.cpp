/*
 * Keeps the physics world told about each collider: it registers on construction, unregisters on
 * destruction and passes later changes on as dirty marks. Flipping the trigger flag marks this
 * collider alone, while enabling, disabling, reparenting and geometry changes mark the structure
 * of the world.
 */
#include "engine/physics/Collider.h"

#include <bit>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace detail {

std::uint64_t HashMix(std::uint64_t h, std::uint64_t v) {
    // The shifted copies of h make the order of the mixed values count.
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Hashes the bit pattern, so 0.0f and -0.0f differ although they compare equal.
std::uint64_t HashMix(std::uint64_t h, float v) { return HashMix(h, static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }

}  // namespace detail

Collider::Collider() {
    world_ = &detail::PhysicsWorld::Current();
    world_->Register(this);
}

Collider::~Collider() {
    if (world_) world_->Unregister(this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (world_) world_->MarkDirty(this);
}

int Collider::Layer() const { return Owner() ? Owner()->Layer() : 0; }

Rigidbody* Collider::AttachedRigidbody() const {
    for (const SceneObject* o = Owner(); o; o = o->Parent()) {
        if (Rigidbody* body = o->GetComponent<Rigidbody>()) return body;
    }
    return nullptr;
}

void Collider::OnEnable() {
    if (world_) world_->MarkStructureDirty();
}

void Collider::OnDisable() {
    if (world_) world_->MarkStructureDirty();
}

void Collider::OnTransformParentChanged() {
    if (world_) world_->MarkStructureDirty();
}

void Collider::GeometryChanged() {
    if (world_) world_->MarkStructureDirty();
}

}  // namespace engine
