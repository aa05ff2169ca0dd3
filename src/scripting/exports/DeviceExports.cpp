// The player preferences of the installed device services, as the scripts see them
// (`PlayerPreferences`, static): typed get and set, has, delete and save. Protected
// storage is not reachable from the scripts.
//
// Without installed device services every read gives its default, writes and deletes
// are dropped and Save answers false, each logged as an error.

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/ExportSupport.h"
#include "scripting/exports/ShellExports.h"

namespace ZanGame::lua_exports {

namespace {

// The class the scripts see as PlayerPreferences.
struct PlayerPreferences {};

engine::PlayerPrefs* Prefs(std::string_view member) {
    engine::DeviceServices* services = engine::DeviceServices::Current();
    if (services == nullptr) {
        engine::Log::Error("PlayerPreferences.{0}: no device services are installed", member);
        return nullptr;
    }
    return &services->Prefs();
}

}  // namespace

void ExportDevice(engine::LuaVm& vm) {
    LuaExportCheck check("device");
    check(vm.Class<PlayerPreferences>("PlayerPreferences")
              .Static("GetInt",
                      [](const std::string& key, std::optional<int> fallback) {
                          engine::PlayerPrefs* p = Prefs("GetInt");
                          return p ? p->GetInt(key, fallback.value_or(0)) : fallback.value_or(0);
                      })
              .Static("SetInt",
                      [](const std::string& key, int value) {
                          if (engine::PlayerPrefs* p = Prefs("SetInt")) p->SetInt(key, value);
                      })
              .Static("GetFloat",
                      [](const std::string& key, std::optional<float> fallback) {
                          engine::PlayerPrefs* p = Prefs("GetFloat");
                          return p ? p->GetFloat(key, fallback.value_or(0.0f)) : fallback.value_or(0.0f);
                      })
              .Static("SetFloat",
                      [](const std::string& key, float value) {
                          if (engine::PlayerPrefs* p = Prefs("SetFloat")) p->SetFloat(key, value);
                      })
              .Static("GetString",
                      [](const std::string& key, std::optional<std::string> fallback) {
                          engine::PlayerPrefs* p = Prefs("GetString");
                          std::string def = fallback.value_or(std::string());
                          return p ? p->GetString(key, def) : def;
                      })
              .Static("SetString",
                      [](const std::string& key, const std::string& value) {
                          if (engine::PlayerPrefs* p = Prefs("SetString")) p->SetString(key, value);
                      })
              .Static("HasKey",
                      [](const std::string& key) {
                          engine::PlayerPrefs* p = Prefs("HasKey");
                          return p != nullptr && p->HasKey(key);
                      })
              .Static("DeleteKey",
                      [](const std::string& key) {
                          if (engine::PlayerPrefs* p = Prefs("DeleteKey")) p->DeleteKey(key);
                      })
              .Static("Save",
                      [] {
                          engine::PlayerPrefs* p = Prefs("Save");
                          return p != nullptr && p->Save();
                      })
              .Commit(),
          "PlayerPreferences");
    check.Finish();
}

}  // namespace ZanGame::lua_exports
