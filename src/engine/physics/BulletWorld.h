#pragma once
// The Bullet objects of a PhysicsWorld (internal to the physics area).

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine::detail {

// Broad-phase pairs: at least one side must be a body, never two parts of one body, and
// one side must be able to report (dynamic, or a trigger): two kinematic or static solids
// neither collide nor report. Layers and triggers are decided per collider pair after
// the narrow phase.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        auto* o0 = static_cast<btCollisionObject*>(proxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(proxy1->m_clientObject);
        if (!o0 || !o1) return false;
        auto* r0 = static_cast<const SimObjectRef*>(o0->getUserPointer());
        auto* r1 = static_cast<const SimObjectRef*>(o1->getUserPointer());
        if (!r0 || !r1) return false;
        if (!r0->body && !r1->body) return false;
        if (!r0->reports && !r1->reports) return false;
        return r0->body != r1->body;
    }
};

struct PhysicsWorld::Bullet {
    class World final : public btDiscreteDynamicsWorld {
    public:
        World(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
              btCollisionConfiguration* config, PhysicsWorld* owner)
            : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}

        // Runs between Bullet's collision detection and its solver.
        void performDiscreteCollisionDetection() override {
            btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
            owner_->FilterContacts();
        }

    private:
        PhysicsWorld* owner_;
    };

    explicit Bullet(PhysicsWorld* owner)
        : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config, owner) {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // New pairs are looked for once per step (tree against tree) rather than at every
        // move: queries between steps move many bodies and need no pairs.
        broadphase.m_deferedcollide = true;
        // Bodies that move every step keep the tree of moving proxies busy: a tenth of it
        // is rebalanced per step, so ray casts stay quick.
        broadphase.m_dupdates = 10;
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, 0, 0));  // each body gets its own
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    btEmptyShape empty;
    World world;
};

}  // namespace engine::detail
