#pragma once
// Rigidbody: puts its object under the physics simulation. The colliders on the
// object and on its descendants (down to the next body) form one compound body.
//
// - Dynamic bodies are moved by the simulation, once per fixed step, and write their
//   pose back to their transform after the step. Kinematic bodies follow their
//   transform and ignore forces. Bodies never sleep.
// - A write to the transform (or to an ancestor's, or a re-parenting) teleports the
//   body before the next step or query and keeps its velocity.
// - Velocity and angular velocity read back what was written until the next step,
//   on a kinematic body too; switching from kinematic to dynamic keeps them.
// - Forces accumulate until the next step and are applied there on top of the
//   velocity as it stands then; reads before the step do not see them.
// - A body on an object that is not active in the hierarchy leaves the simulation and
//   keeps its velocity values; it re-enters at its transform's pose.
//
//     auto* body = bike->AddComponent<engine::Rigidbody>();
//     body->SetMass(80);
//     body->SetCenterOfMass({0, -0.3f, 0});
//     body->AddRelativeForce({0, 0, 2}, engine::ForceMode::VelocityChange);
//
// An object holds at most one Rigidbody; a second one is refused.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Reflection.h"
#include "engine/core/Vector3.h"

namespace engine {

namespace detail {
class PhysicsWorld;
struct BodySim;
}  // namespace detail

// How AddForce and friends turn their argument into a change of velocity, with m the
// body's mass and dt the fixed step:
//   Force:          Δv = F·dt / m       Acceleration:   Δv = a·dt
//   Impulse:        Δv = J / m          VelocityChange: Δv = v
// Torques alike, with the inertia tensor computed from the solid colliders.
enum class ForceMode : std::uint8_t { Force, Acceleration, Impulse, VelocityChange };
ZAN_ENUM(ForceMode, Force, Acceleration, Impulse, VelocityChange)

// Freezes motion along (position) or about (rotation) world axes; combine with |.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
ZAN_ENUM(RigidbodyConstraints, None, FreezePositionX, FreezePositionY, FreezePositionZ, FreezeRotationX,
         FreezeRotationY, FreezeRotationZ, FreezePosition, FreezeRotation, FreezeAll)

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Kilograms, 1 by default; values that are not finite and positive are refused (logged).
    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Linear drag: each step the velocity is divided by (1 + drag·dt). 0 by default.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    // The same for the angular velocity; 0.05 by default.
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);

    // The centre of mass in the object's local axes (world units, not scaled). Until it
    // is written it is the volume-weighted centre of the solid colliders; once written
    // it stays until written again. The inertia is taken about it.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(Vector3 center);
    Vector3 WorldCenterOfMass() const;

    // World space, units per second and radians per second.
    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);

    // World-space force (see ForceMode); kinematic bodies and bodies outside the
    // simulation ignore it.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // A force in the body's own axes (its rotation at the time of the call).
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // A push away from `position`: within `radius` of it (measured to the centre of
    // mass) the body gets force·(1 − d/radius) along the direction from `position` to
    // its centre of mass, straight up when they coincide. Nothing beyond the radius,
    // nor for a radius that is not positive.
    void AddExplosionForce(float force, Vector3 position, float radius, ForceMode mode = ForceMode::Force);

    // True while the body takes part in the simulation (its object is active).
    bool IsSimulated() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    bool SupportsEnabled() const override { return false; }

private:
    friend class detail::PhysicsWorld;
    friend auto ZanRecordDecl(::engine::TypeTag<Rigidbody>);

    void AddLinear(Vector3 worldForce, ForceMode mode);
    void AddAngular(Vector3 worldTorque, ForceMode mode);

    // Template-facing fields (the field table below).
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vector3 centerOfMass_;
    bool automaticCenterOfMass_ = true;

    detail::PhysicsWorld* world_ = nullptr;
    std::unique_ptr<detail::BodySim> sim_;
};

ZAN_COMPONENT(Rigidbody, ::engine::Component, (mass_, "mass"), (drag_, "drag"), (angularDrag_, "angularDrag"),
              (useGravity_, "useGravity"), (isKinematic_, "isKinematic"), (constraints_, "constraints"),
              (centerOfMass_, "centerOfMass"), (automaticCenterOfMass_, "automaticCenterOfMass"))

}  // namespace engine
