#pragma once
// Shared pieces of the physics tests: a fresh engine and fresh settings per test,
// builders for bodies and colliders, fixed stepping, and a script that records the
// contact and trigger callbacks it receives.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physicstest {

using engine::Vector3;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        engine::Engine::Reset();
        engine::PhysicsSettings::Reset();
        engine::Layers::Reset();
    }

    // One frame of exactly one fixed step (0.02 s).
    static void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine::Engine::Current().Frame(engine::Time::FixedDeltaTime());
    }

    // A new object at `position` (local to the parent when there is one).
    static engine::SceneObject* Object(const std::string& name, Vector3 position = {},
                                       engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = engine::SceneObject::Create(name, parent);
        o->GetTransform()->SetLocalPosition(position);
        return o;
    }

    static engine::BoxCollider* Box(engine::SceneObject* o, Vector3 size = {1, 1, 1}, Vector3 center = {}) {
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetCenter(center);
        return box;
    }

    // A static box collider on a new object.
    static engine::SceneObject* StaticBox(const std::string& name, Vector3 position, Vector3 size,
                                          engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = Object(name, position, parent);
        Box(o, size);
        return o;
    }

    // A body with one box collider on a new object.
    static engine::Rigidbody* BodyBox(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1},
                                      bool kinematic = false, bool gravity = true,
                                      engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = Object(name, position, parent);
        Box(o, size);
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(kinematic);
        body->SetUseGravity(gravity);
        return body;
    }
};

// Records contact and trigger callbacks as "Label.Kind(OtherName)"; `on` runs an
// action right after the named callback was recorded.
class ContactLog : public engine::ScriptComponent {
public:
    ContactLog(std::vector<std::string>* log, std::string label) : log_(log), label_(std::move(label)) {}

    std::map<std::string, std::function<void(ContactLog&)>> on;
    std::vector<engine::Collision> collisions;  // every record received, in order

    void OnCollisionEnter(const engine::Collision& c) override { Record("CollisionEnter", c.other.name, &c); }
    void OnCollisionStay(const engine::Collision& c) override { Record("CollisionStay", c.other.name, &c); }
    void OnCollisionExit(const engine::Collision& c) override { Record("CollisionExit", c.other.name, &c); }
    void OnTriggerEnter(engine::Collider* other) override { Record("TriggerEnter", Other(other), nullptr); }
    void OnTriggerStay(engine::Collider* other) override { Record("TriggerStay", Other(other), nullptr); }
    void OnTriggerExit(engine::Collider* other) override { Record("TriggerExit", Other(other), nullptr); }

private:
    static std::string Other(engine::Collider* other) {
        if (other) return other->Owner()->Name();
        const engine::ColliderSnapshot* s = engine::Physics::TriggerOther();
        return s ? "gone:" + s->name : "gone:?";
    }
    void Record(const std::string& kind, const std::string& other, const engine::Collision* c) {
        if (c) collisions.push_back(*c);
        if (log_) log_->push_back(label_ + "." + kind + "(" + other + ")");
        auto it = on.find(kind);
        if (it != on.end() && it->second) {
            auto fn = it->second;
            fn(*this);
        }
    }

    std::vector<std::string>* log_;
    std::string label_;
};

// Counts callbacks by kind.
inline int Count(const std::vector<std::string>& log, const std::string& needle) {
    int n = 0;
    for (const auto& s : log) n += s.find(needle) != std::string::npos;
    return n;
}

}  // namespace physicstest
