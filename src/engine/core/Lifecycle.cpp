// The engine's side of the object lifecycle: registration of components,
// activation and enabling, removal.

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Transform.h"

namespace engine {

namespace detail {
uint32_t ScriptOverrides(const ScriptComponent& component);
}

namespace {

// Bits of the mask that ScriptOverrides returns; RegisterComponent tests them to choose a script's
// lists, so both sides must agree on the values.
constexpr uint32_t kOverridesFixed = 1;
constexpr uint32_t kOverridesUpdate = 2;
constexpr uint32_t kOverridesLate = 4;

// Children before parents; subtrees already being removed go on their own.
void CollectPostOrder(SceneObject* o, std::vector<SceneObject*>& out) {
    for (SceneObject* child : o->Children()) {
        if (!child->IsBeingRemoved()) CollectPostOrder(child, out);
    }
    out.push_back(o);
}

// Returns handles rather than raw pointers because the callers run callbacks while walking the
// result: a component removed on the way then reads as nullptr, and changes to the object's own
// vector do not disturb the walk.
std::vector<Handle<Component>> SnapshotComponents(const SceneObject* o) {
    std::vector<Handle<Component>> out;
    out.reserve(o->ComponentCount());
    for (size_t i = 0; i < o->ComponentCount(); ++i) out.emplace_back(o->GetComponentAt(i));
    return out;
}

std::vector<Handle<SceneObject>> SnapshotChildren(const SceneObject* o) {
    std::vector<Handle<SceneObject>> out;
    out.reserve(o->ChildCount());
    for (SceneObject* c : o->Children()) out.emplace_back(c);
    return out;
}

}  // namespace

// Gives each component a rising serial number; only scripts go further and enter the engine's
// lists. kStart is not filled here but by SyncComponent, when the script first becomes active and
// enabled.
void Engine::RegisterComponent(Component* c) {
    c->serial_ = ++nextComponentSerial_;
    auto* s = ComponentAs<ScriptComponent>(c);
    if (!s) return;
    c->isScript_ = true;
    const ComponentType& type = *c->type_;
    // The mask is worked out from the first instance of a type and cached on the type, so later
    // instances reuse it.
    if (!type.overridesKnown_) {
        type.overrides_ = detail::ScriptOverrides(*s);
        type.overridesKnown_ = true;
    }
    AddToList(s, kAll);
    if (type.overrides_ & kOverridesFixed) AddToList(s, kFixed);
    if (type.overrides_ & kOverridesUpdate) AddToList(s, kUpdate);
    if (type.overrides_ & kOverridesLate) AddToList(s, kLate);
}

void Engine::AddToList(ScriptComponent* s, List list) {
    // The stored index lets RemoveFromList find the slot without a search, so entries must not
    // move unless their listIndex_ is updated too.
    s->listIndex_[list] = static_cast<int>(lists_[list].size());
    lists_[list].push_back(s);
}

// Blanks the slot instead of erasing it, which keeps the indices of the other scripts valid:
// removing b from {a, b, c} leaves {a, nullptr, c} and c stays at 2. Anything that walks a list
// must therefore skip null entries; holes_ counts them. A script that is not in the list passes
// through unchanged, so the call can be repeated.
void Engine::RemoveFromList(ScriptComponent* s, List list) {
    int i = s->listIndex_[list];
    if (i >= 0 && static_cast<size_t>(i) < lists_[list].size() && lists_[list][i] == s) {
        lists_[list][i] = nullptr;
        ++holes_[list];
    }
    s->listIndex_[list] = -1;
}

void Engine::Unlist(ScriptComponent* s) {
    // The bound has to cover every List value; a list left out would keep its pointer to a script
    // that is being removed.
    for (int l = 0; l < 5; ++l) RemoveFromList(s, static_cast<List>(l));
}

// Brings one component in line with its owner's activity and its own enabled flag. Awake runs
// once, the first time the owner is active, even if the component is disabled; OnEnable and
// OnDisable run only when the combined state changes. Each flag is set before its callback, so a
// nested call sees the new state and does not deliver the same callback twice.
void Engine::SyncComponent(Component* c) {
    if (!c->IsAlive() || c->removing_ || !c->owner_) return;
    SceneObject* o = c->owner_;
    if (c == o->transform_) return;
    if (o->activeInHierarchy_ && !c->awoken_) {
        c->awoken_ = true;
        InvokeCallback(c, "Awake", [c] { c->Awake(); });
        // Awake may have removed this very component.
        if (!c->IsAlive() || c->removing_) return;
    }
    // Computed after Awake, which may have changed the inputs: a component that disables itself
    // there gets no OnEnable.
    const bool want = c->awoken_ && o->activeInHierarchy_ && c->enabled_;
    if (want == c->activeEnabled_) return;
    c->activeEnabled_ = want;
    if (want) {
        if (c->isScript_) {
            auto* s = static_cast<ScriptComponent*>(c);
            // The index test prevents a second entry when a script is disabled and enabled again
            // before it has started.
            if (!s->started_ && s->listIndex_[kStart] < 0) AddToList(s, kStart);
        }
        InvokeCallback(c, "OnEnable", [c] { c->OnEnable(); });
    } else {
        InvokeCallback(c, "OnDisable", [c] { c->OnDisable(); });
    }
}

void Engine::SyncObject(SceneObject* o) {
    if (!o->IsAlive() || o->removing_) return;
    const bool want = o->ComputeActiveInHierarchy();
    if (want == o->activeInHierarchy_) return;
    // The new activity is set over the whole subtree first, so the callbacks of an
    // ancestor already see its descendants as they will be; then the callbacks run in
    // pre-order, per object in component order.
    std::vector<Handle<SceneObject>> changed;
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        // A child whose own result differs from want, or that already has it, ends the descent
        // there and its subtree is left alone.
        if (x->removing_ || x->ComputeActiveInHierarchy() != want || x->activeInHierarchy_ == want) continue;
        x->activeInHierarchy_ = want;
        changed.emplace_back(x);
        // Pushed in reverse because the stack pops the last entry first: children A, B go in as B,
        // A, so A and its subtree come before B.
        for (size_t i = x->children_.size(); i-- > 0;) stack.push_back(x->children_[i].get());
    }
    for (const Handle<SceneObject>& h : changed) {
        SceneObject* x = h.Get();
        // Gone, or its activity changed again in an earlier callback (which delivered it).
        if (!x || x->removing_ || x->activeInHierarchy_ != want) continue;
        // CreateObject puts the transform in first and SyncComponent skips it, so an object with a
        // single component has nothing to deliver.
        if (x->components_.size() > 1) {
            for (const Handle<Component>& c : SnapshotComponents(x)) {
                if (!h || x->removing_ || x->activeInHierarchy_ != want) break;
                if (Component* comp = c.Get()) SyncComponent(comp);
            }
        }
        // Routines stop only on deactivation, after the OnDisable callbacks; the state is tested
        // again because those callbacks may have removed or reactivated the object.
        if (h && !x->removing_ && !x->activeInHierarchy_) StopRoutinesOf(x);
    }
}

