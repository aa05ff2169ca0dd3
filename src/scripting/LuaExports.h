#pragma once
// The registry of what the Lua scripts see of the program.
//
// Each area of the game adds its exports as one function that takes the VM and
// exports its classes, enumerations and globals on it (engine::LuaVm::Class, Enum).
// The script service runs every area's function, in the order the areas were added,
// on the VM it creates; an area may also give a function that runs just before that
// VM closes, to take back what it registered elsewhere on the VM's behalf (Lua
// handlers held by process-wide objects).
//
// The shell's own areas come first and are always there: "engine" (scene objects,
// transforms, components, assets, time, text, image, button, the engine's enums),
// "app.base" (event bus, utilities), "config" (store, records, localisation),
// "device" (player preferences) and "assets" (resource manager, asset handles, loading
// service). A later area adds itself from its own folder, before the script service
// starts:
//
//     ZanGame::LuaExports::Add("combat", [](engine::LuaVm& vm) {
//         ZanGame::LuaExportCheck check("combat");
//         check(vm.Class<GameplayService>("GameplayService")
//                   .Singleton(&GameplayService::Instance)
//                   .Method("End", &GameplayService::End)
//                   .Commit(), "GameplayService");
//         check.Finish();
//     });
//
// Areas may use the classes of the areas before them (Base<Component>() needs the
// engine area's Component). Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class LuaVm;
}

namespace ZanGame {

using LuaExportFunction = std::function<void(engine::LuaVm&)>;

class LuaExports {
public:
    // Adds an area at the end, or replaces the functions of the area of that name in its
    // place. An empty install function is refused (logged).
    static void Add(std::string name, LuaExportFunction install, LuaExportFunction release = {});
    // Takes an added area out; false when there is none of that name. The shell's own
    // areas cannot be taken out.
    static bool Remove(std::string_view name);
    // The areas in install order.
    static std::vector<std::string> Names();

    // Runs every area's install function on the VM. An area that throws is logged
    // (naming the area) and the others still install. False when any area failed.
    static bool InstallAll(engine::LuaVm& vm);
    // Runs every area's release function, last area first; exceptions are logged.
    static void ReleaseAll(engine::LuaVm& vm);
};

// Collects the refusals of an area's class exports (Commit() results) so that one
// refused class does not keep the others from being exported; Finish() then throws
// naming every refused one.
class LuaExportCheck {
public:
    explicit LuaExportCheck(std::string area) : area_(std::move(area)) {}
    void operator()(bool committed, std::string_view what);
    // Throws std::runtime_error when anything was refused.
    void Finish() const;

private:
    std::string area_;
    std::vector<std::string> refused_;
};

}  // namespace ZanGame
