/*
 * Implements the parts of a component that depend on its owner or the engine. Owner and type
 * arrive through a construction context, not constructor arguments. Name, tag and transform are
 * then read from the owner, with empty or null results when there is none, while enabling and
 * removal go to the current Engine.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Callers return this by reference, so the string must outlive the call.
const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}

}  // namespace

Component::Component() {
    // Take the owner from AddComponent and clear it, so components built inside
    // this constructor do not pick it up too.
    detail::ConstructionContext& context = detail::CurrentConstruction();
    owner_ = context.owner;
    type_ = context.type;
    context = {};
    if (!type_) {
        Log::Error("A component was constructed outside SceneObject::AddComponent; it has no object");
        // Type() and TypeName() dereference type_ unchecked, so it must not stay null.
        type_ = &ComponentType::Of<Component>();
    }
}

Component::~Component() = default;

Transform* Component::GetTransform() const { return owner_ ? owner_->GetTransform() : nullptr; }

const std::string& Component::Name() const { return owner_ ? owner_->Name() : EmptyString(); }

void Component::SetName(std::string name) {
    if (owner_) owner_->SetName(std::move(name));
}

const std::string& Component::Tag() const { return owner_ ? owner_->Tag() : EmptyString(); }

bool Component::CompareTag(std::string_view tag) const { return owner_ && owner_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (!SupportsEnabled()) return;
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is already stored at this point; a dead or departing component only skips the
    // engine sync.
    if (!IsAlive() || removing_) return;
    CallbackScope scope;
    Engine::Current().SyncComponent(this);
}

void Component::Remove(bool immediate) { Engine::Current().RemoveComponent(this, immediate); }

namespace detail {

void ReportCallbackException(const Component* component, std::string_view callback, const char* what) {
    if (component) {
        Log::Error("Exception in {0}.{1}.{2}: {3}", component->Name(), component->TypeName(), callback, what);
    } else {
        Log::Error("Exception in {0}: {1}", callback, what);
    }
}

}  // namespace detail

}  // namespace engine
