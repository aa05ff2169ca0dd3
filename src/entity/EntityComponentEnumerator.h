#pragma once
// EntityComponentEnumerator: walks one type's component set of a world and stops only at
// components that are enabled, attached, and whose entity is not Destroyed (Dead and
// paused actors included).
//
//     auto it = world.GetComponentEnumerator<MoveComponent>();
//     while (it.MoveNext()) step(*it.CurrentAs<MoveComponent>());
//
// Reset does nothing (an enumerator walks once); Dispose ends the walk.

#include <cstddef>

#include "entity/ComponentSet.h"
#include "entity/Entity.h"

namespace ZanGame {

class EntityComponentEnumerator {
public:
    EntityComponentEnumerator() = default;
    explicit EntityComponentEnumerator(const ComponentSet<EntityComponent>* components)
        : components(components), enumerator(components ? components->begin() : ComponentSet<EntityComponent>::iterator()),
          end_(components ? components->end() : ComponentSet<EntityComponent>::iterator()) {}

    // Moves to the next component that passes the filter; false at the end of the set,
    // and at once without a set.
    bool MoveNext() {
        if (components == nullptr) return false;
        if (started_) {
            if (enumerator == end_) return false;
            ++enumerator;
        }
        started_ = true;
        for (; enumerator != end_; ++enumerator) {
            EntityComponent* c = *enumerator;
            if (IsValidComponent(c)) {
                current_ = c;
                return true;
            }
        }
        current_ = nullptr;
        return false;
    }
    EntityComponent* Current() const { return current_; }
    template <class T>
    T* CurrentAs() const {
        return static_cast<T*>(current_);
    }
    void Reset() {}
    void Dispose() {
        components = nullptr;
        current_ = nullptr;
    }

    // The world's set of one type (may be null) and the cursor in it.
    const ComponentSet<EntityComponent>* components = nullptr;
    ComponentSet<EntityComponent>::iterator enumerator;

private:
    ComponentSet<EntityComponent>::iterator end_;
    EntityComponent* current_ = nullptr;
    bool started_ = false;
};

}  // namespace ZanGame
