#pragma once
// ParticleUtility: starts pooled short effects, keeps a record of every live one with its
// lifetime rule, caps the live effects of one template and gives ended effects back to
// the scene-object pool. ParticlesSystem ends them by time or when their particle
// systems have stopped. Records are recycled through a stack.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entity/IUtility.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/interfaces/ParticleItem.h"

namespace ZanGame {

class ParticleUtility final : public IParticleUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "ParticleUtility";

    ParticleUtility() = default;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override;
    // Empties and drops the live set and the stack (the objects stay where they are).
    void UnInit() override;

    const ParticleSet& particles() const override { return particles_; }
    void Setparticles(ParticleSet set) override { particles_ = std::move(set); }
    engine::Transform* AddParticle(const std::string& path, engine::Transform* parentTransform, std::int32_t maxCount,
                                   bool isAutoDestory, std::int32_t duration) override;
    Item AddParticle(engine::Transform* particle, std::int32_t duration) override;
    Item AddParticle(engine::Transform* particle, bool isAutoDestory, std::int32_t duration) override;
    std::vector<engine::ParticleSystem*> PlayParticle(engine::Transform* particle) override;
    void StopParticle(engine::Transform* particle) override;
    void StopParticle(const Item& item) override;
    void RemoveParticle(const Item& item) override;
    Item RetrieveItem() override;
    void ReleaseItem(const Item& item) override;

    // Spare records on the stack.
    std::size_t SpareCount() const { return poolParticleItem_.size(); }

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    ParticleSet particles_;
    std::vector<Item> poolParticleItem_;
};

}  // namespace ZanGame
