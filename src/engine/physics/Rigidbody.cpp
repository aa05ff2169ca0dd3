/*
 * Holds a body's settings and tells the physics world when they change. A body registers with the
 * current world on construction and unregisters on destruction. In between, setters check their
 * input, store it and flag the world: MarkDirty for the body's own values, MarkStructureDirty for
 * a change of kinematic state, activation or parent. Velocities live in sim_, while forces go to
 * the world through AddLinear and AddAngular.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

Rigidbody::Rigidbody() {
    // The check comes before Register because a throwing constructor never gets its destructor
    // run, so nothing would unregister the body again.
    if (Owner() && Owner()->GetComponent<Rigidbody>()) {
        throw std::runtime_error("an object holds at most one Rigidbody");
    }
    world_ = &detail::PhysicsWorld::Current();
    world_->Register(this);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(this);
}

void Rigidbody::SetMass(float mass) {
    // The comparison is negated so that NaN, for which every ordering test is false, is refused
    // along with zero and negatives.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Error("Rigidbody on '{0}': mass {1} must be finite and positive; ignored", Owner()->Name(), mass);
        return;
    }
    mass_ = mass;
    if (world_) world_->MarkDirty(this);
}

void Rigidbody::SetDrag(float drag) {
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        Log::Error("Rigidbody on '{0}': drag {1} must be finite and not negative; ignored", Owner()->Name(), drag);
        return;
    }
    drag_ = drag;
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        Log::Error("Rigidbody on '{0}': angular drag {1} must be finite and not negative; ignored", Owner()->Name(),
                   drag);
        return;
    }
    angularDrag_ = drag;
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (world_) world_->MarkDirty(this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // A repeated value returns early, so it does not flag a structure change.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (world_) world_->MarkStructureDirty();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    if (world_) world_->MarkDirty(this);
}

Vector3 Rigidbody::CenterOfMass() const {
    if (!automaticCenterOfMass_ || !world_) return centerOfMass_;
    return world_->CenterOfMassOf(const_cast<Rigidbody*>(this));
}

void Rigidbody::SetCenterOfMass(Vector3 center) {
    if (!Finite(center)) {
        Log::Error("Rigidbody on '{0}': centre of mass {1} is not finite; ignored", Owner()->Name(),
                   center.ToString());
        return;
    }
    centerOfMass_ = center;
    automaticCenterOfMass_ = false;
    if (world_) world_->MarkDirty(this);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    const Transform* t = GetTransform();
    // Scale is left out because the centre is already in world units: an unrotated object at (0,
    // 1, 0) with centre (0, -0.3, 0) gives (0, 0.7, 0) at any scale.
    return t->Position() + t->Rotation() * CenterOfMass();
}

// Reads zero while there is no sim_; SetVelocity then stores nothing and does not log it.
Vector3 Rigidbody::Velocity() const { return sim_ ? sim_->velocity : Vector3(); }

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (!Finite(velocity)) {
        Log::Error("Rigidbody on '{0}': velocity {1} is not finite; ignored", Owner()->Name(), velocity.ToString());
        return;
    }
    if (sim_) sim_->velocity = velocity;
}

Vector3 Rigidbody::AngularVelocity() const { return sim_ ? sim_->angularVelocity : Vector3(); }

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    if (!Finite(velocity)) {
        Log::Error("Rigidbody on '{0}': angular velocity {1} is not finite; ignored", Owner()->Name(),
                   velocity.ToString());
        return;
    }
    if (sim_) sim_->angularVelocity = velocity;
}

void Rigidbody::AddLinear(Vector3 force, ForceMode mode) {
    if (world_) world_->AddForce(this, force, mode, false);
}

void Rigidbody::AddAngular(Vector3 torque, ForceMode mode) {
    if (world_) world_->AddForce(this, torque, mode, true);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) { AddLinear(force, mode); }

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    // AddLinear expects world axes, so the force is rotated now; turning the object later does not
    // redirect it.
    AddLinear(GetTransform()->Rotation() * force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) { AddAngular(torque, mode); }

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
    AddAngular(GetTransform()->Rotation() * torque, mode);
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, ForceMode mode) {
    // Bad arguments are dropped without a log entry, unlike in the setters.
    if (!(radius > 0.0f) || !std::isfinite(force) || !Finite(position)) return;
    if (isKinematic_ || !IsActiveAndEnabled()) return;
    const Vector3 center = WorldCenterOfMass();
    const float distance = Vector3::Distance(center, position);
    if (distance > radius) return;
    Vector3 direction = (center - position).Normalized();
    // With both points in the same place there is no direction to normalise, so the full force
    // goes upwards.
    if (direction == Vector3::Zero()) direction = Vector3::Up();
    // Falls off linearly: force 100, radius 5 and distance 2 give 100 · (1 − 0.4) = 60, and zero
    // at the radius itself.
    AddLinear(direction * (force * (1.0f - distance / radius)), mode);
}

bool Rigidbody::IsSimulated() const { return IsActiveAndEnabled(); }

void Rigidbody::OnEnable() {
    if (world_) world_->MarkStructureDirty();
}

void Rigidbody::OnDisable() {
    if (world_) world_->MarkStructureDirty();
}

// Colliders belong to the nearest body above them, so a new parent can change which compound body
// they join.
void Rigidbody::OnTransformParentChanged() {
    if (world_) world_->MarkStructureDirty();
}

}  // namespace engine
