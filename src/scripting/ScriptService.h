#pragma once
// The Lua host: owns the program's one Lua VM, serves `require` from the scripts that
// ScriptLoader preloaded, runs chunks and offers table operations.
//
// ServiceManager creates and starts it during the start-up script stage, through the
// factory that InstallFactory() sets:
//
//     ScriptService::InstallFactory();
//     host->StartRoutine(ServiceManager::Instance()->Initialize());   // loader, then VM
//     ...
//     std::shared_ptr<ScriptService> lua = ScriptService::Current();
//     lua->Require("Main");                               // require(...) with the name as argument
//     std::vector<engine::LuaValue> r = lua->DoString("return 1 + 1", "chunk", {});
//
// The VM (see engine/lua/LuaVm.h for its sandbox) exists from the second step of
// Initialize until Shutdown; Env() is null before and after. Module search uses only
// the preloaded scripts and the built-in "rapidjson" module: "a.b" and "a/b" name the
// asset "Lua/a/b.lua.txt", matched without regard to letter case. Every area's exports
// (LuaExports.h) are installed on the VM when it is made; math.randomseed takes the
// run's random seed.
//
// Errors: a Lua error in a chunk run here throws engine::LuaError (message and
// traceback) to the caller; table operations on a value that is not a table throw
// engine::LuaCastError; every operation without a VM throws engine::LuaError.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/IService.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/lua/LuaVm.h"
#include "scripting/ScriptLoader.h"

namespace ZanGame {

class ScriptService : public IService {
public:
    // How often Update runs the VM's upkeep (one collector step).
    static constexpr std::int64_t kTickMilliseconds = 2000;

    ScriptService();
    ~ScriptService() override;
    ScriptService(const ScriptService&) = delete;
    ScriptService& operator=(const ScriptService&) = delete;

    // Makes ServiceManager create a ScriptService at its start-up.
    static void InstallFactory();
    // The ServiceManager's script service when it is a ScriptService, else null.
    static std::shared_ptr<ScriptService> Current();

    // 1. creates the loader and runs its LoadCoroutine to the end; 2. creates the VM
    // with the script searcher, installs the exports, starts the stopwatch, waits one
    // frame. A second run while a VM exists ends at once.
    engine::Routine Initialize() override;
    // Runs the areas' release functions, closes the VM (an error there is logged and
    // swallowed), drops it and the loader, stops and drops the stopwatch.
    void Shutdown() override;
    // With a VM: when the stopwatch shows kTickMilliseconds or more, one collector step
    // and the stopwatch restarts. Nothing calls it in the game.
    void Update() override;
    // With a VM: a full Lua collection (the bridge's caches are swept with it). Native
    // memory is not garbage collected, so there is nothing more to do.
    void FullGC();

    engine::LuaVm* Env() const { return luaEnv_.get(); }
    const ScriptLoader* Loader() const { return scriptLoader_.get(); }
    engine::LuaTableRef Global();
    // Collector steps run by Update so far.
    int TickCount() const { return ticks_; }

    // Runs a chunk under a chunk name, in `env` (a table) or the global environment for
    // nil; every result comes back.
    std::vector<engine::LuaValue> DoString(std::string_view chunk, std::string_view chunkName = "chunk",
                                           const engine::LuaValue& env = {});
    // require(name) through the fixed chunk `return require(...)` (chunk name "chunk"),
    // the name passed as an argument, never formatted into code.
    std::vector<engine::LuaValue> Require(std::string_view moduleName);
    // Compiles a chunk without running it. T is engine::LuaFunctionRef or a
    // std::function<R(A...)> calling it. A non-table `env` is a cast error.
    template <class T>
    T LoadString(std::string_view chunk, std::string_view chunkName = "chunk", const engine::LuaValue& env = {});

    engine::LuaTableRef NewTable();
    std::int64_t Length(const engine::LuaValue& table);
    // Releases a reference the program holds (the Lua object may then be collected).
    void Dispose(engine::LuaRef& ref) { ref.Reset(); }

