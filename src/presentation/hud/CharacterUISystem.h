#pragma once
// CharacterUISystem: counts the show time of the enemies' HP bars down, only while the
// run is InGame: a bar hides once its time has run out.

#include <memory>
#include <string_view>

#include "entity/IUtility.h"

namespace ZanGame {

class CharacterUIComponent;

class CharacterUISystem final : public IUpdateSystem {
public:
    static constexpr std::string_view NAME = "CharacterUISystem";

    // frameDuration in milliseconds.
    void Update(EntityWorld& world, int frameDuration) override;
    // The same countdown for one component, with a time in seconds.
    void UpdateCharacterUI(CharacterUIComponent& characterUI, float seconds);

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather_.reset(); }

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame
