#pragma once
// GameSystem: counts the run's entry delay down. On every world step while the game
// status is Start it hands the step in seconds to the game utility's CheckInGame.

#include <memory>
#include <string_view>

#include "entity/IUtility.h"

namespace ZanGame {

class GameSystem final : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "GameSystem";

    void Update(EntityWorld& world, int frameDuration) override;
    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { this->utilitiesGather = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather.reset(); }

    std::shared_ptr<IUtilitiesGather> utilitiesGather;
};

}  // namespace ZanGame