void Engine::StopRoutinesOf(SceneObject* o) {
    for (const auto& c : o->components_) {
        if (!c->isScript_) continue;
        auto* s = static_cast<ScriptComponent*>(c.get());
        if (!s->routines_.empty()) routines_->StopHost(s);
    }
}

// Flags the whole subtree and takes its scripts off the lists before any routine is stopped, so
// whatever runs from StopHost already finds every object marked.
void Engine::MarkRemoving(const std::vector<SceneObject*>& order) {
    for (SceneObject* o : order) {
        o->removing_ = true;
        for (const auto& c : o->components_) {
            c->removing_ = true;
            if (c->isScript_) Unlist(static_cast<ScriptComponent*>(c.get()));
        }
    }
    for (SceneObject* o : order) StopRoutinesOf(o);
}

// Marks the subtree, runs OnDisable on all of it and then OnDestroy on all of it, children first,
// and finally gives up liveness and ownership. With immediate, liveness and the parent link go
// before the callbacks instead of after them. The removing_ flag makes a second removal of the
// same object, for example from its own OnDestroy, return at once.
void Engine::RemoveObject(SceneObject* root, bool immediate) {
    if (!root->IsAlive() || root->removing_ || tearingDown_) return;
    CallbackScope scope;
    std::vector<SceneObject*> order;  // children before parents
    CollectPostOrder(root, order);
    MarkRemoving(order);

    auto release = [&order] {
        for (SceneObject* o : order) {
            for (const auto& c : o->components_) c->ReleaseLiveness();
            o->ReleaseLiveness();
        }
    };
    std::unique_ptr<SceneObject> owned;
    if (immediate) {
        release();
        // owned holds the detached subtree until Bury, so the raw pointers in order stay valid
        // during the callbacks.
        owned = root->DetachFromParent();
    }
    for (SceneObject* o : order) {
        // Walked by index with the size read each time, since a callback may change the vector and
        // invalidate iterators.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->activeEnabled_) continue;
            c->activeEnabled_ = false;
            InvokeCallback(c, "OnDisable", [c] { c->OnDisable(); });
        }
    }
    // A separate pass, so no OnDestroy runs before the OnDisable callbacks of the whole subtree.
    // Components that never woke get none.
    for (SceneObject* o : order) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->awoken_ || c == o->transform_) continue;
            InvokeCallback(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }
    if (!immediate && batching_) {
        // The end-of-frame removal: the objects leave their lists together when every
        // pending destroy has run its callbacks (FinishRemovalBatch).
        root->detachPending_ = true;
        // Only the root is marked for detaching, as its descendants leave with it, but every
        // object is queued because each has its own liveness to release.
        batchRoots_.push_back(root);
        batchObjects_.insert(batchObjects_.end(), order.begin(), order.end());
        return;
    }
    if (!immediate) {
        release();
        owned = root->DetachFromParent();
    }
    Bury(std::move(owned));
}

