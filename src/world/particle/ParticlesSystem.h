#pragma once
// ParticlesSystem: while the game status is Start or InGame, ends the live effects of the
// particle utility whose particle systems have all stopped (auto-destroy effects) or
// whose time has run out (timed effects), then removes the ended ones, through their own
// release object when they have one.

#include <memory>
#include <string_view>
#include <vector>

#include "entity/IUtility.h"
#include "entity/interfaces/ParticleItem.h"

namespace ZanGame {

class ParticlesSystem final : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "ParticlesSystem";

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override {
        utilitiesGather_.reset();
        particelDelList_.clear();
    }
    void Update(EntityWorld& world, int frameDuration) override;
    // Whether the record's effect ends in this step (see the file comment).
    bool UpdateParticle(const std::shared_ptr<ParticleItem>& item, int frameDuration);
    // Removes every record of the removal list, then empties it.
    void RemoveParticle();

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    std::vector<std::shared_ptr<ParticleItem>> particelDelList_;
};

}  // namespace ZanGame
