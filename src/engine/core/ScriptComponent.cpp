#include "engine/core/ScriptComponent.h"

#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

ScriptComponent::ScriptComponent() = default;

ScriptComponent::~ScriptComponent() = default;

RoutineHandle ScriptComponent::StartRoutine(Routine routine) {
    CallbackScope scope;
    auto& scheduler = detail::RoutineScheduler::Of();
    return detail::RoutineScheduler::MakeHandle(scheduler.Start(this, std::move(routine)));
}

void ScriptComponent::StopRoutine(const RoutineHandle& routine) {
    CallbackScope scope;
    routine.Stop();
}

void ScriptComponent::StopAllRoutines() {
    CallbackScope scope;
    detail::RoutineScheduler::Of().StopHost(this);
}

namespace detail {

// Which per-frame callbacks the dynamic class of `component` overrides: the
// address the virtual call would reach is compared with the base version's. Bit 1
// FixedUpdate, 2 Update, 4 LateUpdate. Compilers without the bound-member
// conversion call all three.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
namespace {

struct BaseProbe final : ScriptComponent {};

template <class Pmf>
void* Target(const ScriptComponent& c, Pmf pmf) {
    return reinterpret_cast<void*>(const_cast<ScriptComponent&>(c).*pmf);
}

}  // namespace

uint32_t ScriptOverrides(const ScriptComponent& component) {
    static const ScriptComponent* base = [] {
        ConstructionScope scope(nullptr, &ComponentType::Of<BaseProbe>());
        return new BaseProbe();  // kept for the process: probes compare against it
    }();
    uint32_t mask = 0;
    if (Target(component, &ScriptComponent::FixedUpdate) != Target(*base, &ScriptComponent::FixedUpdate)) mask |= 1;
    if (Target(component, &ScriptComponent::Update) != Target(*base, &ScriptComponent::Update)) mask |= 2;
    if (Target(component, &ScriptComponent::LateUpdate) != Target(*base, &ScriptComponent::LateUpdate)) mask |= 4;
    return mask;
}
#pragma GCC diagnostic pop
#else
uint32_t ScriptOverrides(const ScriptComponent&) { return 7; }
#endif

}  // namespace detail

}  // namespace engine
