#pragma once
// SceneObject: a node of a scene. It has a name, a tag (a free string, exact
// compare, empty by default), a layer 0..31, an own active flag, a parent and
// ordered children, a Transform (always its first component) and components in
// the order they were added. Scenes own their root objects, objects own their
// children and components.
//
//     SceneObject* player = SceneObject::Create("Player");
//     auto* mover = player->AddComponent<Mover>(3.0f);     // Awake/OnEnable run now
//     SceneObject* gun = SceneObject::Create("Gun", player);
//     player->Find("Gun") == gun;
//
// Raw pointers are for the duration of a call; keep a Handle<SceneObject> beyond it.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class ScriptComponent;

class SceneObject final : public Object {
public:
    // A new object at the local origin with identity rotation, scale one and layer 0.
    // Without a parent it becomes a root of the active scene. Refused (null) when the
    // parent is dead or being removed.
    static SceneObject* Create(std::string name = "New Object", SceneObject* parent = nullptr);

    // The first object named `name` among the objects active in the hierarchy:
    // scenes in load order (the persistent scene last), roots in order, depth first.
    static SceneObject* FindByName(std::string_view name);

    ~SceneObject() override;

    // Tag and layer.
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    // 0..31; other values (-1 from an unknown layer name) are ignored and logged.
    void SetLayer(int layer);

    // Activity. SetActive runs the callbacks of the subtree at once (nothing when
    // the flag does not change).
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Hierarchy.
    SceneObject* Parent() const { return parent_; }
    SceneObject* Root();
    Scene* GetScene() const;
    size_t ChildCount() const { return children_.size(); }
    // Null (logged) when out of range. A child pending destroy stays listed until
    // its removal at the end of the frame.
    SceneObject* GetChild(size_t index) const;
    // The children in order; do not add or remove children while iterating (copy
    // with GetChildren first).
    class ChildRange;
    ChildRange Children() const;
    std::vector<SceneObject*> GetChildren() const;
    // Position among the siblings (the roots of the scene for a root).
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // True when this is `ancestor` or lies below it.
    bool IsChildOf(const SceneObject* ancestor) const;
    // Moves the object under `parent` (null: a root of its scene) as the last child.
    // worldPositionStays keeps the world position and rotation (the scale is
    // compensated per axis); false keeps the local pose. Raises parent-changed on the
    // moved subtree and children-changed on the old and new parent; activity
    // callbacks run when the activity in the hierarchy changes. Refused (logged,
    // false) when the parent is this object, one of its descendants, or dead.
    bool SetParent(SceneObject* parent, bool worldPositionStays = true);
    // The object at the path "a/b/c" below this one: each segment names a direct
    // child, the first match in sibling order wins (no backtracking), inactive
    // children count, "" is this object. Null on a miss.
    SceneObject* Find(std::string_view path) const;
    // Moves a root into the persistent scene, which survives scene unloads. Logged
    // and ignored for an object that is not a root.
    static void DontDestroyOnLoad(SceneObject* root);

    Transform* GetTransform() const { return transform_; }

    // Components. AddComponent runs Awake (and OnEnable) at once when the object is
    // active in the hierarchy. Refused (null) on objects being removed and for a
    // second Transform.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // By run-time type or registered name; null (logged) when the type cannot be
    // created without arguments or the name is unknown. A constructor that throws
    // is logged and gives null too.
    Component* AddComponent(const ComponentType& type);
    Component* AddComponent(std::string_view typeName);

    // The first component that is a T (subclasses match), disabled ones included.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // By registered type name (subclasses match); null when none or unknown.
    Component* GetComponent(std::string_view typeName) const;
    // This object first, then its descendants depth first in child order. Without
    // includeInactive, objects not active in the hierarchy are skipped.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    size_t ComponentCount() const { return components_.size(); }
    Component* GetComponentAt(size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }

    // Named messages to script components (OnMessage), disabled ones included:
    // BroadcastMessage to this object and its descendants active in the hierarchy,
    // SendMessage to this object only (when active). Nobody needs to receive it.
    void BroadcastMessage(std::string_view name, int arg = 0);
    void SendMessage(std::string_view name, int arg = 0);
    // Calls fn for each script component of this object (in order) through the
    // callback boundary, as `callback` in logs. Components that have not awoken or
    // are being removed are skipped, disabled ones unless includeDisabled.
    void InvokeScripts(std::string_view callback, const std::function<void(ScriptComponent&)>& fn,
                       bool includeDisabled = true);

    // Held trees: see HeldTree below.
    bool IsHeld() const { return held_; }
    // True from the start of its removal (its callbacks are running or have run).
    bool IsBeingRemoved() const { return removing_; }

    class ChildRange {
    public:
        class iterator {
        public:
            using value_type = SceneObject*;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(const std::vector<std::unique_ptr<SceneObject>>* v, size_t i) : v_(v), i_(i) {}
            SceneObject* operator*() const { return (*v_)[i_].get(); }
            iterator& operator++() {
                ++i_;
                return *this;
            }
            iterator operator++(int) {
                iterator t = *this;
                ++i_;
                return t;
            }
            bool operator==(const iterator& o) const { return i_ == o.i_; }

