#pragma once
// AnimationComponent: an animated actor's data-driven animation states, its animator, its
// state machine, the idle state it falls back to and the one-shot finish callback of the
// current state.

#include <functional>
#include <memory>
#include <vector>

#include "config/DocumentRecords.h"
#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"
#include "entity/EntityComponent.h"

namespace ZanGame {

class AnimationMachine;

class AnimationComponent : public EntityComponent {
public:
    std::vector<std::shared_ptr<AnimationStateData>> animationDatas;
    engine::Handle<engine::Animator> animator;  // set by the creator
    std::shared_ptr<AnimationMachine> animationMachine;
    std::shared_ptr<AnimationStateData> idle;
    std::function<void()> finishBack;

    // The base hook, then every reference is dropped.
    void ComponentDeInit() override;
};

}  // namespace ZanGame