void Engine::FinishRemovalBatch() {
    // All liveness in the batch ends before the first object is buried.
    for (SceneObject* o : batchObjects_) {
        for (const auto& c : o->components_) c->ReleaseLiveness();
        o->ReleaseLiveness();
    }
    batchObjects_.clear();
    // One pass per sibling list, keeping the order of the remaining entries.
    std::vector<std::vector<std::unique_ptr<SceneObject>>*> lists;
    lists.reserve(batchRoots_.size());
    // Collected before the loop below moves entries out and clears parent_ and scene_. Roots with
    // the same parent yield the same list, so duplicates are dropped and three removed siblings
    // cost one pass.
    for (SceneObject* r : batchRoots_) lists.push_back(&r->SiblingList());
    batchRoots_.clear();
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (auto* list : lists) {
        // w is the next slot to keep: with {A, B, C} and B pending, B is buried, C moves to slot 1
        // and the list shrinks to 2.
        size_t w = 0;
        for (size_t r = 0; r < list->size(); ++r) {
            std::unique_ptr<SceneObject>& entry = (*list)[r];
            if (entry && entry->detachPending_) {
                entry->detachPending_ = false;
                entry->parent_ = nullptr;
                entry->scene_ = nullptr;
                Bury(std::move(entry));
                continue;
            }
            if (w != r) (*list)[w] = std::move(entry);
            ++w;
        }
        list->resize(w);
    }
}

