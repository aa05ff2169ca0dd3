#pragma once
// AnimationMachine: plays one AnimationComponent's current state: its timed entries
// cross-fade the animator (base layer and, optionally, a blend layer), the state ends
// after its duration, then the finish callback runs once or an Other state falls back
// to idle.
//
// The state's duration is fixed at every entry and kept here (the state records are
// shared by every actor using the same file): the clip length of the first entry with
// `isGetTime`, else `fixedTime` when above 0, else 1000000000 ms (no end). A state ends
// in the step after which its duration is strictly less than the time spent in it.

#include <cstdint>
#include <memory>

#include "config/DocumentRecords.h"

namespace ZanGame {

class AnimationComponent;
class IUtilitiesGather;

class AnimationMachine {
public:
    // `utilitiesGather`: the registry of the world the machine plays in.
    AnimationMachine(std::weak_ptr<AnimationComponent> character, std::shared_ptr<IUtilitiesGather> utilitiesGather);

    // Null stops the machine; otherwise the state becomes current and is entered.
    void ChangeState(std::shared_ptr<AnimationStateData> state);
    // One step of `ms` milliseconds.
    void FrameUpdate(int ms);
    bool InState(ECharacterStateType type) const;
    bool InStateToId(int id) const;
    // Forgets the registry.
    void Clear();

    std::shared_ptr<AnimationStateData> currentStateData;
    std::weak_ptr<AnimationComponent> character;
    bool exitingCurrentState = false;
    int currentAnimationIndex = 0;
    int currentTime = 0;
    // The current state's duration in ms.
    int duration = 0;

private:
    void EnterState();
    void PlayEntry(AnimationComponent& component, const AnimationSequence& entry);

    std::weak_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame
