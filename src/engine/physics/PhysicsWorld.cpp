// The simulation: mirroring the scene into Bullet (Sync), the fixed step and its
// write-back. Contacts live in Contacts.cpp, ray casts in Raycast.cpp.

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

namespace {

// The collider whose shape is the innermost one of ours along a wrapper chain: the
// leaf may be a triangle of a mesh, and compounds wrap their children.
int ColliderIdOf(const btCollisionObjectWrapper* wrapper) {
    // Walks from the leaf outwards, so the first index found is the innermost. Bullet's default
    // user index is -1, and the compounds built here are given none, so both are passed over.
    for (const btCollisionObjectWrapper* w = wrapper; w; w = w->m_parent) {
        if (w->m_shape && w->m_shape->getUserIndex() > 0) return w->m_shape->getUserIndex();
    }
    return 0;
}

// Stamps the colliders of both sides into every contact point Bullet creates or
// refreshes (the part ids are not used by the solver).
bool StampColliders(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                    const btCollisionObjectWrapper* wrap1, int, int) {
    // An id is stored and not a pointer, because the collider may be gone when the contact is
    // read; ColliderById then returns null.
    point.m_partId0 = ColliderIdOf(wrap0);
    point.m_partId1 = ColliderIdOf(wrap1);
    return false;
}

// Bullet calls the contact-added callback only for objects with this flag, so without it contacts
// would carry no collider ids.
constexpr int kObjectFlags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;

// A drag or time step that is zero, negative or NaN gives no damping; the negated comparisons are
// what catch NaN.
float DampingFor(float drag, float dt) {
    // Bullet scales the velocity by (1 - d)^dt per step; the drag law wants 1 / (1 + drag·dt).
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    // With drag 2 and dt 0.02 this is 1 - 1.04^-50, about 0.859. Bullet then scales by (1 -
    // 0.859)^0.02, about 0.9615, which is the wanted 1 / 1.04.
    double d = 1.0 - std::pow(1.0 + double(drag) * dt, -1.0 / dt);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

// Field-table writes skip the setters' checks.
float SaneMass(float mass) { return mass > 0.0f && std::isfinite(mass) ? mass : 1.0f; }

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Number of ancestors, 0 for a root object; WriteBack sorts by it to write parents before
// children.
int Depth(const SceneObject* o) {
    int d = 0;
    for (const SceneObject* p = o->Parent(); p; p = p->Parent()) ++d;
    return d;
}

// Newest write among the transforms from the collider's object up to (not including)
// the body's object: what moves the collider within its body.
std::uint64_t ChainStamp(const Collider* collider, const Rigidbody* body) {
    // Stays 0 for a collider on the body's own object, since nothing lies between the two that
    // could move it.
    std::uint64_t stamp = 0;
    for (const SceneObject* o = collider->Owner(); o && o != body->Owner(); o = o->Parent()) {
        stamp = std::max(stamp, o->GetTransform()->WriteStamp());
    }
    return stamp;
}

}  // namespace

ColliderSim::ColliderSim() = default;
ColliderSim::~ColliderSim() = default;
BodySim::BodySim() = default;
BodySim::~BodySim() = default;

PhysicsWorld::PhysicsWorld() : bt_(std::make_unique<Bullet>(this)) {
    // This is a global of Bullet, shared by all worlds in the process, so the callback works from
    // the wrappers alone.
    gContactAddedCallback = &StampColliders;
    Transform::TrackChanges(true);
    Engine::Current().AddHook(FramePhase::FixedStep, [this] { Step(Time::FixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
    Transform::TrackChanges(false);
    // The engine's objects are gone before its services; anything left is detached.
    for (Collider* c : colliders_) {
        if (!c) continue;
        // The object belongs to the collider's sim_ and not to this world, so Bullet has to let go
        // of it before the world is destroyed.
        if (c->sim_->object) bt_->world.removeCollisionObject(c->sim_->object.get());
        c->world_ = nullptr;
    }
    for (Rigidbody* b : bodies_) {
        if (!b) continue;
        if (b->sim_->inWorld) bt_->world.removeRigidBody(b->sim_->body.get());
        b->world_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Current() { return Engine::Current().Service<PhysicsWorld>(); }

// ---- registration ----

// Drops the null entries of a registration list once they are the majority.
template <class T>
void PhysicsWorld::Compact(std::vector<T*>& list, size_t& gone) {
    // Lists under 64 entries are left alone. With 100 entries, 49 nulls are tolerated and the 50th
    // triggers the clean-up, which keeps its cost small per removal.
    if (list.size() < 64 || gone * 2 < list.size()) return;
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    // Unregister finds its entry by slot, so the slots must follow the shift. The removal keeps
    // the remaining entries in registration order.
    for (size_t i = 0; i < list.size(); ++i) list[i]->sim_->slot = i;
    gone = 0;
}

void PhysicsWorld::Register(Collider* collider) {
    collider->sim_ = std::make_unique<ColliderSim>();
    // Ids count upwards and are not handed back, unlike slots, so an old id in a contact does not
    // lead to a newer collider.
    collider->sim_->id = nextId_++;
    collider->sim_->ref.collider = collider;
    collider->sim_->slot = colliders_.size();
    colliders_.push_back(collider);
    byId_[collider->sim_->id] = collider;
    MarkStructureDirty();
}

void PhysicsWorld::Unregister(Collider* collider) {
    if (!collider->sim_) return;
    // The queue entry is nulled and not erased, because the other entries are addressed by their
    // index in queuedAt.
    if (collider->sim_->queuedAt >= 0) queuedColliders_[static_cast<size_t>(collider->sim_->queuedAt)] = nullptr;
    // Must come before sim_ is reset: sim_ owns the shape and the collision object, and Bullet
    // still holds plain pointers to them.
    Detach(collider, true);
    byId_.erase(collider->sim_->id);
    colliders_[collider->sim_->slot] = nullptr;
    ++goneColliders_;
    collider->sim_.reset();
    Compact(colliders_, goneColliders_);
    MarkStructureDirty();
}

void PhysicsWorld::Register(Rigidbody* body) {
    body->sim_ = std::make_unique<BodySim>();
    body->sim_->ref.body = body;
    body->sim_->slot = bodies_.size();
    bodies_.push_back(body);
    MarkStructureDirty();
}

void PhysicsWorld::Unregister(Rigidbody* body) {
    if (!body->sim_) return;
    BodySim& s = *body->sim_;
    if (s.queuedAt >= 0) queuedBodies_[static_cast<size_t>(s.queuedAt)] = nullptr;
    if (s.inWorld) RemoveBodyFromWorld(body);
    // The colliders outlive their body. With inWorld cleared, the next UpdateMembership attaches
    // them afresh, to an enclosing body or as static ones.
    for (Collider* c : s.colliders) {
        c->sim_->body = nullptr;
        c->sim_->inWorld = false;
    }
    s.colliders.clear();
    bodies_[s.slot] = nullptr;
    ++goneBodies_;
    body->sim_.reset();
    Compact(bodies_, goneBodies_);
    MarkStructureDirty();
}

Collider* PhysicsWorld::ColliderById(int id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// ---- membership ----

Rigidbody* PhysicsWorld::FindBody(const Collider* collider) const {
    // The nearest usable body on the object or its ancestors wins. A disabled one is passed over,
    // so its colliders go to the next body up, or become static if there is none.
    for (const SceneObject* o = collider->Owner(); o; o = o->Parent()) {
        Rigidbody* body = o->GetComponent<Rigidbody>();
        if (body && body->IsActiveAndEnabled() && body->sim_) return body;
    }
    return nullptr;
}

void PhysicsWorld::UpdateMembership() {
    // Cleared before the loop, because EnsureShape may mark the structure dirty again when a shape
    // disappears; Sync then makes another pass.
    structureDirty_ = false;
    for (Collider* c : colliders_) {
        if (!c) continue;
        ColliderSim& s = *c->sim_;
        bool want = c->IsActiveAndEnabled() && EnsureShape(c);
        Rigidbody* body = want ? FindBody(c) : nullptr;
        // Reads s.built, so it relies on the EnsureShape call above. Without a body the collider
        // is static, where a non-convex mesh is allowed.
        const bool excluded = want && body && !s.built.convex && !body->isKinematic_;
        // Warns only when the collider becomes excluded, not on every pass while it stays so.
        if (excluded && !s.excluded) {
            Log::Warning("MeshCollider on '{0}': a non-convex mesh cannot be part of a dynamic body; it takes no part",
                         c->Owner()->Name());
        }
        s.excluded = excluded;
        if (excluded) want = false;
        if (!want) body = nullptr;
        if (want == s.inWorld && body == s.body) continue;
        // The shape itself stays alive here, so the old body's compound may keep it until the
        // rebuild that Detach requests.
        Detach(c, false);
        if (want) Attach(c, body);
    }
    for (Rigidbody* b : bodies_) {
        if (b && b->sim_->inWorld && !b->IsActiveAndEnabled()) RemoveBodyFromWorld(b);
    }
}

void PhysicsWorld::Attach(Collider* collider, Rigidbody* body) {
    ColliderSim& s = *collider->sim_;
    s.inWorld = true;
    // A zero stamp makes the next sync treat the pose as out of date.
    s.stamp = 0;
    s.trigger = collider->isTrigger_;
    if (!body) return;  // the static object is made by SyncStatic
    s.body = body;
    auto& list = body->sim_->colliders;
    // Sorting by creation order makes the compound's child order independent of the order in which
    // colliders were attached or enabled again.
    auto at = std::upper_bound(list.begin(), list.end(), collider, [](const Collider* a, const Collider* b) {
        return a->CreationOrder() < b->CreationOrder();
    });
    list.insert(at, collider);
    body->sim_->rebuild = true;
}

void PhysicsWorld::Detach(Collider* collider, bool now) {
    ColliderSim& s = *collider->sim_;
    if (Rigidbody* body = s.body) {
        BodySim& b = *body->sim_;
        b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), collider), b.colliders.end());
        b.rebuild = true;
        // The compound refers to the collider's shape; when the shape is about to go,
        // it must leave the compound at once.
        if (now && s.built.shape && b.body) {
            if (b.compound) {
                b.compound->removeChildShape(s.built.shape.get());
            } else if (b.body->getCollisionShape() == s.built.shape.get()) {
                // The empty shape is owned by the world, so the body has something valid to point
                // at until it is rebuilt.
                b.body->setCollisionShape(&bt_->empty);
            }
            // Bullet caches a collision algorithm per pair, set up for the shape that has just
            // been taken away.
            if (b.inWorld) CleanPairs(b.body.get());
        }
        s.body = nullptr;
    }
    if (s.object) {
        bt_->world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    s.inWorld = false;
}

bool PhysicsWorld::EnsureShape(Collider* collider) {
    ColliderSim& s = *collider->sim_;
    const Vector3 scale = collider->GetTransform()->LossyScale();
    const std::uint64_t hash = collider->GeometryHash();
    // A build that produced no shape is remembered as well, so a collider without usable geometry
    // is not built again at every call.
    if (s.hasBuild && hash == s.builtHash && scale == s.builtScale) return s.built.shape != nullptr;

    ShapeBuild next;
    collider->BuildShape(scale, next);
    if (next.shape) {
        // This is the index that ColliderIdOf looks for when a contact point is stamped.
        next.shape->setUserIndex(s.id);
        // A surface encloses nothing. With zero volume it takes no share in ComputeMass.
        if (!next.convex) next.volume = 0.0f;
    }
    // The body's shape or the static object may still point at the old shape, so it is parked in
    // retired_ until the sync has replaced those pointers.
    retired_.push_back(std::move(s.built));
    s.built = std::move(next);
    s.hasBuild = true;
    s.builtHash = hash;
    s.builtScale = scale;
    s.stamp = 0;  // the pose depends on the geometry (its centre): place it again
    if (s.body) s.body->sim_->rebuild = true;
    if (s.object) {
        if (s.built.shape) {
            s.object->setCollisionShape(s.built.shape.get());
            // The cached algorithms were chosen for the old shape's type, so they are dropped
            // after the swap; the bounds are then refreshed for the new size.
            CleanPairs(s.object.get());
            bt_->world.updateSingleAabb(s.object.get());
        } else {
            MarkStructureDirty();
        }
    } else if (s.body && !s.built.shape) {
        MarkStructureDirty();
    }
    return s.built.shape != nullptr;
}

void PhysicsWorld::CleanPairs(btCollisionObject* object) {
    if (object && object->getBroadphaseHandle()) {
        bt_->world.getPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(), &bt_->dispatcher);
    }
}

// ---- sync ----

void PhysicsWorld::MarkDirty(Rigidbody* body) {
    if (body && body->sim_) QueueBody(body);
}

void PhysicsWorld::MarkDirty(Collider* collider) {
    if (collider && collider->sim_) QueueCollider(collider);
}

void PhysicsWorld::QueueBody(Rigidbody* body) {
    BodySim& s = *body->sim_;
    // Queued at most once. queuedAt is the index in the queue, or -1 when absent, and lets
    // Unregister null the entry directly.
    if (s.queuedAt >= 0) return;
    s.queuedAt = static_cast<std::int64_t>(queuedBodies_.size());
    queuedBodies_.push_back(body);
}

void PhysicsWorld::QueueCollider(Collider* collider) {
    ColliderSim& s = *collider->sim_;
    if (s.queuedAt >= 0) return;
    s.queuedAt = static_cast<std::int64_t>(queuedColliders_.size());
    queuedColliders_.push_back(collider);
}

// A written transform moves the bodies and colliders on its object and below it.
void PhysicsWorld::QueueMoved(Transform* moved) {
    SceneObject* top = moved->Owner();
    if (!top) return;
    walk_.clear();
    walk_.push_back(top);
    while (!walk_.empty()) {
        // An explicit stack replaces recursion. The order of the visit does not matter, since the
        // walk only fills the queues.
        SceneObject* o = walk_.back();
        walk_.pop_back();
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->GetComponentAt(i);
            if (auto* body = ComponentAs<Rigidbody>(c)) {
                if (body->sim_) QueueBody(body);
            } else if (auto* collider = ComponentAs<Collider>(c)) {
                if (collider->sim_) QueueCollider(collider);
            }
        }
        for (SceneObject* child : o->Children()) walk_.push_back(child);
    }
}

void PhysicsWorld::SyncForQuery() {
    // Keeps repeated queries cheap: with no pending change they cost only these tests. Otherwise
    // dirty_ asks for the full pass, and lesser changes touch only what is queued.
    if (!dirty_ && !structureDirty_ && queuedBodies_.empty() && queuedColliders_.empty() && !Transform::HasChanges()) {
        return;
    }
    if (dirty_) {
        Sync();
        return;
    }
    SyncQueued();
}

void PhysicsWorld::SyncQueued() {
    if (structureDirty_) {
        // Membership changes reach bodies nobody queued: look at everything.
        Sync();
        return;
    }
    // The moved transforms are turned into queue entries first, so that the loops below cover them
    // together with the entries from MarkDirty.
    Transform::TakeChanges(moved_);
    for (Transform* t : moved_) {
        if (t) QueueMoved(t);
    }
    moved_.clear();
    // A collider attached to a body moves within it: the body lays it out again.
    for (Collider* c : queuedColliders_) {
        if (c && c->sim_->body) QueueBody(c->sim_->body);
    }
    for (size_t i = 0; i < queuedBodies_.size(); ++i) {
        Rigidbody* b = queuedBodies_[i];
        if (!b) continue;
        b->sim_->queuedAt = -1;
        SyncBody(b);
    }
    queuedBodies_.clear();
    for (size_t i = 0; i < queuedColliders_.size(); ++i) {
        Collider* c = queuedColliders_[i];
        if (!c) continue;
        c->sim_->queuedAt = -1;
        // Colliders of a body were already handled through it, and those outside the world have
        // nothing to place.
        if (c->sim_->inWorld && !c->sim_->body) SyncStatic(c);
    }
    queuedColliders_.clear();
    retired_.clear();
}

void PhysicsWorld::Sync() {
    // Writes made through the field tables (templates, scripts) bypass the setters.
    for (Collider* c : colliders_) {
        // Compares the hash of the current fields with that of the last build, so a direct field
        // write shows up here as a structure change.
        if (c && (c->sim_->inWorld || c->IsActiveAndEnabled()) && c->sim_->builtHash != c->GeometryHash()) {
            structureDirty_ = true;
        }
    }
    for (Rigidbody* b : bodies_) {
        // The kinematic flag affects membership too: it decides whether a non-convex mesh may
        // belong to the body.
        if (b && b->sim_->inWorld && b->sim_->kinematic != b->isKinematic_) structureDirty_ = true;
    }
    // The second pass picks up what the first one marked dirty through EnsureShape; the limit
    // keeps this from going on without end.
    for (int pass = 0; pass < 2 && structureDirty_; ++pass) UpdateMembership();
    // Everything is looked at below: the queues are done with.
    Transform::TakeChanges(moved_);
    moved_.clear();
    for (Rigidbody* b : queuedBodies_) {
        if (b) b->sim_->queuedAt = -1;
    }
    queuedBodies_.clear();
    for (Collider* c : queuedColliders_) {
        if (c) c->sim_->queuedAt = -1;
    }
    queuedColliders_.clear();
    for (Rigidbody* b : bodies_) {
        if (b) SyncBody(b);
    }
    for (Collider* c : colliders_) {
        if (c && c->sim_->inWorld && !c->sim_->body) SyncStatic(c);
    }
    retired_.clear();
    dirty_ = false;
}

const btRigidBody* PhysicsWorld::BulletBodyOf(const Rigidbody* body) const {
    return body && body->sim_ ? body->sim_->body.get() : nullptr;
}

void PhysicsWorld::SyncStatic(Collider* collider) {
    ColliderSim& s = *collider->sim_;
    Transform* t = collider->GetTransform();
    const std::uint64_t stamp = t->HierarchyWriteStamp();
    s.trigger = collider->isTrigger_;
    if (s.ref.reports != s.trigger) {
        s.ref.reports = s.trigger;
        if (s.object) {
            // The broad phase decides on a pair when an object is added, so a collider that starts
            // or stops being a trigger is taken out and put back.
            bt_->world.removeCollisionObject(s.object.get());
            bt_->world.addCollisionObject(s.object.get());
            // Bullet skips a pair when neither side is active, so a sleeping static object is
            // tested only against something awake.
            s.object->forceActivationState(ISLAND_SLEEPING);
        }
    }
    // EnsureShape zeroes s.stamp after a rebuild, so new geometry gets past this test just as a
    // move does.
    if (s.object && stamp == s.stamp) return;
    if (!EnsureShape(collider)) return;
    // A Bullet transform carries no scale; the scale was already built into the shape by
    // EnsureShape.
    const btTransform pose = ToBt(t->TransformPoint(collider->ShapeCenter()), t->Rotation());
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.built.shape.get());
        s.object->setUserPointer(&s.ref);
        s.object->setCollisionFlags(kObjectFlags | btCollisionObject::CF_STATIC_OBJECT);
        s.object->setWorldTransform(pose);
        bt_->world.addCollisionObject(s.object.get());
        s.object->forceActivationState(ISLAND_SLEEPING);
    } else {
        s.object->setWorldTransform(pose);
        bt_->world.updateSingleAabb(s.object.get());
    }
    s.stamp = stamp;
}

void PhysicsWorld::SyncBody(Rigidbody* body) {
    BodySim& s = *body->sim_;
    if (!body->IsActiveAndEnabled()) {
        if (s.inWorld) RemoveBodyFromWorld(body);
        return;
    }
    Transform* t = body->GetTransform();
    const std::uint64_t stamp = t->HierarchyWriteStamp();
    const bool moved = stamp != s.stamp || !s.inWorld || !s.body;
    if (moved) {
        // Compared on its own because scaling shifts the colliders' offsets within the body, while
        // a plain move or turn does not.
        const Vector3 scale = t->LossyScale();
        if (scale != s.scale) {
            s.scale = scale;
            s.relayout = true;
        }
    }
    for (Collider* c : s.colliders) {
        ColliderSim& cs = *c->sim_;
        const std::uint64_t chain = ChainStamp(c, body);
        // A move of the body may have changed the inherited scale, so the shape is checked. Only a
        // changed chain stamp means the collider moved within the body and needs a new layout.
        if (moved || chain != cs.stamp) {
            EnsureShape(c);
            if (chain != cs.stamp) s.relayout = true;
            cs.stamp = chain;
        }
        if (cs.trigger != c->isTrigger_) {
            cs.trigger = c->isTrigger_;
            s.relayout = true;
        }
    }
    if (s.automaticCenter != body->automaticCenterOfMass_ || s.centerSetting != body->centerOfMass_) {
        s.automaticCenter = body->automaticCenterOfMass_;
        s.centerSetting = body->centerOfMass_;
        s.relayout = true;
    }
    const bool reposition = moved || s.rebuild || s.relayout;
    // A body that uses its single collider's shape directly has no child pose to update, so even a
    // mere layout change has to go through BuildCompound.
    if (s.rebuild || !s.body || (s.relayout && !s.compound)) {
        BuildCompound(body);
    } else if (s.relayout) {
        LayoutColliders(body);
        ComputeMass(body);
        // Counts only colliders with a shape, which matches the order in which BuildCompound added
        // them. A change to the list or to a shape sets rebuild and does not come this way.
        int child = 0;
        for (Collider* c : s.colliders) {
            ColliderSim& cs = *c->sim_;
            if (!cs.built.shape) continue;
            const Quaternion inv = Quaternion::Inverse(s.principal);
            // The last argument asks for the compound's bounds to be recomputed, which is needed
            // only once, after the final child.
            s.compound->updateChildTransform(
                child, ToBt(inv * (cs.localPosition - s.centerOfMass), inv * cs.localRotation),
                child + 1 == s.compound->getNumChildShapes());
            ++child;
        }
        s.relayout = false;
    }
    // Runs after the layout because it uses the inertia from ComputeMass. It may take the body out
    // of the world when the kinematic flag changed; the end of this method adds it again.
    ApplyParameters(body);
    // The Bullet pose depends on the centre of mass and the principal axes, so it has to be set
    // again after a new layout even if the object did not move.
    if (reposition) PlaceBody(body);
    // Only a dynamic body or a trigger can report anything; the broad phase leaves the
    // other pairs out (and is asked again when that changes).
    bool reports = !s.kinematic;
    for (Collider* c : s.colliders) reports = reports || c->sim_->trigger;
    if (s.ref.reports != reports) {
        s.ref.reports = reports;
        if (s.inWorld) {
            bt_->world.removeRigidBody(s.body.get());
            bt_->world.addRigidBody(s.body.get());
            // Keeps the body awake, so one at rest goes on being simulated and reporting contacts.
            s.body->forceActivationState(DISABLE_DEACTIVATION);
        }
    }
    if (!s.inWorld) AddBodyToWorld(body);
    s.stamp = stamp;
}

void PhysicsWorld::LayoutColliders(Rigidbody* body) {
    Transform* t = body->GetTransform();
    const Vector3 origin = t->Position();
    const Quaternion inv = Quaternion::Inverse(t->Rotation());
    for (Collider* c : body->sim_->colliders) {
        ColliderSim& cs = *c->sim_;
        Transform* ct = c->GetTransform();
        // Pose relative to the body's position and rotation but with the scale left in: an
        // unrotated body at (10, 0, 0) and a shape centre at (12, 1, 0) give (2, 1, 0).
        cs.localPosition = inv * (ct->TransformPoint(c->ShapeCenter()) - origin);
        cs.localRotation = Quaternion::Normalize(inv * ct->Rotation());
    }
}

void PhysicsWorld::ComputeMass(Rigidbody* body) {
    BodySim& s = *body->sim_;
    // Unit mass spread over the solid colliders by volume.
    double total = 0.0;
    for (Collider* c : s.colliders) {
        const ColliderSim& cs = *c->sim_;
        if (cs.built.shape && !cs.trigger) total += cs.built.volume;
    }
    Vector3 automatic;
    if (total > 0.0) {
        for (Collider* c : s.colliders) {
            const ColliderSim& cs = *c->sim_;
            if (!cs.built.shape || cs.trigger || cs.built.volume <= 0.0f) continue;
            const float share = static_cast<float>(cs.built.volume / total);
            // Average weighted by volume: volumes 1 and 3 at x = 0 and x = 4 have shares 0.25 and
            // 0.75, so the centre lies at x = 3.
            automatic = automatic + (cs.localPosition + cs.localRotation * cs.built.massCenter) * share;
        }
    }
    // A centre set by hand replaces the average, and the inertia below is then taken about that
    // point.
    s.centerOfMass = body->automaticCenterOfMass_ ? automatic : body->centerOfMass_;

    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (total > 0.0) {
        for (Collider* c : s.colliders) {
            const ColliderSim& cs = *c->sim_;
            if (!cs.built.shape || cs.trigger || cs.built.volume <= 0.0f) continue;
            const btScalar m = static_cast<btScalar>(cs.built.volume / total);
            const btMatrix3x3 r(ToBt(cs.localRotation));
            const btVector3 u = ToBt(cs.built.unitInertia) * m;
            // Turns the shape's own diagonal inertia into the body's axes, as R * diag(u) * R
            // transposed.
            const btMatrix3x3 own = r.scaled(u) * r.transpose();
            const btVector3 d = ToBt(cs.localPosition + cs.localRotation * cs.built.massCenter - s.centerOfMass);
            const btScalar dd = d.dot(d);
            // Parallel axis theorem: a share of 0.25 at an offset of 3 along x adds 0 about x and
            // 0.25 * 9 = 2.25 about both y and z.
            const btMatrix3x3 shift(m * (dd - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                                    -m * d.y() * d.x(), m * (dd - d.y() * d.y()), -m * d.y() * d.z(),
                                    -m * d.z() * d.x(), -m * d.z() * d.y(), m * (dd - d.z() * d.z()));
            tensor = tensor + own + shift;
        }
    } else {
        // No solid volume: a unit cube's inertia.
        const btScalar k = btScalar(1.0 / 6.0);
        tensor.setValue(k, 0, 0, 0, k, 0, 0, 0, k);
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // Bullet stores only three moments per body, so the tensor is brought to its principal axes,
    // and the Bullet frame is turned by that rotation relative to the object.
    tensor.diagonalize(axes, btScalar(1e-9), 32);
    btVector3 moments(tensor[0][0], tensor[1][1], tensor[2][2]);
    const btScalar largest = std::max({moments.x(), moments.y(), moments.z(), btScalar(1e-6)});
    // Bullet takes a zero moment as one that cannot be turned. With a largest moment of 10, none
    // goes below 0.001, which also limits the ratio the solver has to cope with.
    for (int i = 0; i < 3; ++i) moments[i] = std::max(moments[i], largest * btScalar(1e-4));
    btQuaternion q;
    axes.getRotation(q);
    s.principal = FromBt(q);
    // Still for unit mass. ApplyParameters multiplies by the mass, so a mass change needs no new
    // layout.
    s.inertia = FromBt(moments);
}

namespace {

// A child pose that is the body's own frame: the shape can be the body's shape.
bool IsIdentity(const btTransform& pose) {
    const btQuaternion q = pose.getRotation();
    // q and -q are the same rotation, hence the absolute value of w. The first bound is on a
    // squared length and so allows an offset of about 1e-6.
    return pose.getOrigin().length2() < btScalar(1e-12) && std::fabs(std::fabs(q.w()) - btScalar(1)) < btScalar(1e-7);
}

}  // namespace

void PhysicsWorld::BuildCompound(Rigidbody* body) {
    BodySim& s = *body->sim_;
    LayoutColliders(body);
    ComputeMass(body);
    const Quaternion inv = Quaternion::Inverse(s.principal);
    std::vector<std::pair<btTransform, btCollisionShape*>> parts;
    for (Collider* c : s.colliders) {
        ColliderSim& cs = *c->sim_;
        if (!cs.built.shape) continue;
        // Child poses are expressed in the Bullet frame, whose origin is the centre of mass and
        // whose axes are the principal ones.
        parts.emplace_back(ToBt(inv * (cs.localPosition - s.centerOfMass), inv * cs.localRotation), cs.built.shape.get());
    }
    // A body of one collider centred on its mass frame uses the collider's shape itself:
    // Bullet keeps the contact manifold of two plain convex shapes from step to step,
    // where a compound's child manifolds are rebuilt and drop their points now and then.
    std::unique_ptr<btCompoundShape> compound;
    // A body without any shaped collider still needs a shape in Bullet, so that it can move and
    // fall.
    btCollisionShape* shape = &bt_->empty;
    if (parts.size() == 1 && IsIdentity(parts.front().first)) {
        shape = parts.front().second;
    } else if (!parts.empty()) {
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        for (const auto& [pose, part] : parts) compound->addChildShape(pose, part);
        shape = compound.get();
    }
    if (!s.body) {
        // These mass values only get the body constructed; paramsApplied is cleared below, so
        // ApplyParameters sets the real ones.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, btVector3(1, 1, 1));
        s.body = std::make_unique<btRigidBody>(info);
        s.body->setUserPointer(&s.ref);
        // Without this flag, adding the body to the world would overwrite the gravity that
        // ApplyParameters gave it.
        s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        s.kinematic = body->isKinematic_;
    } else {
        s.body->setCollisionShape(shape);
        if (s.inWorld) CleanPairs(s.body.get());
    }
    // Frees the previous compound, so it has to come after the body has been given its new shape
    // and its cached pairs are dropped.
    s.compound = std::move(compound);
    s.rebuild = false;
    s.relayout = false;
    s.paramsApplied = false;  // the mass frame may have moved
}

void PhysicsWorld::ApplyParameters(Rigidbody* body) {
    BodySim& s = *body->sim_;
    btRigidBody* rb = s.body.get();
    const bool kinematic = body->isKinematic_;
    if (kinematic != s.kinematic && s.inWorld) {
        // Bullet files bodies by kind when they are added.
        RemoveBodyFromWorld(body);
    }
    s.kinematic = kinematic;
    BodySim::Applied want;
    want.kinematic = kinematic;
    want.mass = kinematic ? 0.0f : SaneMass(body->mass_);
    want.inertia = kinematic ? Vector3() : s.inertia * SaneMass(body->mass_);
    want.gravity = body->useGravity_ && !kinematic ? PhysicsSettings::Gravity() : Vector3();
    want.constraints = static_cast<std::uint32_t>(body->constraints_);
    // Compares against what was last applied, so direct field writes and a changed project gravity
    // are noticed at the next sync without any notification.
    if (s.paramsApplied && want == s.applied) return;
    s.applied = want;
    s.paramsApplied = true;
    int flags = rb->getCollisionFlags() | kObjectFlags;
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    } else {
        flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    }
    rb->setMassProps(want.mass, ToBt(want.inertia));
    // Must follow setMassProps, which marks a body of zero mass as static; the flags prepared
    // above put the kinematic kind back.
    rb->setCollisionFlags(flags);
    rb->updateInertiaTensor();
    // Bullet turns this acceleration into a force using the current mass, so the mass has to be
    // set first.
    rb->setGravity(ToBt(want.gravity));
    const RigidbodyConstraints c = body->constraints_;
    rb->setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                  HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                  HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    rb->setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
}

void PhysicsWorld::PlaceBody(Rigidbody* body) {
    BodySim& s = *body->sim_;
    Transform* t = body->GetTransform();
    const Quaternion rotation = t->Rotation();
    // Maps the object's frame to the Bullet frame; WriteBack applies the inverse, and the two must
    // stay in step.
    const btTransform pose = ToBt(t->Position() + rotation * s.centerOfMass, rotation * s.principal);
    if (s.kinematic) {
        s.body->setWorldTransform(pose);
        // Bullet derives a kinematic body's velocity from the gap between these two transforms.
        // Setting both makes the placement a jump without velocity.
        s.body->setInterpolationWorldTransform(pose);
    } else {
        s.body->setCenterOfMassTransform(pose);
    }
    if (s.body->getBroadphaseHandle()) bt_->world.updateSingleAabb(s.body.get());
}

void PhysicsWorld::AddBodyToWorld(Rigidbody* body) {
    BodySim& s = *body->sim_;
    // Placed before it is added, so the broad phase starts with bounds at the right position.
    PlaceBody(body);
    bt_->world.addRigidBody(s.body.get());
    s.body->forceActivationState(DISABLE_DEACTIVATION);
    s.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody* body) {
    BodySim& s = *body->sim_;
    if (!s.inWorld) return;
    bt_->world.removeRigidBody(s.body.get());
    s.inWorld = false;
    // Forces gathered but not yet applied are dropped, so they do not act when the body comes back
    // later, for example after being kinematic.
    s.force = s.acceleration = s.impulse = s.velocityChange = Vector3();
    s.torque = s.angularAcceleration = s.angularImpulse = s.angularVelocityChange = Vector3();
}

// ---- forces ----

void PhysicsWorld::AddForce(Rigidbody* body, Vector3 value, ForceMode mode, bool angular) {
    if (!Finite(value)) {
        Log::Error("Rigidbody on '{0}': force {1} is not finite; ignored", body->Owner()->Name(), value.ToString());
        return;
    }
    if (body->isKinematic_ || !body->IsActiveAndEnabled()) return;
    BodySim& s = *body->sim_;
    Vector3* slot = nullptr;
    switch (mode) {
        case ForceMode::Force: slot = angular ? &s.torque : &s.force; break;
        case ForceMode::Acceleration: slot = angular ? &s.angularAcceleration : &s.acceleration; break;
        case ForceMode::Impulse: slot = angular ? &s.angularImpulse : &s.impulse; break;
        case ForceMode::VelocityChange: slot = angular ? &s.angularVelocityChange : &s.velocityChange; break;
    }
    // Calls between two steps add up; PrepareBodies applies the sums and clears them.
    if (slot) *slot = *slot + value;
}

Vector3 PhysicsWorld::CenterOfMassOf(Rigidbody* body) {
    // Applies pending collider, scale and setting changes first, so the centre returned is the
    // current one.
    SyncForQuery();
    return body->sim_->centerOfMass;
}

// ---- step ----

void PhysicsWorld::PrepareBodies(float dt) {
    for (Rigidbody* b : bodies_) {
        if (!b || !b->sim_->inWorld) continue;
        BodySim& s = *b->sim_;
        btRigidBody* rb = s.body.get();
        if (s.kinematic) {
            s.stepVelocity = Vector3();
        } else {
            const float invMass = 1.0f / SaneMass(b->mass_);
            // For mass 2 and dt 0.02, a value of 10 adds 0.1 as a force, 0.2 as an acceleration, 5
            // as an impulse and 10 as a velocity change.
            const Vector3 dv = (s.force * invMass + s.acceleration) * dt + s.impulse * invMass + s.velocityChange;
            const btMatrix3x3& invInertia = rb->getInvInertiaTensorWorld();
            // Torque and angular impulse go through the world inverse inertia; the other two modes
            // ignore mass and are added directly.
            const Vector3 dw = FromBt(invInertia * ToBt(s.torque * dt + s.angularImpulse)) +
                               s.angularAcceleration * dt + s.angularVelocityChange;
            // Starts from the velocity stored in the sim, not from Bullet's. The factor is 0 on
            // frozen axes, which also removes velocity that was already there.
            const Vector3 v = Vector3::Scale(s.velocity + dv, FromBt(rb->getLinearFactor()));
            const Vector3 w = Vector3::Scale(s.angularVelocity + dw, FromBt(rb->getAngularFactor()));
            rb->setLinearVelocity(ToBt(v));
            rb->setAngularVelocity(ToBt(w));
            rb->setDamping(DampingFor(b->drag_, dt), DampingFor(b->angularDrag_, dt));
            s.stepVelocity = v;
        }
        // Cleared for kinematic bodies as well, so each step begins with empty sums.
        s.force = s.acceleration = s.impulse = s.velocityChange = Vector3();
        s.torque = s.angularAcceleration = s.angularImpulse = s.angularVelocityChange = Vector3();
    }
}

void PhysicsWorld::WriteBack() {
    std::vector<std::pair<int, Rigidbody*>>& moved = writeBack_;
    moved.clear();
    for (Rigidbody* b : bodies_) {
        if (b && b->sim_->inWorld && !b->sim_->kinematic) moved.emplace_back(Depth(b->Owner()), b);
    }
    // Parents first, so a child body's own pose is the one that stays.
    std::sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) {
        // Bodies at the same depth are ordered by slot, which keeps the order of writes definite.
        return a.first != b.first ? a.first < b.first : a.second->sim_->slot < b.second->sim_->slot;
    });
    for (const auto& [depth, b] : moved) {
        BodySim& s = *b->sim_;
        const btTransform& pose = s.body->getWorldTransform();
        // Undoes PlaceBody: the principal rotation is taken off first, since the object's rotation
        // is needed to carry the centre of mass back to the object's origin.
        const Quaternion rotation = Quaternion::Normalize(FromBt(pose.getRotation()) * Quaternion::Inverse(s.principal));
        const Vector3 position = FromBt(pose.getOrigin()) - rotation * s.centerOfMass;
        b->GetTransform()->SetPositionAndRotation(position, rotation);
        s.velocity = FromBt(s.body->getLinearVelocity());
        s.angularVelocity = FromBt(s.body->getAngularVelocity());
    }
    // The write-back is not a teleport.
    for (const auto& [depth, b] : moved) b->sim_->stamp = b->GetTransform()->HierarchyWriteStamp();
}

void PhysicsWorld::Step(float dt) {
    if (inStep_) return;
    // Written as a negation so that a NaN time step is refused too.
    if (!(dt > 0.0f)) return;
    inStep_ = true;
    ++steps_;
    CallbackScope scope;
    Sync();
    PrepareBodies(dt);
    findings_.clear();
    // With zero substeps Bullet advances by exactly dt in a single step, without keeping leftover
    // time or interpolating.
    bt_->world.stepSimulation(dt, 0, dt);
    // The scene gets its new poses and velocities before the contacts are collected and
    // UpdatePairs runs.
    WriteBack();
    CollectContacts();
    inStep_ = false;
    UpdatePairs();
}

}  // namespace engine::detail
