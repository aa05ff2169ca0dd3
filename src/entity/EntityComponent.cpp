/*
 * Answers a component's status questions from its entity's current status, with nothing cached.
 * Live folds "disabled" and "unattached" into null, and each predicate chooses its own answer for
 * that case. The lookups and ChangeStatusType use entity_ directly, so they also work on a
 * disabled component.
 */
#include "entity/EntityComponent.h"

#include "entity/Entity.h"

namespace ZanGame {

namespace {

// The entity's status when the component is enabled and attached; otherwise none.
inline const Entity* Live(const EntityComponent& c) { return c.enabled() ? c.EntityPtr() : nullptr; }

}  // namespace

bool EntityComponent::isDestroyed() const {
    const Entity* e = Live(*this);
    return e == nullptr || e->statusType() == EEntityStatusType::Destroyed;
}

bool EntityComponent::isInValid() const {
    const Entity* e = Live(*this);
    if (e == nullptr) return true;
    const EEntityStatusType s = e->statusType();
    return s == EEntityStatusType::Dead || s == EEntityStatusType::Destroyed;
}

// Null counts as paused, so code that skips paused components skips disabled ones too.
bool EntityComponent::isPause() const {
    const Entity* e = Live(*this);
    return e == nullptr || e->statusType() == EEntityStatusType::Pause;
}

bool EntityComponent::isAlive() const {
    const Entity* e = Live(*this);
    if (e == nullptr) return false;
    const EEntityStatusType s = e->statusType();
    return s == EEntityStatusType::Alive || s == EEntityStatusType::Pause;
}

EntityComponent::operator bool() const {
    const Entity* e = Live(*this);
    return e != nullptr && e->statusType() != EEntityStatusType::Destroyed;
}

std::shared_ptr<IEntityComponent> EntityComponent::GetComponent(const std::string& key) const {
    return entity_ ? entity_->GetEntityComponent(key) : nullptr;
}

std::shared_ptr<EntityComponent> EntityComponent::GetComponent(std::type_index type) const {
    return entity_ ? entity_->GetEntityComponent(type) : nullptr;
}

// Passing Destroyed runs the whole teardown, including this component's own ComponentDeInit,
// before the call returns.
void EntityComponent::ChangeStatusType(EEntityStatusType status) {
    if (entity_) entity_->ChangeStatusType(status);
}

}  // namespace ZanGame
