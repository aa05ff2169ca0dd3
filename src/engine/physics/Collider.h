#pragma once
// Collider: the base of the shapes that take part in the physics simulation and in
// ray casts (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider).
//
// - A collider belongs to the nearest Rigidbody among its own object and its
//   ancestors; without one it is static.
// - Its layer and tag are those of its own object, read at every step and query.
// - It takes part while it is enabled and its object is active in the hierarchy.
// - The shape follows the object's world scale (the centre mirrors with a negative
//   scale, the extents use its absolute value).
// - A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and does not push; a solid
//   collider collides (OnCollisionEnter/Stay/Exit). Either flag can change at any time.
//
// Contacts are reported per collider pair after each fixed step, to the enabled script
// components of the collider's object and, when it belongs to a body on another
// object, of the body's object: begin once, stay every step, end once (also when the
// partner is destroyed, deactivated, disabled, flipped between trigger and solid or
// moved to a layer that does not collide; then at the next step, with a snapshot of
// it). OnTriggerExit gets a null pointer for a partner that was destroyed; its snapshot
// is Physics::TriggerOther() during the callback. Solid pairs report only when a
// dynamic body is on one side; trigger pairs whenever a body (kinematic too) is on one
// side. Changes made while a step's callbacks run act from the next step.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Vector3.h"

namespace engine {

class Rigidbody;

namespace detail {
class PhysicsWorld;
struct ColliderSim;
struct ShapeBuild;
}  // namespace detail

class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The layer of its object.
    int Layer() const;
    // The body it belongs to: the nearest Rigidbody on its object or an ancestor (null
    // for a static collider).
    Rigidbody* AttachedRigidbody() const;

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

    // Tells the simulation that the geometry changed (size, centre, mesh, ...).
    void GeometryChanged();

    // The point of the object's local space where the shape's origin sits.
    virtual Vector3 ShapeCenter() const = 0;
    // Builds the shape for the object's world scale (signed).
    virtual void BuildShape(Vector3 scale, detail::ShapeBuild& out) const = 0;
    // A value that changes whenever the geometry parameters do, so the simulation can
    // notice writes made through the field table.
    virtual std::uint64_t GeometryHash() const = 0;

    bool isTrigger_ = false;

private:
    friend class detail::PhysicsWorld;
    friend auto ZanRecordDecl(::engine::TypeTag<Collider>);

    detail::PhysicsWorld* world_ = nullptr;
    std::unique_ptr<detail::ColliderSim> sim_;
};

namespace detail {
// Mixes a float into a geometry hash.
std::uint64_t HashMix(std::uint64_t h, float v);
std::uint64_t HashMix(std::uint64_t h, std::uint64_t v);
}  // namespace detail

// Template-facing fields (the enabled flag is the component's own).
ZAN_COMPONENT(Collider, ::engine::Component, (isTrigger_, "isTrigger"))

}  // namespace engine
