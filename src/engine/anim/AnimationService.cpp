/*
 * Runs the components in its list once per frame, through a hook that the first call to Current
 * adds to the engine. Add and Remove edit the list. Advance first drops entries whose component is
 * gone, then walks a copy, so callbacks may call Add or Remove without invalidating the loop.
 */
#include "engine/anim/AnimationService.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::detail {

AnimationService& AnimationService::Current() {
    Engine& engine = Engine::Current();
    AnimationService& service = engine.Service<AnimationService>();
    if (!service.hooked_) {
        service.hooked_ = true;
        engine.AddHook(FramePhase::Animation, [] { AnimationService::Current().Advance(); });
    }
    return service;
}

void AnimationService::Add(Component* component, AdvanceFn advance) {
    if (!component || !advance) return;
    // An earlier entry goes first, so a repeated Add replaces the advance function instead of
    // running the component twice per frame.
    Remove(component);
    Entry e{Handle<Component>(component), component, component->CreationOrder(), advance};
    // Equal orders stay in order of arrival, since upper_bound lands after them.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), e.order,
                               [](uint64_t order, const Entry& x) { return order < x.order; });
    entries_.insert(at, std::move(e));
}

void AnimationService::Remove(const Component* component) {
    std::erase_if(entries_, [component](const Entry& e) { return e.raw == component; });
}

void AnimationService::WarnOnce(const std::string& key, std::string_view message) {
    if (warned_.insert(key).second) Log::Warning("{0}", message);
}

void AnimationService::Advance() {
    std::erase_if(entries_, [](const Entry& e) { return !e.component; });
    if (entries_.empty()) return;
    const float dt = Time::DeltaTime();
    const std::vector<Entry> pass = entries_;
    for (const Entry& e : pass) {
        Component* c = e.component.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        e.advance(c, dt);
    }
}

}  // namespace engine::detail
