/*
 * Maintains the tree of scene objects and the components on them. Each object in the tree is owned
 * by one sibling list, either its parent's children_ or its scene's roots_, and moving it means
 * carrying that unique_ptr from one list to another. Methods change the stored links and flags
 * first and then let Engine synchronise the object and raise change callbacks. Those callbacks can
 * run script code that destroys objects, so later steps go through a Handle where the target may
 * be gone.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Depth-first search that tests an object before its children. An inactive object cuts off its
// whole subtree, since nothing below it can be active in the hierarchy.
SceneObject* FindActiveByName(SceneObject* o, std::string_view name) {
    if (!o->ActiveInHierarchy()) return nullptr;
    if (o->Name() == name) return o;
    for (SceneObject* c : o->Children()) {
        if (SceneObject* found = FindActiveByName(c, name)) return found;
    }
    return nullptr;
}

}  // namespace

namespace detail {

ConstructionContext& CurrentConstruction() {
    // One context per thread, so components constructed on different threads do not share it.
    thread_local ConstructionContext context;
    return context;
}

void ReportConstructionFailure(const SceneObject* owner, const ComponentType& type, const char* what) {
    Log::Error("AddComponent: constructing {0} on '{1}' failed: {2}", type.Name(), owner ? owner->Name() : "",
               what);
}

}  // namespace detail

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children go first, while this object's components still exist. The components then go one by
    // one from the last added to the first, an order that clearing the vector would not promise.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    return Engine::Current().CreateObject(std::move(name), parent, false);
}

SceneObject* SceneObject::FindByName(std::string_view name) {
    for (Scene* scene : Engine::Current().Scenes()) {
        for (size_t i = 0; i < scene->RootCount(); ++i) {
            if (SceneObject* found = FindActiveByName(scene->GetRoot(i), name)) return found;
        }
    }
    return nullptr;
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("SceneObject '{0}': layer {1} is not in 0..31; ignored", Name(), layer);
        return;
    }
    layer_ = layer;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Stored even for an object being removed, which then gets no synchronisation. It must precede
    // SyncObject, because the active state is computed from it.
    activeSelf_ = active;
    if (!IsAlive() || removing_) return;
    CallbackScope scope;
    Engine::Current().SyncObject(this);
}

bool SceneObject::ComputeActiveInHierarchy() const {
    if (!activeSelf_ || held_) return false;
    // Reads the parent's cached state instead of walking up the tree, so a parent has to be
    // updated before its children.
    return parent_ ? parent_->activeInHierarchy_ : true;
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Only a root carries scene_, so the answer is found at the top of the parent chain. It is null
// when that root is in no scene.
Scene* SceneObject::GetScene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

SceneObject* SceneObject::GetChild(size_t index) const {
    if (index >= children_.size()) {
        Log::Error("SceneObject '{0}': child index {1} out of range ({2} children)", Name(), index,
                   children_.size());
        return nullptr;
    }
    return children_[index].get();
}

std::vector<SceneObject*> SceneObject::GetChildren() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

// An object with neither parent nor scene gets a shared empty list, which makes SiblingIndex
// return -1. Nothing may be inserted into that list.
std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() const {
    if (parent_) return parent_->children_;
    static std::vector<std::unique_ptr<SceneObject>> none;
    return scene_ ? scene_->roots_ : none;
}

int SceneObject::SiblingIndex() const {
    const auto& list = SiblingList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

void SceneObject::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    int current = SiblingIndex();
    // Must come before the clamp: an empty list would give last = -1, and std::clamp requires its
    // lower bound not to exceed the upper one.
    if (current < 0) return;
    int last = static_cast<int>(list.size()) - 1;
    // The index is the final position, counted after the object has left its old place. With A B C
    // D, moving A to 2 leaves B C D and then gives B C A D. An index of 9 becomes 3, and -5
    // becomes 0.
    int target = std::clamp(index, 0, last);
    if (target == current) return;
    std::unique_ptr<SceneObject> self = std::move(list[current]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + target, std::move(self));
}

void SceneObject::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1); }

// An object counts as a child of itself, which SetParent relies on to refuse moving an object
// under itself.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    if (!ancestor) return false;
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

// Hands ownership to the caller, who must store the pointer in another list, or the object is
// destroyed when it goes out of scope. Both links are cleared, so anything needed from the old
// parent or scene has to be read beforehand.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
    auto& list = SiblingList();
    std::unique_ptr<SceneObject> owned;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == this) {
            // Moved out before the erase, which would otherwise delete this object.
            owned = std::move(*it);
            list.erase(it);
            break;
        }
    }
    parent_ = nullptr;
    scene_ = nullptr;
    return owned;
}

bool SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (!IsAlive() || removing_) return false;
    // Nothing changes and no callbacks are raised. This also covers a root given a null parent.
    if (parent == parent_) return true;
    if (parent) {
        if (!parent->IsAlive() || parent->removing_) {
            Log::Error("SetParent: the new parent of '{0}' is gone or being destroyed", Name());
            return false;
        }
        // Such a move would close a loop in the tree, and walks up the parent chain, as in Root,
        // would never end.
        if (parent->IsChildOf(this)) {
            Log::Error("SetParent: '{0}' cannot be moved under itself or its descendant '{1}'", Name(),
                       parent->Name());
            return false;
        }
    }
    Engine& engine = Engine::Current();
    CallbackScope scope;
    // The scene and the world pose are both taken before detaching, as they depend on the old
    // parent chain.
    Scene* scene = GetScene();
    Transform::Pose world;
    if (worldPositionStays) world = transform_->CaptureWorldPose();
    SceneObject* oldParent = parent_;
    Handle<SceneObject> oldParentHandle(oldParent);
    std::unique_ptr<SceneObject> self = DetachFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        // An object that becomes a root stays in the scene it was in; the active scene serves only
        // when it had none.
        Scene* target = scene ? scene : &engine.ActiveScene();
        scene_ = target;
        target->roots_.push_back(std::move(self));
    }
    // Applied once the new parent link is in place, so the pose is restored under the new parent
    // and not the old one.
    if (worldPositionStays) transform_->ApplyWorldPose(world);
    transform_->MarkChanged();
    Handle<SceneObject> me(this);
    engine.SyncObject(this);
    // Synchronising may run callbacks that destroy this object, hence the handle taken just
    // before.
    if (me) engine.RaiseParentChanged(this);
    if (SceneObject* p = oldParentHandle.Get()) engine.RaiseChildrenChanged(p);
    if (parent) engine.RaiseChildrenChanged(parent);
    return true;
}

// Walks down by exact names separated by slashes, and inactive children match too. An empty path
// gives the object itself, while "/a", "a/" and "a//b" contain an empty segment and give null. The
// first child with a matching name is taken without backtracking: if two children are called "arm"
// and only the second has a "hand", "arm/hand" is not found.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    if (path.empty()) return const_cast<SceneObject*>(current);
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty()) return nullptr;
        const SceneObject* next = nullptr;
        for (const auto& c : current->children_) {
            if (c->Name() == segment) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(current);
}

void SceneObject::DontDestroyOnLoad(SceneObject* root) {
    if (!root || !root->IsAlive() || root->removing_) return;
    if (root->parent_) {
        Log::Warning("DontDestroyOnLoad: '{0}' is not a root object; ignored", root->Name());
        return;
    }
    Scene& persistent = Engine::Current().PersistentScene();
    if (root->scene_ == &persistent) return;
    std::unique_ptr<SceneObject> self = root->DetachFromParent();
    // Set after detaching, which clears scene_. Descendants move along because the root owns them,
    // and no synchronisation is needed as the active state does not depend on the scene.
    root->scene_ = &persistent;
    persistent.roots_.push_back(std::move(self));
}

bool SceneObject::AcceptsComponent(const ComponentType& type) const {
    if (!IsAlive() || removing_ || Engine::Current().tearingDown_) {
        Log::Warning("AddComponent: '{0}' is being destroyed; {1} not added", Name(), type.Name());
        return false;
    }
    if (type.TypeIndex() == std::type_index(typeid(Transform))) {
        Log::Error("AddComponent: '{0}' already has a Transform", Name());
        return false;
    }
    return true;
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component, const ComponentType& type) {
    Component* c = component.get();
    // Owner and type are filled in before the component is registered and synchronised, so code
    // reached from there can already use them.
    c->owner_ = this;
    c->type_ = &type;
    components_.push_back(std::move(component));
    Engine& engine = Engine::Current();
    engine.RegisterComponent(c);
    CallbackScope scope;
    engine.SyncComponent(c);
    // Callbacks run during synchronisation may have destroyed the new component; the caller then
    // gets null.
    return c->IsAlive() ? c : nullptr;
}

// All refusals happen before construction, so a rejected type never runs its constructor. A
// constructor that throws is logged and yields null, with nothing attached.
Component* SceneObject::AddComponent(const ComponentType& type) {
    if (!type.CanCreate()) {
        Log::Error("AddComponent: {0} cannot be created without arguments", type.Name());
        return nullptr;
    }
    if (!AcceptsComponent(type)) return nullptr;
    std::unique_ptr<Component> component;
    try {
        // Covers construction only: the scope closes with the try block, before AttachComponent
        // can trigger callbacks.
        detail::ConstructionScope scope(this, &type);
        component = type.create_();
    } catch (const std::exception& e) {
        detail::ReportConstructionFailure(this, type, e.what());
        return nullptr;
    } catch (...) {
        detail::ReportConstructionFailure(this, type, "unknown exception");
        return nullptr;
    }
    return AttachComponent(std::move(component), type);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) {
        Log::Error("AddComponent: unknown component type '{0}' on '{1}'", typeName, Name());
        return nullptr;
    }
    return AddComponent(*type);
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) return nullptr;
    for (const auto& c : components_) {
        if (c->Type().Is(*type, c.get())) return c.get();
    }
    return nullptr;
}

// Calls fn on the scripts present at the start. They are collected as handles first because a
// callback may add or remove components; added ones are not called in this round.
void SceneObject::InvokeScripts(std::string_view callback, const std::function<void(ScriptComponent&)>& fn,
                                bool includeDisabled) {
    if (!fn || !IsAlive() || !activeInHierarchy_) return;
    CallbackScope scope;
    std::vector<Handle<ScriptComponent>> scripts;
    for (const auto& c : components_) {
        if (c->isScript_) scripts.emplace_back(static_cast<ScriptComponent*>(c.get()));
    }
    for (const auto& h : scripts) {
        ScriptComponent* s = h.Get();
        if (!s || s->removing_ || !s->awoken_ || (!includeDisabled && !s->enabled_)) continue;
        // A callback may deactivate the object, and the remaining scripts are then left out.
        if (!activeInHierarchy_) break;
        InvokeCallback(s, callback, [&fn, s] { fn(*s); });
    }
}

void SceneObject::SendMessage(std::string_view name, int arg) {
    InvokeScripts(name, [name, arg](ScriptComponent& s) { s.OnMessage(name, arg); });
}

void SceneObject::BroadcastMessage(std::string_view name, int arg) {
    if (!IsAlive() || !activeInHierarchy_) return;
    CallbackScope scope;
    Handle<SceneObject> self(this);
    SendMessage(name, arg);
    // A script may have destroyed this object in response, so children_ must not be read without
    // this check.
    if (!self) return;
    // Collected after the object's own scripts ran, so children they added are included. Inactive
    // children return at once from their own call, along with everything below them.
    std::vector<Handle<SceneObject>> children;
    for (const auto& c : children_) children.emplace_back(c.get());
    for (const auto& h : children) {
        if (SceneObject* c = h.Get()) c->BroadcastMessage(name, arg);
    }
}

void SceneObject::Remove(bool immediate) { Engine::Current().RemoveObject(this, immediate); }

// The root is created held, which keeps it and everything under it inactive while the tree is
// being built.
HeldTree::HeldTree(std::string rootName, SceneObject* parent)
    : root_(Engine::Current().CreateObject(std::move(rootName), parent, true)) {}

HeldTree::~HeldTree() {
    if (released_) return;
    // A tree that was never released, for instance because building it threw, is destroyed here.
    if (SceneObject* root = root_.Get()) Object::DestroyImmediate(root);
}

SceneObject* HeldTree::Release() {
    if (released_) return root_.Get();
    // Set before any callbacks, so that a nested Release returns early and the destructor leaves
    // the tree alone.
    released_ = true;
    SceneObject* root = root_.Get();
    if (!root) return nullptr;
    Engine& engine = Engine::Current();
    CallbackScope scope;
    // Must be cleared before SyncObject, because a held object always computes as inactive.
    root->held_ = false;
    SceneObject* parent = root->Parent();
    engine.SyncObject(root);
    if (parent) engine.RaiseChildrenChanged(parent);
    // Looked up again, since the callbacks above may have destroyed the root; the result is then
    // null.
    return root_.Get();
}

}  // namespace engine
