#include "entity/AnimationMachineSystem.h"

#include "entity/AnimationComponent.h"
#include "entity/AnimationMachine.h"
#include "entity/EntityWorld.h"

namespace ZanGame {

void AnimationMachineSystem::Update(EntityWorld& world, int frameDuration) {
    for (EntityComponent* c : world.AllComponents<AnimationComponent>()) {
        auto* component = static_cast<AnimationComponent*>(c);
        if (component->isDestroyed()) continue;
        // Held for the step: a finish callback may tear the actor down.
        std::shared_ptr<AnimationMachine> machine = component->animationMachine;
        if (machine) machine->FrameUpdate(frameDuration);
    }
}

}  // namespace ZanGame
