#pragma once
// ObjectsSystem: while the game status is Start or InGame, kills and destroys the road
// objects the rider has passed, and outside a shoot moment checks the pending objects
// every objectsCheckSpawnTime and spawns one object per step during the opening
// objectsSpawnTime of play, then one per objectsSpawnTime.

#include <memory>
#include <string_view>
#include <vector>

#include "entity/IUtility.h"

namespace ZanGame {

class ObjectsComponent;

class ObjectsSystem final : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "ObjectsSystem";

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override {
        utilitiesGather_.reset();
        delList_.clear();
    }
    void Update(EntityWorld& world, int frameDuration) override;

    float spawnDuration = 0.0f;
    float checkSpawnDuration = 0.0f;

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    std::vector<std::shared_ptr<ObjectsComponent>> delList_;
};

}  // namespace ZanGame
