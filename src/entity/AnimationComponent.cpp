/*
 * Tears the component down: the base hook runs while the references are still set, and the machine
 * is cleared before it is released.
 */
#include "entity/AnimationComponent.h"

#include "entity/AnimationMachine.h"

namespace ZanGame {

void AnimationComponent::ComponentDeInit() {
    EntityComponent::ComponentDeInit();
    animationDatas.clear();
    animator.Reset();
    if (animationMachine) animationMachine->Clear();
    animationMachine.reset();
    idle.reset();
    finishBack = nullptr;
}

}  // namespace ZanGame
