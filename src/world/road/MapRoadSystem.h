#pragma once
// MapRoadSystem: while the game status is InGame, splices the road when the rider has
// driven more than the tuning record's mapRoadDestroyOffset into the last laid segment
// (in a shoot moment: past the far end of the laid road).

#include <memory>
#include <string_view>

#include "entity/IUtility.h"

namespace ZanGame {

class StatusComponent;

class MapRoadSystem final : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "MapRoadSystem";

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather_.reset(); }
    void Update(EntityWorld& world, int frameDuration) override;
    void UpdateMapRoad(EntityWorld& world, const std::shared_ptr<StatusComponent>& status, float duration);

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame
