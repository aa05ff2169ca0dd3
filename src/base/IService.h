#pragma once
// A service that is started by a resumable routine and stopped by Shutdown (the Lua
// host is one).

#include "engine/core/Routine.h"

namespace ZanGame {

class IService {
public:
    virtual ~IService() = default;

    // The operations in their slot order.
    // A routine that finishes when the service is ready.
    virtual engine::Routine Initialize() = 0;
    virtual void Shutdown() = 0;
    // The service's periodic tick, for services that have one (the Lua host's
    // collector step); nothing by default.
    virtual void Update() {}
};

}  // namespace ZanGame
