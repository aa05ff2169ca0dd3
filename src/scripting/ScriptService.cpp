/*
 * Runs the life of a single Lua VM: preload the scripts, create the VM, install the exports, then
 * serve calls until shutdown. The loader is shared with the VM's script searcher and also marks
 * which initialisation is current. Script calls and table operations reach the VM through one
 * accessor that throws when it is absent, while the upkeep calls then do nothing.
 */
#include "scripting/ScriptService.h"

#include <exception>
#include <string>
#include <utility>

#include "base/ServiceManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "scripting/LuaExports.h"

namespace ZanGame {

ScriptService::ScriptService() = default;

ScriptService::~ScriptService() {
    // A VM still open is closed here, so nothing of it outlives the service.
    if (luaEnv_) Shutdown();
}

void ScriptService::InstallFactory() {
    ServiceManager* services = ServiceManager::Instance();
    if (services == nullptr) return;
    services->SetScriptServiceFactory([] { return std::make_shared<ScriptService>(); });
}

std::shared_ptr<ScriptService> ScriptService::Current() {
    if (!ServiceManager::HasInstance()) return nullptr;
    return ServiceManager::Instance()->GetScriptService<ScriptService>();
}

engine::Routine ScriptService::Initialize() { return RunInitialize(alive_, this); }

engine::Routine ScriptService::RunInitialize(std::weak_ptr<Token> alive, ScriptService* self) {
    if (self->luaEnv_) co_return;
    std::shared_ptr<ScriptLoader> loader = std::make_shared<ScriptLoader>();
    self->scriptLoader_ = loader;
    co_await loader->LoadCoroutine();
    // The token is tested first because self may be gone. The pointer comparison also ends this
    // run when a second Initialize has put its own loader in place, so only the latest run creates
    // the VM.
    if (alive.expired() || self->scriptLoader_ != loader) co_return;  // destroyed or shut down meanwhile
    self->CreateVm();
    co_await engine::NextFrame{};
}

void ScriptService::CreateVm() {
    engine::LuaVm::Options options;
    options.seed = engine::Random::Seed();
    // The searcher holds its own share of the loader, so the scripts stay readable for the VM even
    // after the member is reset.
    std::shared_ptr<const ScriptLoader> loader = scriptLoader_;
    options.scripts = [loader](const std::string& lowerCasePath) { return loader->GetScript(lowerCasePath); };
    luaEnv_ = std::make_unique<engine::LuaVm>(std::move(options));
    LuaExports::InstallAll(*luaEnv_);
    // The upkeep step, bound before any script runs so that a script replacing
    // `collectgarbage` cannot change what Update does.
    try {
        std::vector<engine::LuaValue> made = luaEnv_->DoString(
            "local collect = collectgarbage\nreturn function() collect('step', 0) end", "ScriptService");
        if (!made.empty()) collectStep_ = made.front().AsFunction();
    } catch (const std::exception& e) {
        engine::LogLuaError(e, "ScriptService");
    }
    timer_ = engine::Stopwatch::StartNew();
    ticks_ = 0;
}

void ScriptService::Shutdown() {
    if (luaEnv_) {
        try {
            // The areas go first, while the VM is still open for them, and the held Lua function
            // is dropped before the VM it belongs to closes.
            LuaExports::ReleaseAll(*luaEnv_);
            collectStep_.Reset();
            luaEnv_->Shutdown();
        } catch (const std::exception& e) {
            engine::Log::Error("Exception in ScriptService.Shutdown: {0}", e.what());
        }
        luaEnv_.reset();
    }
    // Covers the path on which an exception above skipped the first reset.
    collectStep_.Reset();
    scriptLoader_.reset();
    if (timer_) timer_->Stop();
    timer_.reset();
}

void ScriptService::Update() {
    if (!luaEnv_ || !timer_) return;
    // At 1999 ms the call returns at once, at 2000 ms the step runs. A late call runs one step and
    // does not catch up on missed ones.
    if (timer_->ElapsedMilliseconds() < kTickMilliseconds) return;
    try {
        if (collectStep_) collectStep_.Call();
        ++ticks_;
    } catch (const std::exception& e) {
        engine::LogLuaError(e, "ScriptService.Update");
    }
    // Also reached after an error, so a failing step waits a full interval before the next try.
    timer_->Restart();
}

void ScriptService::FullGC() {
    if (luaEnv_) luaEnv_->FullGC();
}

// The operation name only serves the message: Vm("Length") without a VM throws
// "ScriptService.Length: the Lua VM is not running".
engine::LuaVm& ScriptService::Vm(std::string_view operation) const {
    if (!luaEnv_) throw engine::LuaError("ScriptService." + std::string(operation) + ": the Lua VM is not running");
    return *luaEnv_;
}

engine::LuaTableRef ScriptService::Global() { return Vm("Global").Global(); }

std::vector<engine::LuaValue> ScriptService::DoString(std::string_view chunk, std::string_view chunkName,
                                                      const engine::LuaValue& env) {
    return Vm("DoString").DoString(chunk, chunkName, env);
}

std::vector<engine::LuaValue> ScriptService::Require(std::string_view moduleName) {
    return Vm("Require").Require(moduleName);
}

engine::LuaTableRef ScriptService::NewTable() { return Vm("NewTable").NewTable(); }

std::int64_t ScriptService::Length(const engine::LuaValue& table) { return Vm("Length").Length(table); }

}  // namespace ZanGame
