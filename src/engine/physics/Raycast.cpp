// Ray casts: Bullet's broad phase finds the candidate objects, then each collider of
// them is tested on its own (so colliders of one compound are reported separately,
// each at its entry point, and each is filtered by its own layer and trigger flag).

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace detail {

namespace {

// Rays longer than this are cut to it (nothing in a level lies that far).
constexpr float kFar = 1.0e6f;
// A point on the surface, or less than this far beneath it, does not count as inside, so a ray
// starting on a face is not thrown out by the containment test.
constexpr float kInsideTolerance = 1e-5f;

// Works on the point in the shape's own frame. The pose has rotation and translation but no scale,
// so lengths there equal world lengths.
bool Inside(const btCollisionShape* shape, const btTransform& pose, Vector3 point) {
    const btVector3 p = ToBt(point);
    const btVector3 local = pose.invXform(p);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            return std::fabs(local.x()) < h.x() - kInsideTolerance && std::fabs(local.y()) < h.y() - kInsideTolerance &&
                   std::fabs(local.z()) < h.z() - kInsideTolerance;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius() - kInsideTolerance;
            // The sign check matters because squaring hides it: radius 0 gives r = -1e-5 and r * r
            // = 1e-10, and the centre itself would pass as inside.
            return r > 0 && local.length2() < r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            const int up = capsule->getUpAxis();
            const btScalar half = capsule->getHalfHeight();
            btVector3 onAxis(0, 0, 0);
            // Nearest point of the capsule's inner segment, whose half length leaves out the round
            // caps. With half 1 and radius 0.5, a point 1.4 up the axis clamps to 1, lies 0.4 from
            // it and is inside.
            onAxis[up] = std::clamp(local[up], -half, half);
            const btScalar r = capsule->getRadius() - kInsideTolerance;
            return r > 0 && (local - onAxis).length2() < r * r;
        }
        default:
            if (!shape->isConvex()) return false;
            btGjkEpaSolver2::sResults results;
            // This solver takes the world point and the pose, hence p and not local. The distance
            // it returns is negative inside the shape.
            return btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(shape), pose, results) <
                   -kInsideTolerance;
    }
}

// Clips the ray to an axis-aligned box: the range [t0, t1] of distances inside it.
bool ClipToBox(Vector3 origin, Vector3 dir, const btVector3& lo, const btVector3& hi, float& t0, float& t1) {
    // The caller must set t0 and t1 to the permitted range; each axis can only narrow it. From x =
    // -5 along +x, a box spanning -1 to 1 gives 4 and 6, so [0, 10] becomes [4, 6]. An origin
    // inside the box leaves t0 at 0.
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = dir[axis];
        // A ray parallel to this pair of faces never crosses them, and dividing by d would give
        // infinity or NaN. It misses if it starts outside them, else this axis sets no limit.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) return false;
            continue;
        }
        float ta = (lo[axis] - o) / d;
        float tb = (hi[axis] - o) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Where a ray first enters a box or a sphere (analytically: these are most of a level's
// colliders); false when it misses, or for other shapes (`handled` false).
bool EnterPrimitive(const btCollisionShape* shape, const btTransform& pose, Vector3 origin, Vector3 dir,
                    bool& handled, float& distance, Vector3& normal) {
    handled = false;
    // The ray is moved into the shape's frame. The transpose is the inverse of a pure rotation, so
    // a unit direction stays unit and the distances found here hold in the world too.
    const btVector3 o = pose.invXform(ToBt(origin));
    const btVector3 d = pose.getBasis().transpose() * ToBt(dir);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            handled = true;
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // Starting far below zero, not at 0, lets a box around or behind the origin end with a
            // negative t0, which the check after the loop turns into a miss.
            btScalar t0 = -BT_LARGE_FLOAT;
            btScalar t1 = BT_LARGE_FLOAT;
            int axis = -1;
            btScalar side = 0;
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(d[i]) < btScalar(1e-12)) {
                    if (o[i] < -h[i] || o[i] > h[i]) return false;
                    continue;
                }
                btScalar ta = (-h[i] - o[i]) / d[i];
                btScalar tb = (h[i] - o[i]) / d[i];
                // A ray moving up an axis enters through the lower face, so the normal points down
                // that axis. With h = 1, o = -5 and d = 1 the entry is at 4 with side -1.
                const btScalar enter = d[i] > 0 ? btScalar(-1) : btScalar(1);
                if (ta > tb) std::swap(ta, tb);
                // The last axis to be entered decides both distance and normal. The strict
                // comparison gives an exact edge or corner hit to the lower axis.
                if (ta > t0) {
                    t0 = ta;
                    axis = i;
                    side = enter;
                }
                t1 = std::min(t1, tb);
                if (t0 > t1) return false;
            }
            if (axis < 0 || t0 < 0) return false;
            btVector3 n(0, 0, 0);
            n[axis] = side;
            distance = static_cast<float>(t0);
            normal = FromBt(pose.getBasis() * n).Normalized();
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            handled = true;
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
            // With a unit direction the quadratic is t² + 2bt + c = 0. For radius 1, o = (-5, 0,
            // 0) and d = (1, 0, 0): b = -5, c = 24, disc = 1, and the nearer root is t = 4.
            const btScalar b = o.dot(d);
            const btScalar c = o.length2() - r * r;
            const btScalar disc = b * b - c;
            if (disc < 0) return false;
            const btScalar t = -b - std::sqrt(disc);
            // The nearer root is negative when the sphere surrounds the origin or lies behind it;
            // the far root is not tried, so exits are not reported.
            if (t < 0) return false;
            distance = static_cast<float>(t);
            normal = FromBt(pose.getBasis() * (o + d * t)).Normalized();
            return true;
        }
        default:
            return false;
    }
}