// The single-component counterpart of RemoveObject, with the same order of callbacks and the same
// meaning of immediate. It always detaches at once rather than joining the batch, and does nothing
// when the owner is already being removed.
void Engine::RemoveComponent(Component* c, bool immediate) {
    if (!c->IsAlive() || c->removing_ || tearingDown_) return;
    SceneObject* o = c->owner_;
    if (!o || o->removing_) return;  // goes with its object
    CallbackScope scope;
    c->removing_ = true;
    if (c->isScript_) {
        auto* s = static_cast<ScriptComponent*>(c);
        Unlist(s);
        routines_->StopHost(s);
    }
    // Searches by pointer at the moment of detaching, because callbacks may have shifted the
    // component's position by then.
    auto detach = [o, c]() -> std::unique_ptr<Object> {
        for (auto it = o->components_.begin(); it != o->components_.end(); ++it) {
            if (it->get() == c) {
                std::unique_ptr<Object> owned = std::move(*it);
                o->components_.erase(it);
                return owned;
            }
        }
        return nullptr;
    };
    std::unique_ptr<Object> owned;
    if (immediate) {
        c->ReleaseLiveness();
        owned = detach();
    }
    if (c->activeEnabled_) {
        c->activeEnabled_ = false;
        InvokeCallback(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->awoken_) InvokeCallback(c, "OnDestroy", [c] { c->OnDestroy(); });
    if (!immediate) {
        c->ReleaseLiveness();
        owned = detach();
    }
    Bury(std::move(owned));
}

// Removes a subtree without OnDisable or OnDestroy; routines are still stopped and liveness
// released before it is buried.
void Engine::DropSilently(SceneObject* root) {
    std::vector<SceneObject*> order;
    CollectPostOrder(root, order);
    MarkRemoving(order);
    for (SceneObject* o : order) {
        for (const auto& c : o->components_) c->ReleaseLiveness();
        o->ReleaseLiveness();
    }
    Bury(root->DetachFromParent());
}

// Builds an object with its transform as first component, links it under the parent or into the
// active scene, and only then works out its activity. Returns nullptr during teardown or when the
// parent is gone.
SceneObject* Engine::CreateObject(std::string name, SceneObject* parent, bool held) {
    if (tearingDown_) return nullptr;
    if (parent && (!parent->IsAlive() || parent->removing_)) {
        Log::Warning("SceneObject::Create: the parent of '{0}' is gone or being destroyed", name);
        return nullptr;
    }
    std::unique_ptr<SceneObject> owned(new SceneObject(std::move(name)));
    SceneObject* o = owned.get();
    o->held_ = held;
    {
        const ComponentType& type = ComponentType::Of<Transform>();
        std::unique_ptr<Transform> t;
        {
            // The inner block ends the construction scope as soon as the transform exists, before
            // it is registered.
            detail::ConstructionScope cs(o, &type);
            t = std::make_unique<Transform>();
        }
        o->transform_ = t.get();
        o->components_.push_back(std::move(t));
        RegisterComponent(o->transform_);
    }
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else {
        Scene& scene = ActiveScene();
        o->scene_ = &scene;
        scene.roots_.push_back(std::move(owned));
    }
    CallbackScope scope;
    SyncObject(o);
    if (parent && !held) RaiseChildrenChanged(parent);
    // The parent's callback may already have removed the new object.
    return o->IsAlive() ? o : nullptr;
}

void Engine::RaiseParentChanged(SceneObject* o) {
    if (!o->IsAlive() || o->removing_) return;
    Handle<SceneObject> self(o);
    // An inactive object gets no callback itself, yet its children are still visited below.
    if (o->activeInHierarchy_) {
        for (const Handle<Component>& h : SnapshotComponents(o)) {
            Component* c = h.Get();
            if (!c || c->removing_ || !c->awoken_ || !o->activeInHierarchy_) continue;
            InvokeCallback(c, "OnTransformParentChanged", [c] { c->OnTransformParentChanged(); });
        }
    }
    // A callback may have removed o, so its children are read only while it still lives.
    if (!self) return;
    for (const Handle<SceneObject>& h : SnapshotChildren(o)) {
        if (SceneObject* child = h.Get()) RaiseParentChanged(child);
    }
}

// Tells only the object's own components, not its descendants; null is accepted and ignored.
void Engine::RaiseChildrenChanged(SceneObject* o) {
    if (!o || !o->IsAlive() || o->removing_ || !o->activeInHierarchy_) return;
    for (const Handle<Component>& h : SnapshotComponents(o)) {
        Component* c = h.Get();
        // Tested for each component again, since an earlier callback may have removed it or
        // deactivated the object.
        if (!c || c->removing_ || !c->awoken_ || !o->activeInHierarchy_) continue;
        InvokeCallback(c, "OnTransformChildrenChanged", [c] { c->OnTransformChildrenChanged(); });
    }
}

}  // namespace engine
