#pragma once
// The per-engine state of the animation area: the animators and clip players that
// are enabled on active objects, in creation order, advanced once per frame in the
// frame's Animation phase (before LateUpdate) by the scaled delta time.
//
// Components join in OnEnable and leave in OnDisable. The list is copied before a
// pass, so a component enabled during the pass (by an animation event, say) is first
// advanced in the next frame; one disabled or destroyed during the pass is skipped.
//
// It also remembers which warnings were logged, so that a misspelt parameter, layer
// or state name set every frame is reported once per engine.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::detail {

class AnimationService {
public:
    using AdvanceFn = void (*)(Component* component, float deltaTime);

    // The current engine's service, hooked into the frame on first use.
    static AnimationService& Current();

    void Add(Component* component, AdvanceFn advance);
    void Remove(const Component* component);
    size_t Count() const { return entries_.size(); }

    // Logs `message` as a warning the first time `key` is seen in this engine.
    void WarnOnce(const std::string& key, std::string_view message);

private:
    struct Entry {
        Handle<Component> component;
        const Component* raw = nullptr;  // identity, also once the handle reads none
        uint64_t order = 0;
        AdvanceFn advance = nullptr;
    };

    void Advance();

    std::vector<Entry> entries_;  // by creation order
    std::unordered_set<std::string> warned_;
    bool hooked_ = false;
};

}  // namespace engine::detail
