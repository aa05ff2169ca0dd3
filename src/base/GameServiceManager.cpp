/*
 * Drives a list of borrowed service pointers through start-up, ticks and shutdown. Each tick walks
 * a copy of the list, so a service added during it first runs in the next one. A service removed
 * during a tick may still get its call, so it must stay alive until that tick ends.
 */
#include "base/GameServiceManager.h"

#include <algorithm>

namespace ZanGame {

void GameServiceManager::AddGameService(IGameService* service) {
    if (service != nullptr) gameServices.push_back(service);
}

void GameServiceManager::RemoveGameService(IGameService* service) {
    auto it = std::find(gameServices.begin(), gameServices.end(), service);
    if (it == gameServices.end()) return;
    // Erased before Shutdown() runs, so the service is already unlisted then; a service added
    // twice loses just its first entry.
    gameServices.erase(it);
    service->Shutdown();
}

void GameServiceManager::RemoveAll() {
    std::vector<IGameService*> services;
    services.swap(gameServices);
    for (IGameService* s : services) s->Shutdown();
}

bool GameServiceManager::Initialize() {
    // A copy: a service may add or remove services while it starts.
    const std::vector<IGameService*> services = gameServices;
    for (IGameService* s : services) {
        if (!s->Initialize()) {
            // Services that were never started are shut down too: with A, B, C listed and B
            // failing, the calls are C, B, A.
            Shutdown();
            return false;
        }
    }
    inited = true;
    return true;
}

void GameServiceManager::Update() {
    const std::vector<IGameService*> services = gameServices;
    for (IGameService* s : services) s->Update();
}

void GameServiceManager::FixedUpdate() {
    const std::vector<IGameService*> services = gameServices;
    for (IGameService* s : services) s->FixedUpdate();
}

void GameServiceManager::LateUpdate() {
    const std::vector<IGameService*> services = gameServices;
    for (IGameService* s : services) s->LateUpdate();
}

void GameServiceManager::Shutdown() {
    std::vector<IGameService*> services;
    services.swap(gameServices);
    inited = false;
    for (auto it = services.rbegin(); it != services.rend(); ++it) (*it)->Shutdown();
}

}  // namespace ZanGame
