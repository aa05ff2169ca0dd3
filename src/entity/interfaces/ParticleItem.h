#pragma once
// ParticleItem: the record of one live pooled effect (IParticleUtility). Records are
// recycled through the particle utility's stack; Clear() wipes every trace of the last
// effect. IDestoryReleaseObject: an effect that ends itself (a fade, ...) instead of
// being removed at once; the component that implements it is kept in destoryRelease.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"

namespace ZanGame {

class ParticleItem;

class IDestoryReleaseObject {
public:
    virtual ~IDestoryReleaseObject() = default;
    virtual void Destory(const std::shared_ptr<ParticleItem>& item) = 0;
};

class ParticleItem {
public:
    engine::Handle<engine::Transform> transform;  // the effect object's root
    // Every particle system of the root and its descendants, as played at the start.
    std::vector<engine::Handle<engine::ParticleSystem>> particles;
    std::int32_t duration = 0;  // ms left of a timed effect; 0 = no time limit
    bool isAutoDestory = true;  // ends when none of its particle systems plays
    bool isAlive = true;        // false once ended (removal pending)
    // A component implementing IDestoryReleaseObject, or none.
    engine::Handle<engine::Component> destoryRelease;
    std::string path;  // the template the effect came from (per-template cap)

    IDestoryReleaseObject* DestoryRelease() const {
        return dynamic_cast<IDestoryReleaseObject*>(destoryRelease.Get());
    }

    void Clear() {
        duration = 0;
        transform.Reset();
        particles.clear();
        destoryRelease.Reset();
        isAutoDestory = true;
        isAlive = true;
        path.clear();
    }
};

}  // namespace ZanGame
