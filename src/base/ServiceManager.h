#pragma once
// The host of the asynchronous services: it creates the script service (the Lua
// host) and runs its start-up routine to the end.
//
// The host knows the script service only as an IService: the scripting layer, which
// builds on this one, installs the factory that makes it, before the start-up
// sequence runs Initialize():
//
//     ServiceManager::Instance()->SetScriptServiceFactory(
//         [] { return std::make_shared<ScriptService>(); });
//     ...
//     auto lua = ServiceManager::Instance()->GetScriptService<ScriptService>();

#include <functional>
#include <memory>

#include "base/IService.h"
#include "base/Singleton.h"
#include "engine/core/Routine.h"

namespace ZanGame {

class ServiceManager : public Singleton<ServiceManager> {
public:
    using ScriptServiceFactory = std::function<std::shared_ptr<IService>()>;

    void SetScriptServiceFactory(ScriptServiceFactory factory) { scriptServiceFactory_ = std::move(factory); }

    // Creates the script service, keeps it as ScriptService(), runs its Initialize()
    // routine to the end and then sets Inited(). Without a factory (or when it makes
    // nothing) an error is logged and the routine ends with Inited() still false.
    // Start it on a host: host->StartRoutine(ServiceManager::Instance()->Initialize()).
    engine::Routine Initialize();
    // The script service's tick, when Inited() and a script service exists.
    void Update();
    // Shutdown() of the script service, when one exists; an exception from it is
    // logged and swallowed; the service is dropped either way (Inited() stays).
    void Shutdown();

    // Null until Initialize() has created it.
    const std::shared_ptr<IService>& ScriptService() const { return scriptService_; }
    template <class T>
    std::shared_ptr<T> GetScriptService() const {
        return std::dynamic_pointer_cast<T>(scriptService_);
    }
    // True once the script service's start-up routine has finished.
    bool Inited() const { return inited_; }

private:
    ScriptServiceFactory scriptServiceFactory_;
    std::shared_ptr<IService> scriptService_;
    bool inited_ = false;
};

}  // namespace ZanGame