        private:
            const std::vector<std::unique_ptr<SceneObject>>* v_ = nullptr;
            size_t i_ = 0;
        };
        explicit ChildRange(const std::vector<std::unique_ptr<SceneObject>>* v) : v_(v) {}
        iterator begin() const { return {v_, 0}; }
        iterator end() const { return {v_, v_->size()}; }
        size_t size() const { return v_->size(); }

    private:
        const std::vector<std::unique_ptr<SceneObject>>* v_;
    };

protected:
    void Remove(bool immediate) override;

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class HeldTree;

    explicit SceneObject(std::string name);

    bool AcceptsComponent(const ComponentType& type) const;
    Component* AttachComponent(std::unique_ptr<Component> component, const ComponentType& type);
    bool ComputeActiveInHierarchy() const;
    std::vector<std::unique_ptr<SceneObject>>& SiblingList() const;
    std::unique_ptr<SceneObject> DetachFromParent();

    template <class T>
    static void CollectInChildren(const SceneObject* o, bool includeInactive, std::vector<T*>& out, bool firstOnly);

    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool held_ = false;
    bool removing_ = false;
    bool detachPending_ = false;  // removed at the end of the frame, leaves its list with the batch
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // roots only; children ask their root
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
};

// Builds an object tree with components and field values while holding back its
// callbacks, then releases it: Awake and OnEnable run per object in pre-order and
// per component in order, exactly as for a fresh activation. Template instantiation
// builds its clones this way.
//
//     HeldTree tree("Enemy", parent);               // root held under parent
//     SceneObject* body = SceneObject::Create("Body", tree.Root());
//     body->AddComponent<Health>()->max = 10;       // no Awake yet
//     SceneObject* enemy = tree.Release();          // Awake/OnEnable now
//
// While held the tree reads as not active in the hierarchy (own active flags are
// kept as set). A tree that is never released is destroyed silently (no callback
// ran, so none runs).
class HeldTree {
public:
    explicit HeldTree(std::string rootName, SceneObject* parent = nullptr);
    ~HeldTree();
    HeldTree(const HeldTree&) = delete;
    HeldTree& operator=(const HeldTree&) = delete;

    // Null when the root could not be created or has been destroyed meanwhile.
    SceneObject* Root() const { return root_.Get(); }
    // Runs the held callbacks; returns the root (null when it died in them).
    SceneObject* Release();

private:
    Handle<SceneObject> root_;
    bool released_ = false;
};

namespace detail {

// The owner and type of the component under construction (so Owner() works in
// constructors). Set by AddComponent around the construction only.
struct ConstructionContext {
    SceneObject* owner = nullptr;
    const ComponentType* type = nullptr;
};
ConstructionContext& CurrentConstruction();
// Logs a component constructor that threw (AddComponent then returns null).
void ReportConstructionFailure(const SceneObject* owner, const ComponentType& type, const char* what);

class ConstructionScope {
public:
    ConstructionScope(SceneObject* owner, const ComponentType* type) : saved_(CurrentConstruction()) {
        CurrentConstruction() = {owner, type};
    }
    ~ConstructionScope() { CurrentConstruction() = saved_; }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

private:
    ConstructionContext saved_;
};

}  // namespace detail

inline SceneObject::ChildRange SceneObject::Children() const { return ChildRange(&children_); }

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    const ComponentType& type = ComponentType::Of<T>();
    if (!AcceptsComponent(type)) return nullptr;
    std::unique_ptr<T> component;
    try {
        detail::ConstructionScope scope(this, &type);
        component = std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        detail::ReportConstructionFailure(this, type, e.what());
        return nullptr;
    } catch (...) {
        detail::ReportConstructionFailure(this, type, "unknown exception");
        return nullptr;
    }
    return static_cast<T*>(AttachComponent(std::move(component), type));
}

namespace detail {

template <class T>
T* CastComponent(Component* c) {
    if constexpr (requires { static_cast<T*>(c); }) {
        return static_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);
    }
}

}  // namespace detail

// `c` as a T (subclasses match), or null; the class test comes from the component
// type's table (see ComponentType::Is).
template <class T>
T* ComponentAs(Component* c) {
    if (!c || !c->Type().template Is<T>(c)) return nullptr;
    return detail::CastComponent<T>(c);
}
template <class T>
const T* ComponentAs(const Component* c) {
    return ComponentAs<T>(const_cast<Component*>(c));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (T* t = ComponentAs<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (T* t = ComponentAs<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
void SceneObject::CollectInChildren(const SceneObject* o, bool includeInactive, std::vector<T*>& out,
                                    bool firstOnly) {
    if (!includeInactive && !o->activeInHierarchy_) return;
    for (const auto& c : o->components_) {
        if (T* t = ComponentAs<T>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (const auto& child : o->children_) {
        CollectInChildren(child.get(), includeInactive, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    for (const auto& c : components_) {
        if (T* t = ComponentAs<T>(c.get())) return t;
    }
    for (const auto& child : children_) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(this, includeInactive, out, false);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_ ? owner_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_ ? owner_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_ ? owner_->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace engine
