#pragma once
// The host of the game services: an ordered list that is initialised together and
// ticked every frame, late update and fixed step, in the order the services were
// added, and shut down in reverse order.
//
// The manager does not own its services (they are singletons themselves); a service
// stays alive at least until it is removed or the manager is shut down.

#include <vector>

#include "base/IGameService.h"
#include "base/Singleton.h"

namespace ZanGame {

class GameServiceManager : public Singleton<GameServiceManager> {
public:
    // Appends the service; it ticks after those added before it. Null is ignored.
    void AddGameService(IGameService* service);
    // Calls that service's Shutdown() and removes it from the list (nothing when it
    // is not listed).
    void RemoveGameService(IGameService* service);
    // Shutdown() of every service in list order, then the list is emptied; `inited`
    // is left as it was.
    void RemoveAll();

    // Initialize() of each service in list order. At the first false the manager
    // shuts down (every service, in reverse order) and the result is false.
    bool Initialize();
    void Update();
    void FixedUpdate();
    void LateUpdate();
    // Shutdown() of every service in reverse list order; empties the list and clears
    // `inited`.
    void Shutdown();

    bool Inited() const { return inited; }
    const std::vector<IGameService*>& GameServices() const { return gameServices; }

private:
    std::vector<IGameService*> gameServices;
    bool inited = false;
};

}  // namespace ZanGame