// Uses Bullet's ray traversal just to list objects whose bounds the ray reaches. Declining each
// one skips the narrow phase, and since no hit shortens the ray, objects behind others are listed
// too. The override also replaces Bullet's group and mask filter. The list is mutable because
// needsCollision is const.
struct CandidateCollector final : btCollisionWorld::RayResultCallback {
    mutable std::vector<const btCollisionObject*> objects;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return false;  // the colliders are tested one by one afterwards
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};

}  // namespace

// Adds at most one hit, trying the cheap rejections first. The pose must be the collider's own,
// which for a child of a compound differs from the object's. The caller must have checked that
// sim_ is set.
void PhysicsWorld::TestRay(Collider* collider, const btCollisionObject* object, const btTransform& pose,
                           Vector3 origin, Vector3 dir, float length, float maxDistance,
                           std::vector<RaycastHit>& out) const {
    const ColliderSim& s = *collider->sim_;
    const btCollisionShape* shape = s.built.shape.get();
    if (!shape) return;
    btVector3 lo, hi;
    shape->getAabb(pose, lo, hi);
    float t0 = 0.0f;
    float t1 = length;
    if (!ClipToBox(origin, dir, lo, hi, t0, t1)) return;
    // A convex collider around the origin gives no hit. A non-convex mesh has no such test and
    // goes on to the cast.
    if (s.built.convex && Inside(shape, pose, origin)) return;
    auto report = [&](float distance, Vector3 normal) {
        if (distance > maxDistance) return;
        RaycastHit hit;
        hit.distance = distance;
        hit.point = origin + dir * distance;
        hit.normal = normal;
        hit.collider = collider;
        hit.transform = collider->GetTransform();
        hit.rigidbody = s.body;
        out.push_back(hit);
    };
    bool handled = false;
    float enter = 0.0f;
    Vector3 normal;
    const bool entered = EnterPrimitive(shape, pose, origin, dir, handled, enter, normal);
    // For a box or sphere the analytic answer is final, a miss included. The length check is
    // needed because EnterPrimitive does not know where the ray ends: the bounds may start within
    // reach while the surface lies beyond it.
    if (handled) {
        if (entered && enter <= length) report(enter, normal);
        return;
    }
    // Test only the stretch across the box (with a little room): short segments keep
    // the convex cast precise whatever the ray's length.
    const float pad = 0.01f;
    // With t0 = 4, t1 = 6 and length 100 the cast runs from 3.99 to 6.01. The clamps keep it from
    // starting behind the origin or passing the ray's end.
    const float s0 = std::max(0.0f, t0 - pad);
    const float s1 = std::min(length, t1 + pad);
    // Far out the padding can vanish in float rounding: near 1e6 neighbouring floats are 0.0625
    // apart, so t0 = t1 = 1e6 leaves a segment of no length.
    if (!(s1 > s0)) return;
    const btVector3 from = ToBt(origin + dir * s0);
    const btVector3 to = ToBt(origin + dir * s1);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    // For convex shapes this picks Bullet's GJK cast over its default sub-simplex cast.
    result.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btTransform fromPose(btQuaternion::getIdentity(), from);
    btTransform toPose(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(object), shape, pose, result);
    if (!result.hasHit()) return;
    // The fraction is of the short segment, so it is scaled back to a distance from the origin:
    // 0.5 between 3.99 and 6.01 gives 5.0.
    report(s0 + result.m_closestHitFraction * (s1 - s0), FromBt(result.m_hitNormalWorld).Normalized());
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                                 bool hitTriggers, bool nearestOnly) {
    std::vector<RaycastHit> hits;
    const Vector3 dir = direction.Normalized();
    // Written as a negation so that a NaN distance is refused as well. An infinite one passes and
    // is cut to kFar below, before it can multiply a zero component into NaN.
    if (dir == Vector3::Zero() || !(maxDistance > 0.0f) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z)) {
        return hits;
    }
    // Must come before the broad phase, which would otherwise search poses and members from before
    // the latest scene changes.
    SyncForQuery();
    const float length = std::min(maxDistance, kFar);
    CandidateCollector candidates;
    bt_->world.rayTest(ToBt(origin), ToBt(origin + dir * length), candidates);

    // Filters per collider, since those of one body can differ in layer and trigger flag. It also
    // covers an id with no collider, and its sim_ check is what TestRay relies on.
    auto wanted = [&](const Collider* c) {
        return c && c->sim_ && c->sim_->inWorld && Layers::Includes(mask, c->Layer()) &&
               (hitTriggers || !c->IsTrigger());
    };
    for (const btCollisionObject* object : candidates.objects) {
        const auto* ref = static_cast<const SimObjectRef*>(object->getUserPointer());
        if (!ref) continue;
        if (ref->collider) {
            if (wanted(ref->collider)) {
                TestRay(ref->collider, object, object->getWorldTransform(), origin, dir, length, maxDistance, hits);
            }
            continue;
        }
        const btCollisionShape* shape = object->getCollisionShape();
        if (!ref->body || !shape) continue;
        if (!shape->isCompound()) {
            // A body of one collider carries that collider's shape itself.
            Collider* c = ColliderById(shape->getUserIndex());
            if (wanted(c)) TestRay(c, object, object->getWorldTransform(), origin, dir, length, maxDistance, hits);
            continue;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            Collider* c = ColliderById(compound->getChildShape(i)->getUserIndex());
            if (!wanted(c)) continue;
            // Child transforms are relative to the body's frame, so the object's pose goes on the
            // left to give the child's world pose.
            TestRay(c, object, object->getWorldTransform() * compound->getChildTransform(i), origin, dir, length,
                    maxDistance, hits);
        }
    }
    // The broad phase lists objects in no useful order. Breaking ties by creation order keeps the
    // result, and the single hit kept for nearestOnly, the same from call to call.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->CreationOrder() < b.collider->CreationOrder();
    });
    if (nearestOnly && hits.size() > 1) hits.resize(1);
    return hits;
}

}  // namespace detail