    // ---- table operations (a non-table first argument is a cast error) ----
    template <class K, class V>
    void ForEach(const engine::LuaValue& table, const std::function<void(const K& key, const V& value)>& action);
    // False (value reset) when the member is nil; a value that does not fit V is a cast error.
    template <class K, class V>
    bool Get(const engine::LuaValue& table, const K& key, V& value);
    template <class K, class V>
    V Get(const engine::LuaValue& table, const K& key);
    template <class V>
    V Get(const engine::LuaValue& table, std::string_view key);
    template <class K, class V>
    void Set(const engine::LuaValue& table, const K& key, const V& value);
    template <class K>
    bool ContainsKey(const engine::LuaValue& table, const K& key);
    // The member along a dotted path ("a.b.c"); T's empty value when a step is missing.
    template <class T>
    T GetInPath(const engine::LuaValue& table, std::string_view path);
    // Every step before the last must be a table (else a cast error).
    template <class T>
    void SetInPath(const engine::LuaValue& table, std::string_view path, const T& value);
    // A Lua table as an implementation of the interface T: null for nil, an adapter for a
    // table, a cast error for anything else.
    template <class T>
        requires engine::LuaAdaptable<T>
    std::shared_ptr<T> Cast(const engine::LuaValue& value) {
        return engine::LuaCast<T>(value);
    }

private:
    struct Token {};
    static engine::Routine RunInitialize(std::weak_ptr<Token> alive, ScriptService* self);
    void CreateVm();
    engine::LuaVm& Vm(std::string_view operation) const;

    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class R, class... A>
    struct IsStdFunction<std::function<R(A...)>> : std::true_type {
        using Signature = R(A...);
    };

    std::unique_ptr<engine::LuaVm> luaEnv_;
    std::shared_ptr<ScriptLoader> scriptLoader_;
    std::optional<engine::Stopwatch> timer_;
    engine::LuaFunctionRef collectStep_;
    int ticks_ = 0;
    std::shared_ptr<Token> alive_ = std::make_shared<Token>();
};

// ---- templates ---------------------------------------------------------------------------------

template <class T>
T ScriptService::LoadString(std::string_view chunk, std::string_view chunkName, const engine::LuaValue& env) {
    engine::LuaFunctionRef fn = Vm("LoadString").LoadString(chunk, chunkName, env);
    if constexpr (std::is_same_v<T, engine::LuaFunctionRef>) {
        return fn;
    } else {
        static_assert(IsStdFunction<T>::value, "LoadString gives a LuaFunctionRef or a std::function");
        return fn.As<typename IsStdFunction<T>::Signature>();
    }
}

template <class K, class V>
void ScriptService::ForEach(const engine::LuaValue& table,
                            const std::function<void(const K& key, const V& value)>& action) {
    Vm("ForEach").ForEach<K, V>(table, action);
}

template <class K, class V>
bool ScriptService::Get(const engine::LuaValue& table, const K& key, V& value) {
    engine::LuaVm& vm = Vm("Get");
    if (vm.Get(table, engine::LuaValue(key)).IsNil()) {
        value = V{};
        return false;
    }
    value = vm.Get<V>(table, engine::LuaValue(key));
    return true;
}

template <class K, class V>
V ScriptService::Get(const engine::LuaValue& table, const K& key) {
    return Vm("Get").Get<V>(table, engine::LuaValue(key));
}

template <class V>
V ScriptService::Get(const engine::LuaValue& table, std::string_view key) {
    return Vm("Get").Get<V>(table, engine::LuaValue(key));
}

template <class K, class V>
void ScriptService::Set(const engine::LuaValue& table, const K& key, const V& value) {
    Vm("Set").Set<V>(table, engine::LuaValue(key), value);
}

template <class K>
bool ScriptService::ContainsKey(const engine::LuaValue& table, const K& key) {
    return Vm("ContainsKey").ContainsKey(table, engine::LuaValue(key));
}

template <class T>
T ScriptService::GetInPath(const engine::LuaValue& table, std::string_view path) {
    engine::LuaVm& vm = Vm("GetInPath");
    if constexpr (std::is_same_v<T, engine::LuaValue>) {
        return vm.GetInPath(table, path);
    } else {
        // The table holding the last step, then a typed read of that step.
        const std::size_t dot = path.rfind('.');
        const engine::LuaValue parent =
            dot == std::string_view::npos ? table : vm.GetInPath(table, path.substr(0, dot));
        if (dot != std::string_view::npos && !parent.IsTable()) return T{};
        return vm.Get<T>(parent, engine::LuaValue(dot == std::string_view::npos ? path : path.substr(dot + 1)));
    }
}

template <class T>
void ScriptService::SetInPath(const engine::LuaValue& table, std::string_view path, const T& value) {
    Vm("SetInPath").SetInPath<T>(table, path, value);
}

}  // namespace ZanGame
