#pragma once
// IParticleUtility: the registry's entry to pooled short effects (hit sparks, pickups,
// shock waves, smoke, speed trails, ...). An effect object is recorded with its lifetime
// rule: by time (whole milliseconds, 0 = no time limit) or, with isAutoDestory, until
// none of its particle systems plays any more; an ended effect goes back to the
// scene-object pool. A per-template cap keeps frequent effects from piling up.
//
//     auto* fx = particles->AddParticle(path, mountPoint, 5, false, 500);   // null: capped or missing
//     auto item = particles->AddParticle(placed, true, 0);                 // until its systems stop
//
// The operations do nothing (or answer none) until the particle part is in the world.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Transform;
class ParticleSystem;
}  // namespace engine

namespace ZanGame {

class ParticleItem;

class IParticleUtility {
public:
    // The live records in the order they were started (each once).
    using ParticleSet = std::vector<std::shared_ptr<ParticleItem>>;
    using Item = std::shared_ptr<ParticleItem>;

    virtual ~IParticleUtility() = default;
    // The live records.
    virtual const ParticleSet& particles() const {
        static const ParticleSet none;
        return none;
    }
    virtual void Setparticles(ParticleSet set) { (void)set; }
    // An instance of the template at path under parentTransform at zero local pose,
    // recorded; null when maxCount (> 0) live effects of the path exist or the pool
    // cannot give the template.
    virtual engine::Transform* AddParticle(const std::string& path, engine::Transform* parentTransform,
                                           std::int32_t maxCount, bool isAutoDestory, std::int32_t duration) {
        (void)path;
        (void)parentTransform;
        (void)maxCount;
        (void)isAutoDestory;
        (void)duration;
        return nullptr;
    }
    // AddParticle(particle, false, duration).
    virtual Item AddParticle(engine::Transform* particle, std::int32_t duration) {
        (void)particle;
        (void)duration;
        return nullptr;
    }
    // Records an effect object the caller placed and starts its particle systems.
    virtual Item AddParticle(engine::Transform* particle, bool isAutoDestory, std::int32_t duration) {
        (void)particle;
        (void)isAutoDestory;
        (void)duration;
        return nullptr;
    }
    // Starts every particle system of the object and its descendants and returns them.
    virtual std::vector<engine::ParticleSystem*> PlayParticle(engine::Transform* particle) {
        (void)particle;
        return {};
    }
    virtual void StopParticle(engine::Transform* particle) { (void)particle; }
    virtual void StopParticle(const Item& item) { (void)item; }
    // Ends an effect: out of the live set, its object back to the pool, the record recycled.
    virtual void RemoveParticle(const Item& item) { (void)item; }
    virtual Item RetrieveItem() { return nullptr; }
    virtual void ReleaseItem(const Item& item) { (void)item; }
};

}  // namespace ZanGame