// ---- the public queries ----

Collider* RaycastHit::GetCollider() const { return collider.Get(); }
Transform* RaycastHit::GetTransform() const { return transform.Get(); }
Rigidbody* RaycastHit::GetRigidbody() const { return rigidbody.Get(); }

namespace {

// An explicit choice by the caller wins; UseGlobal falls through to the project-wide setting, read
// at each query.
bool HitsTriggers(QueryTriggerInteraction triggers) {
    switch (triggers) {
        case QueryTriggerInteraction::Ignore: return false;
        case QueryTriggerInteraction::Collide: return true;
        case QueryTriggerInteraction::UseGlobal: break;
    }
    return PhysicsSettings::QueriesHitTriggers();
}

}  // namespace

// On a miss *hit keeps its old contents, so callers must check the result first. A null hit just
// asks whether something is struck.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    auto hits = detail::PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, mask,
                                                           HitsTriggers(triggers), true);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.Direction(), hit, maxDistance, mask, triggers);
}

// Hits come back nearest first, one per collider struck, and an empty list means a miss or
// unusable arguments.
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction triggers) {
    return detail::PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, mask, HitsTriggers(triggers),
                                                      false);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.Direction(), maxDistance, mask, triggers);
}

// Looks the world up instead of calling PhysicsWorld::Current(), which would create one just to
// answer null.
const ColliderSnapshot* Physics::TriggerOther() {
    auto* world = Engine::Current().FindService<detail::PhysicsWorld>();
    return world ? world->TriggerOther() : nullptr;
}

}  // namespace engine
