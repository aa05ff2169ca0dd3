#pragma once
// AttributeSystem: runs out the window within which successive currency pickups climb the
// pickup sound. While the game is in play, each step lowers every live attribute
// component's window; when it runs out, the sound step starts again from 0.

#include <memory>
#include <string_view>

#include "entity/IUtility.h"

namespace ZanGame {

class AttributeComponent;

class AttributeSystem final : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "AttributeSystem";

    void Update(EntityWorld& world, int frameDuration) override;
    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { this->utilitiesGather = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather.reset(); }

    // One component's window lowered by seconds (nothing when it is not running).
    static void UpdateAttribute(AttributeComponent& attribute, float seconds);

    std::shared_ptr<IUtilitiesGather> utilitiesGather;
};

}  // namespace ZanGame
