#pragma once
// IParticleUtility: the registry's entry to pooled short effects. Declared here with the
// operations the timed effects call; the particle part completes it.

#include <memory>
#include <string>

namespace engine {
class SceneObject;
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
    // The real utility plays the pooled effect template at `path` under `parent` and
    // tracks it (none when maxCount > 0 live effects of that path are tracked already):
    // with isAutoDestory it goes back to the pool once its particles have stopped, else
    // after duration ms of run steps. Returns the effect object, or null.
    virtual engine::SceneObject* AddParticle(const std::string& path, engine::Transform* parent, int maxCount,
                                             bool isAutoDestory, int duration) {
        (void)path;
        (void)parent;
        (void)maxCount;
        (void)isAutoDestory;
        (void)duration;
        return nullptr;
    }
};

}  // namespace ZanGame
