#pragma once
// EffectCreator: makes the entity of a lasting effect from its EffectCreateData: a scene
// object (the record's effect template from the pool, or an empty object "effect" when
// the record names none or its template is missing) under the data's parent, linked to
// a new entity with an EffectComponent that carries the spawn data, the record, the
// lifetime and a fresh application ledger.

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "entity/IUtility.h"

namespace ZanGame {

class EffectCreator : public IEnity {
public:
    static constexpr std::string_view KEY = "EffectCreator";

    std::shared_ptr<Entity> Create(EntityWorld& world, std::shared_ptr<GameData> param) override;
    std::string_view name() const override { return KEY; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override;
    void UnInit() override;

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    // Template paths already reported missing (each is logged once).
    std::set<std::string> missingTemplates_;
};

}  // namespace ZanGame
