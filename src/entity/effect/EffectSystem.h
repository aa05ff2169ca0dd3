#pragma once
// EffectSystem: counts every lasting effect down in the world's update steps while the
// game status is Start or InGame (paused effects included), applies it again at each
// trigger, kills it when its time is up, and removes the killed ones at the end of the
// step (the second removal phase).

#include <memory>
#include <string_view>

#include "entity/IUtility.h"

namespace ZanGame {

class EffectComponent;

class EffectSystem : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "EffectSystem";

    void Update(EntityWorld& world, int frameDuration) override;
    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override;
    void UnInit() override;

    // One effect's tick: the pending trigger first, then the lifetime.
    void UpdateEffect(const std::shared_ptr<EffectComponent>& effect, float seconds);

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame
