#pragma once
// The interfaces of the parts a world runs: utilities, update systems, fixed-update
// systems, late-update systems and entity creators. Every part has a parameterless
// constructor and a fixed name (a system or utility its class name, a creator its
// factory key); Init keeps the utilities registry and does the part's own set-up, UnInit
// forgets it. Systems are initialised before utilities, so a system's Init must not rely
// on a utility being initialised.
//
// frameDuration is always the step length in whole milliseconds (× 0.001 for seconds).

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Reflection.h"

namespace ZanGame {

class Entity;
class EntityWorld;
class GameData;
class IUtilitiesGather;

class IUtility {
public:
    virtual ~IUtility() = default;
    virtual std::string_view name() const = 0;
    virtual void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) = 0;
    virtual void UnInit() = 0;
};

class IUpdateSystem : public IUtility {
public:
    virtual void Update(EntityWorld& world, int frameDuration) = 0;
};

class IFixedUpdateSystem : public IUtility {
public:
    virtual void FixedUpdate(EntityWorld& world, int frameDuration) = 0;
};

// No class implements it; the world's late list stays empty.
class ILateUpdateSystem : public IUtility {
public:
    virtual void LateUpdate(EntityWorld& world, int frameDuration) = 0;
};

// An entity creator: builds one kind of entity from its GameData (null when it cannot).
class IEnity : public IUtility {
public:
    virtual std::shared_ptr<Entity> Create(EntityWorld& world, std::shared_ptr<GameData> param) = 0;
};

// Names the list that EntityWorld::RemoveSystem edits.
enum class ESystemType : std::int32_t { Update = 0, FixedUpdate = 1, LateUpdate = 2 };
ZAN_ENUM(ESystemType, Update, FixedUpdate, LateUpdate)

}  // namespace ZanGame
