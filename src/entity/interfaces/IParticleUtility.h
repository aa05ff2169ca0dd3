#pragma once
// IParticleUtility: the registry's entry to pooled short effects. Declared here with the
// operations the timed effects call; the particle part completes it.

#include <memory>

namespace engine {
class Transform;
}

namespace ZanGame {

class IParticleUtility {
public:
    virtual ~IParticleUtility() = default;
    // The real utility starts every particle system under the transform.
    virtual void PlayParticle(engine::Transform* transform) { (void)transform; }
    // The real utility stops every particle system under the transform.
    virtual void StopParticle(engine::Transform* transform) { (void)transform; }
    // The real utility tracks the pooled effect object; with autoDestroy it goes back to
    // the pool when its particle systems stop, else after duration ms.
    virtual void AddParticle(engine::Transform* transform, bool autoDestroy, float duration) {
        (void)transform;
        (void)autoDestroy;
        (void)duration;
    }
};

}  // namespace ZanGame
