#pragma once
// AnimationMachineSystem: the first update system; every world step advances the state
// machine of every AnimationComponent that is not destroyed (dead and paused actors keep
// animating).

#include <memory>
#include <string_view>

#include "entity/IUtility.h"

namespace ZanGame {

class AnimationMachineSystem final : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "AnimationMachineSystem";

    void Update(EntityWorld& world, int frameDuration) override;
    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather>) override {}
    void UnInit() override {}
};

}  // namespace ZanGame
