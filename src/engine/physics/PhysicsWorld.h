#pragma once
// The per-engine simulation behind the physics components (internal to the physics
// area): a Bullet dynamics world mirrored from the scene, the fixed-step hook, the
// contact bookkeeping and the queries. Components register here at construction and
// leave at destruction; everything else goes through Sync, Step and the queries.
//
// Mapping onto Bullet:
// - a Rigidbody is one btRigidBody whose shape is a compound of its colliders (the
//   frame of the btRigidBody is the centre of mass with the principal axes), or the
//   collider's own shape when the body has one collider centred on that frame (Bullet
//   keeps the manifolds of plain shapes from step to step, so contacts last);
// - the sync follows what changed: transforms written since the last sync (queued by the
//   core) and setters mark the bodies and colliders to look at; a step looks at all;
// - a static collider is one btCollisionObject;
// - every collider's own shape carries the collider's id as its user index, and a
//   contact-added callback stamps the ids of both colliders into each contact point,
//   so contacts are known per collider pair even inside compounds;
// - after Bullet's collision detection, and before its solver, contact points of
//   pairs whose layers do not collide are dropped, and points involving a trigger are
//   recorded as trigger overlaps and dropped, so triggers never push.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btCompoundShape;
class btStridingMeshInterface;
class btTransform;

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class ScriptComponent;
class Transform;

namespace detail {

// What a Bullet collision object stands for (its user pointer).
struct SimObjectRef {
    Rigidbody* body = nullptr;
    Collider* collider = nullptr;  // a static collider
    // A dynamic body or one with a trigger, or a static trigger: pairs where neither side
    // reports find no contact worth computing.
    bool reports = true;
};

// The shape a collider builds for a given scale.
struct ShapeBuild {
    std::unique_ptr<btStridingMeshInterface> meshData;  // the triangles of a non-convex mesh (outlives shape)
    std::unique_ptr<btCollisionShape> shape;
    bool convex = true;
    // Mass distribution in the shape's frame: volume (0 = no mass), the centre of that
    // volume and the principal moments of inertia per unit mass (shape axes).
    float volume = 0.0f;
    Vector3 massCenter;
    Vector3 unitInertia;
};

struct ColliderSim {
    ColliderSim();
    ~ColliderSim();

    int id = 0;
    size_t slot = 0;  // index in the world's list
    ShapeBuild built;
    bool hasBuild = false;
    Vector3 builtScale;
    std::uint64_t builtHash = 0;

    bool inWorld = false;        // takes part, statically or in `body`
    std::int64_t queuedAt = -1;  // index in the world's queue of colliders to sync, -1 when not queued
    bool excluded = false;       // a non-convex mesh on a dynamic body (logged once)
    bool trigger = false;        // as applied at the last sync
    Rigidbody* body = nullptr;   // the body it is attached to
    std::unique_ptr<btCollisionObject> object;  // static colliders
    SimObjectRef ref;
    std::uint64_t stamp = 0;     // static: hierarchy stamp; attached: stamp of the chain to the body
    // Pose of the shape in the body object's frame (its axes, world units).
    Vector3 localPosition;
    Quaternion localRotation;
};

struct BodySim {
    BodySim();
    ~BodySim();

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    SimObjectRef ref;
    size_t slot = 0;  // index in the world's list
    std::vector<Collider*> colliders;  // attached, in creation order
    bool inWorld = false;
    bool rebuild = true;  // the compound must be built again
    bool relayout = true; // child poses or mass distribution changed
    std::uint64_t stamp = 0;
    std::int64_t queuedAt = -1;  // index in the world's queue of bodies to sync, -1 when not queued

    // The parameters as last handed to Bullet: applied again only when one changes.
    struct Applied {
        bool kinematic = false;
        float mass = 0.0f;
        Vector3 inertia;
        Vector3 gravity;
        std::uint32_t constraints = 0;
        bool operator==(const Applied&) const = default;
    };
    Applied applied;
    bool paramsApplied = false;

    Vector3 velocity;
    Vector3 angularVelocity;
    Vector3 stepVelocity;  // as handed to the step (contacts report it)

    // Pending forces (world space), by mode.
    Vector3 force, acceleration, impulse, velocityChange;
    Vector3 torque, angularAcceleration, angularImpulse, angularVelocityChange;

    // Mass frame: centre of mass in the object's frame, principal axes, moments.
    Vector3 centerOfMass;
    Quaternion principal;
    Vector3 inertia{1.0f, 1.0f, 1.0f};

    // Settings as last applied.
    bool kinematic = false;
    bool automaticCenter = true;
    Vector3 centerSetting;
    Vector3 scale{1.0f, 1.0f, 1.0f};  // the object's world scale at the last layout
};

// One side of a lasting pair of colliders.
struct PairSide {
    ColliderSnapshot snapshot;                        // as of the last step of the pair
    std::vector<Handle<ScriptComponent>> receivers;   // collected at the last step
    std::vector<Handle<ScriptComponent>> entered;     // receivers that have had the begin
};

struct PairState {
    bool trigger = false;
    PairSide side[2];  // [0] is the collider created first
};

// A contact point of a touching pair found in a step.
struct TouchPoint {
    Vector3 onSurface[2];  // [k]: the point on collider k's surface
    Vector3 normal;        // unit, from collider 1 toward collider 0
    float separation = 0.0f;
    float impulse = 0.0f;  // along normal, applied to collider 0's side
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // creation orders, first < second

// A pair of colliders touching in the current step; its points are a range of the
// world's point list.
struct Touch {
    PairKey key;
    Collider* collider[2] = {nullptr, nullptr};
    bool trigger = false;
    std::uint32_t firstPoint = 0;
    std::uint32_t pointCount = 0;
};

// One finding of Bullet's manifolds, before they are grouped per pair.
struct TouchFinding {
    PairKey key;
    std::uint32_t order = 0;  // in the order found
    Collider* collider[2] = {nullptr, nullptr};
    bool trigger = false;
    bool hasPoint = false;
    TouchPoint point;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current engine (created on first use).
    static PhysicsWorld& Current();

    void Register(Collider* collider);
    void Unregister(Collider* collider);
    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);

    // Membership may have changed (activation, enabling, parents, kinematic flags).
    void MarkStructureDirty() { structureDirty_ = dirty_ = true; }
    // Some property changed; queries must sync before they run.
    void MarkDirty() { dirty_ = true; }
    // A property of this body or collider changed: the next sync looks at it.
    void MarkDirty(Rigidbody* body);
    void MarkDirty(Collider* collider);

    // Applies every pending change of the scene to the simulation: every body and
    // collider is looked at, field-table writes that bypassed the setters included
    // (each step does this).
    void Sync();
    // What queries need: only the bodies and colliders whose transforms (or an
    // ancestor's) were written or whose setters ran since the last sync, plus the
    // membership when it changed. Nothing when nothing changed.
    void SyncForQuery();

    // The Bullet body of a Rigidbody (null before its first sync), for diagnostics and tests.
    const btRigidBody* BulletBodyOf(const Rigidbody* body) const;
    // One simulation step of dt seconds with its contact and trigger callbacks.
    void Step(float dt);

    // Queries (see Physics.h).
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                       bool hitTriggers, bool nearestOnly);

    // Body state for the components.
    void AddForce(Rigidbody* body, Vector3 worldForce, ForceMode mode, bool angular);
    Vector3 CenterOfMassOf(Rigidbody* body);

    // The snapshot of the other collider inside a trigger callback.
    const ColliderSnapshot* TriggerOther() const { return triggerOther_; }

    long long StepCount() const { return steps_; }

private:
    struct Bullet;
    struct Event {
        enum class Kind { Enter, Stay, Exit };
        Kind kind;
        PairState* pair;
        const Touch* touch;    // null for Exit
        bool aliveAtStart[2];  // whether each side's collider lived when the events were collected
    };

    // Sync parts.
    void UpdateMembership();
    Rigidbody* FindBody(const Collider* collider) const;
    void Attach(Collider* collider, Rigidbody* body);
    void Detach(Collider* collider, bool now);
    bool EnsureShape(Collider* collider);
    void SyncBody(Rigidbody* body);
    void SyncStatic(Collider* collider);
    void BuildCompound(Rigidbody* body);
    void ComputeMass(Rigidbody* body);
    void PlaceBody(Rigidbody* body);
    void LayoutColliders(Rigidbody* body);
    void ApplyParameters(Rigidbody* body);
    void AddBodyToWorld(Rigidbody* body);
    void RemoveBodyFromWorld(Rigidbody* body);
    void CleanPairs(btCollisionObject* object);
    void QueueBody(Rigidbody* body);
    void QueueCollider(Collider* collider);
    void QueueMoved(Transform* moved);
    void SyncQueued();

    // Step parts.
    void PrepareBodies(float dt);
    void WriteBack();
    void FilterContacts();
    void CollectContacts();
    void UpdatePairs();
    void Deliver(std::vector<Event>& events);

    Collider* ColliderById(int id) const;
    template <class T>
    static void Compact(std::vector<T*>& list, size_t& gone);
    void AddTouch(Collider* a, Collider* b, bool trigger, const TouchPoint* point);
    void GroupTouches();
    void TestRay(Collider* collider, const btCollisionObject* object, const btTransform& pose, Vector3 origin,
                 Vector3 direction, float length, float maxDistance, std::vector<RaycastHit>& out) const;

    std::unique_ptr<Bullet> bt_;
    std::vector<Collider*> colliders_;  // creation order; null once gone
    std::vector<Rigidbody*> bodies_;
    size_t goneColliders_ = 0, goneBodies_ = 0;
    std::unordered_map<int, Collider*> byId_;
    // What a query sync looks at (null once unregistered).
    std::vector<Rigidbody*> queuedBodies_;
    std::vector<Collider*> queuedColliders_;
    std::vector<Transform*> moved_;
    std::vector<SceneObject*> walk_;
    std::vector<ShapeBuild> retired_;  // replaced shapes, kept until the sync that replaced them ends
    int nextId_ = 1;
    bool structureDirty_ = true;
    bool dirty_ = true;
    bool inStep_ = false;
    long long steps_ = 0;

    // The contact bookkeeping keeps its buffers from step to step, so a step of lasting
    // contacts allocates nothing.
    std::vector<TouchFinding> findings_;          // of the current step, as found
    std::vector<Touch> touches_;                  // of the current step, by key
    std::vector<TouchPoint> touchPoints_;
    std::vector<std::pair<PairKey, PairState>> pairs_;  // lasting pairs, by key
    std::vector<std::pair<PairKey, PairState>> nextPairs_;
    std::vector<PairState> endedPairs_;
    std::vector<Event> events_;
    std::vector<std::pair<int, Rigidbody*>> writeBack_;  // (depth, body) of the step's dynamic bodies
    Collision record_;
    const ColliderSnapshot* triggerOther_ = nullptr;
};

}  // namespace detail
}  // namespace engine
