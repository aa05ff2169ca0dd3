/*
 * Takes one script service from factory to start-up, tick and shutdown. Initialize() stores the
 * service before awaiting it, so ScriptService() can return it during start-up, while Update()
 * waits for inited_.
 */
#include "base/ServiceManager.h"

#include <exception>

#include "engine/core/Log.h"

namespace ZanGame {

engine::Routine ServiceManager::Initialize() {
    std::shared_ptr<IService> service = scriptServiceFactory_ ? scriptServiceFactory_() : nullptr;
    if (!service) {
        engine::Log::Error("ServiceManager: no script service to start (no factory installed)");
        co_return;
    }
    scriptService_ = service;
    // `service` keeps the script service alive while its start-up runs, even when a
    // Shutdown() drops it meanwhile.
    co_await service->Initialize();
    inited_ = true;
}

void ServiceManager::Update() {
    // Both tests count: after Shutdown() inited_ can still be true while the pointer is null.
    if (inited_ && scriptService_) scriptService_->Update();
}

void ServiceManager::Shutdown() {
    if (!scriptService_) return;
    // Moved out first, so a nested Shutdown() returns at once and ScriptService() is already null
    // while the service stops.
    std::shared_ptr<IService> service = std::move(scriptService_);
    scriptService_.reset();
    try {
        service->Shutdown();
    } catch (const std::exception& e) {
        engine::Log::Error("Exception in ScriptService.Shutdown: {0}", e.what());
    } catch (...) {
        engine::Log::Error("Exception in ScriptService.Shutdown: unknown exception");
    }
}

}  // namespace ZanGame
