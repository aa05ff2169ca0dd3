#pragma once
// StatusSystem: while the game status is InGame, counts down the delay after which a dead
// fighter is removed, removes those whose delay has run out (never one marked
// isCheckNotDestroy, the bike), and lets the bike test the props it touches.

#include <memory>
#include <string_view>
#include <vector>

#include "entity/IUtility.h"

namespace ZanGame {

class StatusComponent;

class StatusSystem final : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "StatusSystem";

    StatusSystem();

    void Update(EntityWorld& world, int frameDuration) override;
    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather_.reset(); }

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    // The statuses to remove after the pass; emptied after each update.
    std::vector<std::shared_ptr<StatusComponent>> statusDelList_;
};

}  // namespace ZanGame
