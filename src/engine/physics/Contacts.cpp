// Contacts and triggers: which collider pairs touch in a step, how pairs begin, stay
// and end, and the delivery of their callbacks.

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

namespace {

// Solid contacts count while the surfaces are at most this far apart.
constexpr float kContactOffset = 0.01f;

ColliderSnapshot SnapshotOf(Collider* collider, Rigidbody* body) {
    ColliderSnapshot s;
    SceneObject* o = collider->Owner();
    s.collider = collider;
    s.object = o;
    s.transform = o->GetTransform();
    s.body = body;
    s.name = o->Name();
    s.tag = o->Tag();
    s.layer = o->Layer();
    return s;
}

void AddScripts(const SceneObject* o, std::vector<Handle<ScriptComponent>>& out) {
    for (size_t i = 0; i < o->ComponentCount(); ++i) {
        if (auto* s = dynamic_cast<ScriptComponent*>(o->GetComponentAt(i))) out.emplace_back(s);
    }
}

// The script components that hear about a collider's pairs: on its own object and,
// when it belongs to a body on another object, on the body's object; in creation order.
std::vector<Handle<ScriptComponent>> ReceiversOf(Collider* collider, Rigidbody* body) {
    std::vector<Handle<ScriptComponent>> out;
    AddScripts(collider->Owner(), out);
    if (body && body->Owner() != collider->Owner()) {
        AddScripts(body->Owner(), out);
        std::sort(out.begin(), out.end(), [](const Handle<ScriptComponent>& a, const Handle<ScriptComponent>& b) {
            return a->CreationOrder() < b->CreationOrder();
        });
    }
    return out;
}

bool Contains(const std::vector<Handle<ScriptComponent>>& list, const Handle<ScriptComponent>& h) {
    return std::find_if(list.begin(), list.end(), [&h](const auto& x) { return x.Key() == h.Key(); }) != list.end();
}

void Erase(std::vector<Handle<ScriptComponent>>& list, const Handle<ScriptComponent>& h) {
    list.erase(std::remove_if(list.begin(), list.end(), [&h](const auto& x) { return x.Key() == h.Key(); }),
               list.end());
}

}  // namespace

struct PhysicsWorld::Event {
    enum class Kind { Enter, Stay, Exit };
    Kind kind;
    PairState* pair;
    const Touch* touch;    // null for Exit
    bool aliveAtStart[2];  // whether each side's collider lived when the events were collected
};

void PhysicsWorld::AddTouch(Collider* a, Collider* b, bool trigger, const TouchPoint* point) {
    const bool aFirst = a->CreationOrder() < b->CreationOrder();
    Collider* first = aFirst ? a : b;
    Collider* second = aFirst ? b : a;
    Touch& t = touches_[PairKey(first->CreationOrder(), second->CreationOrder())];
    t.collider[0] = first;
    t.collider[1] = second;
    t.trigger = trigger;
    if (point) {
        TouchPoint p = *point;
        if (!aFirst) {
            std::swap(p.onSurface[0], p.onSurface[1]);
            p.normal = -p.normal;
        }
        t.points.push_back(p);
    }
}

// Between Bullet's narrow phase and its solver: contact points of layers that do not
// collide go, and points involving a trigger become trigger overlaps and go too.
void PhysicsWorld::FilterContacts() {
    btCollisionDispatcher& dispatcher = *static_cast<btCollisionDispatcher*>(bt_->world.getDispatcher());
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = m->getNumContacts() - 1; j >= 0; --j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* a = ColliderById(p.m_partId0);
            Collider* b = ColliderById(p.m_partId1);
            bool keep = a && b && a != b && a->sim_->inWorld && b->sim_->inWorld &&
                        PhysicsSettings::LayersCollide(a->Layer(), b->Layer());
            if (keep && (a->sim_->trigger || b->sim_->trigger)) {
                if (p.getDistance() <= 0.0f) AddTouch(a, b, true, nullptr);
                keep = false;
            }
            if (!keep) m->removeContactPoint(j);
        }
    }
}

// After the step: the solid contacts, with the impulses the solver applied. Pairs
// without a dynamic body on either side report nothing.
void PhysicsWorld::CollectContacts() {
    auto dynamic = [](const Collider* c) {
        const Rigidbody* body = c->sim_->body;
        return body && !body->sim_->kinematic;
    };
    btCollisionDispatcher& dispatcher = *static_cast<btCollisionDispatcher*>(bt_->world.getDispatcher());
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* a = ColliderById(p.m_partId0);
            Collider* b = ColliderById(p.m_partId1);
            if (!a || !b || a == b || a->sim_->trigger || b->sim_->trigger) continue;
            if (!dynamic(a) && !dynamic(b)) continue;
            if (p.getDistance() > kContactOffset) continue;
            TouchPoint tp;
            tp.onSurface[0] = FromBt(p.m_positionWorldOnA);
            tp.onSurface[1] = FromBt(p.m_positionWorldOnB);
            tp.normal = FromBt(p.m_normalWorldOnB).Normalized();
            tp.separation = p.getDistance();
            tp.impulse = p.getAppliedImpulse();
            AddTouch(a, b, false, &tp);
        }
    }
}

