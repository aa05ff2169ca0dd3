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

// Written in place, so the strings keep their buffers from step to step.
void Snapshot(ColliderSnapshot& s, Collider* collider, Rigidbody* body) {
    // The collider must be alive and on an object, since its owner is used without a null test.
    SceneObject* o = collider->Owner();
    s.collider = collider;
    s.object = o;
    s.transform = o->GetTransform();
    s.body = body;
    s.name = o->Name();
    s.tag = o->Tag();
    s.layer = o->Layer();
}

void AddScripts(const SceneObject* o, std::vector<Handle<ScriptComponent>>& out) {
    for (size_t i = 0; i < o->ComponentCount(); ++i) {
        // Disabled scripts are listed too; Deliver tests the enabled state just before each call.
        if (auto* s = ComponentAs<ScriptComponent>(o->GetComponentAt(i))) out.emplace_back(s);
    }
}

// The script components that hear about a collider's pairs: on its own object and,
// when it belongs to a body on another object, on the body's object; in creation order.
void ReceiversOf(Collider* collider, Rigidbody* body, std::vector<Handle<ScriptComponent>>& out) {
    out.clear();
    AddScripts(collider->Owner(), out);
    // When the body sits on the collider's own object its scripts are in the list already, and
    // adding them again would call them twice per event.
    if (body && body->Owner() != collider->Owner()) {
        AddScripts(body->Owner(), out);
        std::sort(out.begin(), out.end(), [](const Handle<ScriptComponent>& a, const Handle<ScriptComponent>& b) {
            return a->CreationOrder() < b->CreationOrder();
        });
    }
}

bool Contains(const std::vector<Handle<ScriptComponent>>& list, const Handle<ScriptComponent>& h) {
    return std::find_if(list.begin(), list.end(), [&h](const auto& x) { return x.Key() == h.Key(); }) != list.end();
}

void Erase(std::vector<Handle<ScriptComponent>>& list, const Handle<ScriptComponent>& h) {
    list.erase(std::remove_if(list.begin(), list.end(), [&h](const auto& x) { return x.Key() == h.Key(); }),
               list.end());
}

}  // namespace

void PhysicsWorld::AddTouch(Collider* a, Collider* b, bool trigger, const TouchPoint* point) {
    // Sides are ordered by creation, so a pair gets the same key whichever way round it was found.
    // Colliders created 7th and 3rd are stored as 3, 7 for both (a, b) and (b, a).
    const bool aFirst = a->CreationOrder() < b->CreationOrder();
    TouchFinding& f = findings_.emplace_back();
    f.collider[0] = aFirst ? a : b;
    f.collider[1] = aFirst ? b : a;
    f.key = PairKey(f.collider[0]->CreationOrder(), f.collider[1]->CreationOrder());
    f.order = static_cast<std::uint32_t>(findings_.size());
    f.trigger = trigger;
    f.hasPoint = point != nullptr;
    if (point) {
        f.point = *point;
        // The point data has to follow the swapped sides: the normal must keep pointing from side
        // 1 toward side 0, which Deliver relies on when it picks a sign.
        if (!aFirst) {
            std::swap(f.point.onSurface[0], f.point.onSurface[1]);
            f.point.normal = -f.point.normal;
        }
    }
}

