#pragma once
// Preloads the game's Lua scripts: every text asset of the bundle folder "Lua" (below
// "Assets/BundleResources/"), kept in memory by its lower-case asset path for the whole
// process, so that `require` reads memory and never the bundles.
//
//     ScriptLoader loader;
//     host->StartRoutine(loader.LoadCoroutine());       // done one frame later
//     std::optional<std::string> main = loader.GetScript("Lua/Main.lua.txt");
//
// Outside bundle mode the resource manager hands out no assets, so nothing is
// preloaded. Main thread only.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"

namespace ZanGame {

class ScriptLoader {
public:
    ScriptLoader() = default;
    ScriptLoader(const ScriptLoader&) = delete;
    ScriptLoader& operator=(const ScriptLoader&) = delete;

    // Empties the scripts and loads every asset of the folder "Lua" through the resource
    // manager; one frame later stores each text asset's bytes under its lower-cased path
    // (a later handle with the same path replaces an earlier one) and ends. Handles of
    // other asset kinds are logged and skipped; every handle is released once read. A
    // loader destroyed meanwhile is left alone.
    engine::Routine LoadCoroutine();

    // The script under the lower-cased `name` ("lua/client/main.lua.txt"), or none.
    std::optional<std::string> GetScript(std::string_view name) const;

    std::size_t Count() const { return scripts.size(); }

    // Lower-case asset path -> the script's bytes.
    std::map<std::string, std::string, std::less<>> scripts;

private:
    struct Token {};
    static engine::Routine RunLoad(std::weak_ptr<Token> alive, ScriptLoader* self);
    std::shared_ptr<Token> alive_ = std::make_shared<Token>();
};

}  // namespace ZanGame
