/*
 * Keeps one process-wide, ordered list of export areas and runs it against a VM. Installing walks
 * the list forwards, so an area finds the classes of those before it, and releasing walks it
 * backwards. Both work on a copy of the list and catch std::exception per area, so one failing
 * area does not stop the rest. The export check gathers refused names during an install and turns
 * them into one such exception at the end.
 */
#include "scripting/LuaExports.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/Log.h"
#include "scripting/exports/ShellExports.h"

namespace ZanGame {

namespace {

struct Area {
    std::string name;
    LuaExportFunction install;
    LuaExportFunction release;
    // Blocks removal only; replacing the functions of such an area by name is still allowed and
    // leaves the flag set.
    bool builtIn = false;
};

std::vector<Area>& Areas() {
    // Built on first use, so whoever calls Add first already finds the shell's areas ahead of its
    // own.
    static std::vector<Area> areas = {
        {"engine", &lua_exports::ExportEngine, {}, true},
        {"app.base", &lua_exports::ExportAppBase, &lua_exports::ReleaseAppBase, true},
        {"config", &lua_exports::ExportConfig, {}, true},
        {"device", &lua_exports::ExportDevice, {}, true},
        {"assets", &lua_exports::ExportAssets, {}, true},
    };
    return areas;
}

}  // namespace

void LuaExports::Add(std::string name, LuaExportFunction install, LuaExportFunction release) {
    if (!install) {
        engine::Log::Error("LuaExports: the area '{0}' has no install function; not added", name);
        return;
    }
    std::vector<Area>& areas = Areas();
    auto it = std::find_if(areas.begin(), areas.end(), [&](const Area& a) { return a.name == name; });
    if (it != areas.end()) {
        // Only the functions change, so the area keeps its position and its builtIn flag. An
        // omitted release clears the earlier one.
        it->install = std::move(install);
        it->release = std::move(release);
        return;
    }
    areas.push_back(Area{std::move(name), std::move(install), std::move(release), false});
}

bool LuaExports::Remove(std::string_view name) {
    std::vector<Area>& areas = Areas();
    auto it = std::find_if(areas.begin(), areas.end(), [&](const Area& a) { return a.name == name; });
    if (it == areas.end() || it->builtIn) return false;
    areas.erase(it);
    return true;
}

std::vector<std::string> LuaExports::Names() {
    std::vector<std::string> names;
    for (const Area& a : Areas()) names.push_back(a.name);
    return names;
}

bool LuaExports::InstallAll(engine::LuaVm& vm) {
    bool ok = true;
    // A copy: an install function may add further areas; they install from the next VM on.
    const std::vector<Area> areas = Areas();
    for (const Area& a : areas) {
        try {
            a.install(vm);
        } catch (const std::exception& e) {
            ok = false;
            engine::Log::Error("Lua exports of '{0}' failed: {1}", a.name, e.what());
        }
    }
    return ok;
}

void LuaExports::ReleaseAll(engine::LuaVm& vm) {
    const std::vector<Area> areas = Areas();
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
        if (!it->release) continue;
        try {
            it->release(vm);
        } catch (const std::exception& e) {
            engine::Log::Error("Releasing the Lua exports of '{0}' failed: {1}", it->name, e.what());
        }
    }
}

void LuaExportCheck::operator()(bool committed, std::string_view what) {
    if (!committed) refused_.emplace_back(what);
}

// With A and B refused in the area "combat", the message is "the export of A, B was refused (area
// combat)".
void LuaExportCheck::Finish() const {
    if (refused_.empty()) return;
    std::string list;
    for (const std::string& r : refused_) {
        if (!list.empty()) list += ", ";
        list += r;
    }
    throw std::runtime_error("the export of " + list + " was refused (area " + area_ + ")");
}

}  // namespace ZanGame