// The findings of the step as one touch per pair, by key, points in the order found.
void PhysicsWorld::GroupTouches() {
    // std::sort is not stable, so the order number breaks ties and keeps a pair's points as found.
    // UpdatePairs also needs the ascending keys for its merge.
    std::sort(findings_.begin(), findings_.end(), [](const TouchFinding& a, const TouchFinding& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    touches_.clear();
    touchPoints_.clear();
    for (const TouchFinding& f : findings_) {
        // After sorting, equal keys are neighbours, so comparing with the last touch is enough.
        // Findings with keys 5, 9, 5 and one point each become touch 5 (firstPoint 0, two points)
        // and touch 9 (firstPoint 2, one point).
        if (touches_.empty() || touches_.back().key != f.key) {
            Touch& t = touches_.emplace_back();
            t.key = f.key;
            t.collider[0] = f.collider[0];
            t.collider[1] = f.collider[1];
            t.firstPoint = static_cast<std::uint32_t>(touchPoints_.size());
        }
        Touch& t = touches_.back();
        // A single trigger finding makes the whole touch a trigger touch.
        t.trigger = t.trigger || f.trigger;
        if (f.hasPoint) {
            touchPoints_.push_back(f.point);
            ++t.pointCount;
        }
    }
    // The list is filled again during the next step; leftovers would report old touches as
    // current.
    findings_.clear();
}

// Between Bullet's narrow phase and its solver: contact points of layers that do not
// collide go, and points involving a trigger become trigger overlaps and go too.
void PhysicsWorld::FilterContacts() {
    btCollisionDispatcher& dispatcher = *static_cast<btCollisionDispatcher*>(bt_->world.getDispatcher());
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Runs backward because removeContactPoint fills the gap with the last point. With four
        // points, removing index 1 moves point 3 there, which has been tested already; a forward
        // loop would skip it.
        for (int j = m->getNumContacts() - 1; j >= 0; --j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Colliders are looked up per point, from ids carried in the part fields, because one
            // manifold can hold points of several collider pairs.
            Collider* a = ColliderById(p.m_partId0);
            Collider* b = ColliderById(p.m_partId1);
            bool keep = a && b && a != b && a->sim_->inWorld && b->sim_->inWorld &&
                        PhysicsSettings::LayersCollide(a->Layer(), b->Layer());
            if (keep && (a->sim_->trigger || b->sim_->trigger)) {
                // Only real overlap counts for triggers, as manifolds also hold points whose
                // surfaces are still apart. The pair is recorded without a point, and removing the
                // point afterwards keeps the solver from pushing.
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
    // A kinematic body does not count as dynamic, so a kinematic collider against a static one
    // reports no solid contact.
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
            // Trigger overlaps were recorded by FilterContacts earlier in the step, so only solid
            // pairs are taken here.
            if (!a || !b || a == b || a->sim_->trigger || b->sim_->trigger) continue;
            if (!dynamic(a) && !dynamic(b)) continue;
            // Bullet keeps points for surfaces slightly apart: a separation of 0.008 still counts
            // as touching, 0.02 does not.
            if (p.getDistance() > kContactOffset) continue;
            TouchPoint tp;
            tp.onSurface[0] = FromBt(p.m_positionWorldOnA);
            tp.onSurface[1] = FromBt(p.m_positionWorldOnB);
            // Bullet's normal on B points toward A, that is from onSurface[1] to onSurface[0].
            tp.normal = FromBt(p.m_normalWorldOnB).Normalized();
            tp.separation = p.getDistance();
            // The solver sets this value, which is why solid contacts are collected after the step
            // and not in FilterContacts.
            tp.impulse = p.getAppliedImpulse();
            AddTouch(a, b, false, &tp);
        }
    }
}

// Compares the pairs touching now with those of the last step and delivers the events.
void PhysicsWorld::UpdatePairs() {
    // The merge below needs both lists ascending by key: GroupTouches sorts touches_, and pairs_
    // is in order because the previous merge filled it in key order.
    GroupTouches();
    nextPairs_.clear();
    endedPairs_.clear();
    events_.clear();
    // Events point into these lists: no reallocation once the merge has begun.
    nextPairs_.reserve(pairs_.size() + touches_.size());
    endedPairs_.reserve(pairs_.size());
    // Each turn of the merge adds one event and advances at least one cursor, so the sum of both
    // sizes is enough.
    events_.reserve(pairs_.size() + touches_.size());

    auto refresh = [](PairState& pair, const Touch& touch) {
        // Runs for pairs that enter or stay, not for those that end, so an ended pair keeps the
        // snapshot of the last step it touched in. The entered lists are left alone.
        for (int k = 0; k < 2; ++k) {
            Collider* c = touch.collider[k];
            Rigidbody* body = c->sim_->body;
            Snapshot(pair.side[k].snapshot, c, body);
            ReceiversOf(c, body, pair.side[k].receivers);
        }
    };
    auto end = [&](PairState&& pair) {
        endedPairs_.push_back(std::move(pair));
        PairState* p = &endedPairs_.back();
        // Notes which colliders still exist before any callback of this phase runs, so that
        // Deliver can tell a partner lost earlier from one destroyed by a callback.
        events_.push_back({Event::Kind::Exit, p, nullptr,
                           {static_cast<bool>(p->side[0].snapshot.collider),
                            static_cast<bool>(p->side[1].snapshot.collider)}});
    };

    auto prev = pairs_.begin();
    auto cur = touches_.begin();
    while (prev != pairs_.end() || cur != touches_.end()) {
        // The smaller key goes first. With old pairs 3, 5 and touches 5, 8, pair 3 ends, 5 stays
        // (or ends if its kind flipped) and 8 enters.
        if (cur == touches_.end() || (prev != pairs_.end() && prev->first < cur->key)) {
            end(std::move(prev->second));
            ++prev;
        } else if (prev == pairs_.end() || cur->key < prev->first) {
            auto& [key, pair] = nextPairs_.emplace_back(cur->key, PairState{});
            pair.trigger = cur->trigger;
            refresh(pair, *cur);
            events_.push_back({Event::Kind::Enter, &pair, &*cur, {true, true}});
            ++cur;
        } else {
            if (prev->second.trigger == cur->trigger) {
                // Moving the old state over carries the entered lists along, so scripts that had
                // their begin get a stay.
                auto& [key, pair] = nextPairs_.emplace_back(cur->key, std::move(prev->second));
                refresh(pair, *cur);
                events_.push_back({Event::Kind::Stay, &pair, &*cur, {true, true}});
            } else {
                // A flipped collider: the old kind ends now, the new one begins next step.
                end(std::move(prev->second));
            }
            ++prev;
            ++cur;
        }
    }
    // Swapping exchanges the buffers without moving elements, so the pair pointers in events_ stay
    // valid and now refer to pairs_.
    pairs_.swap(nextPairs_);
    Deliver(events_);
}

void PhysicsWorld::Deliver(std::vector<Event>& events) {
    auto bodyVelocity = [](const Handle<Rigidbody>& h) {
        Rigidbody* b = h.Get();
        // A side without a body, or whose body is gone, counts as resting.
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
                // Evaluated afresh on every call, as callbacks can destroy either collider. Enter
                // and Stay have aliveAtStart true on both sides, so losing the partner silences
                // them. An Exit whose partner was gone before delivery has false there and still
                // goes out.
                return side.snapshot.collider && (!e.aliveAtStart[1 - k] || other.snapshot.collider);
            };
            if (!live()) continue;

            if (e.kind == Event::Kind::Exit) {
                // Only scripts that had a begin get the end, whatever the receiver list says now.
                // The loop walks a copy, since the stored list is emptied first.
                const std::vector<Handle<ScriptComponent>> entered = side.entered;
                side.entered.clear();
                Collision& record = record_;
                record.other = other.snapshot;
                record.contacts.clear();
                record.relativeVelocity = record.impulse = Vector3();
                for (const Handle<ScriptComponent>& h : entered) {
                    ScriptComponent* s = h.Get();
                    if (!s || !s->IsActiveAndEnabled() || !live()) continue;
                    if (trigger) {
                        // The previous pointer is put back after the call, so the snapshot is
                        // visible only while this callback runs.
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

            // One record is shared by all solid events and refilled for each side, so its contents
            // hold only until the next side is built.
            Collision& record = record_;
            bool built = false;
            auto buildRecord = [&] {
                // Built at most once per side, and only when an enabled receiver needs it;
                // triggers have no record.
                if (built || trigger) return;
                built = true;
                record.other = other.snapshot;
                record.contacts.clear();
                record.impulse = Vector3();
                for (std::uint32_t i = 0; i < e.touch->pointCount; ++i) {
                    const TouchPoint& p = touchPoints_[e.touch->firstPoint + i];
                    ContactPoint cp;
                    cp.point = p.onSurface[1 - k];
                    // Each side gets a normal pointing toward itself. If side 0 rests on side 1
                    // with the stored normal (0, 1, 0), side 0 sees (0, 1, 0) and side 1 sees (0,
                    // -1, 0).
                    cp.normal = k == 0 ? p.normal : -p.normal;
                    cp.thisCollider = side.snapshot.collider;
                    cp.otherCollider = other.snapshot.collider;
                    cp.separation = p.separation;
                    record.contacts.push_back(cp);
                    // Sums over the points: impulses 2 and 3 along (0, 1, 0) give (0, 5, 0) for
                    // side 0 and (0, -5, 0) for side 1.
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
                // Tested before each receiver because the callback just run may have destroyed one
                // of the colliders.
                if (!live()) break;
                // Begin or stay is decided per script, not by the event's kind: a script enabled
                // during a lasting contact gets its Enter while the others get Stay.
                const bool begin = !Contains(side.entered, h);
                if (begin) side.entered.push_back(h);
                if (trigger) {
                    const ColliderSnapshot* saved = triggerOther_;
                    triggerOther_ = &other.snapshot;
                    // Not null here, as live() has just confirmed the partner.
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