// Compares the pairs touching now with those of the last step and delivers the events.
void PhysicsWorld::UpdatePairs() {
    std::map<PairKey, PairState> next;
    std::vector<PairState> ended;
    ended.reserve(pairs_.size());
    std::vector<Event> events;
    events.reserve(pairs_.size() + touches_.size());

    auto refresh = [](PairState& pair, const Touch& touch) {
        for (int k = 0; k < 2; ++k) {
            Collider* c = touch.collider[k];
            Rigidbody* body = c->sim_->body;
            pair.side[k].snapshot = SnapshotOf(c, body);
            pair.side[k].receivers = ReceiversOf(c, body);
        }
    };
    auto end = [&](PairState&& pair) {
        ended.push_back(std::move(pair));
        PairState* p = &ended.back();
        events.push_back({Event::Kind::Exit, p, nullptr,
                          {static_cast<bool>(p->side[0].snapshot.collider),
                           static_cast<bool>(p->side[1].snapshot.collider)}});
    };

    auto prev = pairs_.begin();
    auto cur = touches_.begin();
    while (prev != pairs_.end() || cur != touches_.end()) {
        if (cur == touches_.end() || (prev != pairs_.end() && prev->first < cur->first)) {
            end(std::move(prev->second));
            ++prev;
        } else if (prev == pairs_.end() || cur->first < prev->first) {
            PairState& pair = next[cur->first];
            pair.trigger = cur->second.trigger;
            refresh(pair, cur->second);
            events.push_back({Event::Kind::Enter, &pair, &cur->second, {true, true}});
            ++cur;
        } else {
            if (prev->second.trigger == cur->second.trigger) {
                PairState& pair = next[cur->first];
                pair = std::move(prev->second);
                refresh(pair, cur->second);
                events.push_back({Event::Kind::Stay, &pair, &cur->second, {true, true}});
            } else {
                // A flipped collider: the old kind ends now, the new one begins next step.
                end(std::move(prev->second));
            }
            ++prev;
            ++cur;
        }
    }
    pairs_ = std::move(next);
    Deliver(events);
}

void PhysicsWorld::Deliver(std::vector<Event>& events) {
    auto bodyVelocity = [](const Handle<Rigidbody>& h) {
        Rigidbody* b = h.Get();
        return b && b->sim_ ? b->sim_->stepVelocity : Vector3();
    };
    for (Event& e : events) {
        const bool trigger = e.pair->trigger;
        for (int k = 0; k < 2; ++k) {
            PairSide& side = e.pair->side[k];
            PairSide& other = e.pair->side[1 - k];
            // A collider destroyed sends nothing more; a partner destroyed earlier in this
            // phase takes its events with it (its end comes with the next step).
            auto live = [&] {
                return side.snapshot.collider && (!e.aliveAtStart[1 - k] || other.snapshot.collider);
            };
            if (!live()) continue;

            if (e.kind == Event::Kind::Exit) {
                const std::vector<Handle<ScriptComponent>> entered = side.entered;
                side.entered.clear();
                Collision record;
                record.other = other.snapshot;
                for (const Handle<ScriptComponent>& h : entered) {
                    ScriptComponent* s = h.Get();
                    if (!s || !s->IsActiveAndEnabled() || !live()) continue;
                    if (trigger) {
                        const ColliderSnapshot* saved = triggerOther_;
                        triggerOther_ = &other.snapshot;
                        InvokeCallback(s, "OnTriggerExit", [&] { s->OnTriggerExit(other.snapshot.collider.Get()); });
                        triggerOther_ = saved;
                    } else {
                        InvokeCallback(s, "OnCollisionExit", [&] { s->OnCollisionExit(record); });
                    }
                }
                continue;
            }

            Collision record;
            bool built = false;
            auto buildRecord = [&] {
                if (built || trigger) return;
                built = true;
                record.other = other.snapshot;
                for (const TouchPoint& p : e.touch->points) {
                    ContactPoint cp;
                    cp.point = p.onSurface[1 - k];
                    cp.normal = k == 0 ? p.normal : -p.normal;
                    cp.thisCollider = side.snapshot.collider;
                    cp.otherCollider = other.snapshot.collider;
                    cp.separation = p.separation;
                    record.contacts.push_back(cp);
                    record.impulse = record.impulse + cp.normal * p.impulse;
                }
                record.relativeVelocity = bodyVelocity(side.snapshot.body) - bodyVelocity(other.snapshot.body);
            };
            // Forget receivers that left the list (the collider moved to another body).
            side.entered.erase(std::remove_if(side.entered.begin(), side.entered.end(),
                                              [&side](const auto& h) { return !Contains(side.receivers, h); }),
                               side.entered.end());
            for (const Handle<ScriptComponent>& h : side.receivers) {
                ScriptComponent* s = h.Get();
                if (!s || !s->IsActiveAndEnabled()) {
                    Erase(side.entered, h);  // back later: a fresh begin
                    continue;
                }
                if (!live()) break;
                const bool begin = !Contains(side.entered, h);
                if (begin) side.entered.push_back(h);
                if (trigger) {
                    const ColliderSnapshot* saved = triggerOther_;
                    triggerOther_ = &other.snapshot;
                    Collider* o = other.snapshot.collider.Get();
                    if (begin) {
                        InvokeCallback(s, "OnTriggerEnter", [&] { s->OnTriggerEnter(o); });
                    } else {
                        InvokeCallback(s, "OnTriggerStay", [&] { s->OnTriggerStay(o); });
                    }
                    triggerOther_ = saved;
                } else {
                    buildRecord();
                    if (begin) {
                        InvokeCallback(s, "OnCollisionEnter", [&] { s->OnCollisionEnter(record); });
                    } else {
                        InvokeCallback(s, "OnCollisionStay", [&] { s->OnCollisionStay(record); });
                    }
                }
            }
        }
    }
}

}  // namespace engine::detail
