#pragma once
// Shared pieces of the start-up tests: small content packs written and packed once per
// process (a standard one with a missing and a malformed table, and variants), an engine
// with device services on a pack and a fresh writable folder, the application scene
// loaded by name, the progress the boot screen is given recorded per frame, and frame
// stepping until start-up ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Packer.h"
#include "app/App.h"
#include "app/GameSetup.h"
#include "base/Singleton.h"
#include "assets/AssetHost.h"
#include "assets/GameLoadingService.h"
#include "config/GameConst.h"
#include "config/ITextAssetSource.h"
#include "config/LanguageManager.h"
#include "engine/assets/Asset.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "engine/render/Quality.h"
#include "engine/setup/EngineSetup.h"
#include "net/LoginPlatform.h"
#include "scripting/ScriptService.h"

namespace startuptest {

namespace fs = std::filesystem;

enum class Variant { Standard, NoTuning, BrokenMain };

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline fs::path Scratch() {
    return fs::path(ZAN_BINARY_DIR) / "test-scratch" / "app_startup" / std::to_string(::getpid());
}

// The application scene: every child the application object looks up, the login
// component present but disabled, and a few launch settings that differ from the
// defaults.
inline const char* kAppScene = R"({
  "roots": [
    { "name": "App",
      "components": [
        { "type": "App", "properties": { "levelId": 3, "isShowBlood": false, "gunIds": [7] } },
        { "type": "LoginPlatform", "enabled": false }
      ],
      "children": [
        { "name": "Main Camera", "components": [{ "type": "Camera" }] },
        { "name": "UI", "layer": "UI",
          "components": [{ "type": "Canvas", "properties": { "renderMode": "ScreenSpaceCamera", "worldCamera": "App/UI/UICamera" } }],
          "children": [
            { "name": "UICamera", "layer": "UI", "components": [{ "type": "Camera", "properties": { "orthographic": true } }] },
            { "name": "UIPanel", "layer": "UI",
              "components": [{ "type": "RectTransform", "properties": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } }] }
          ] },
        { "name": "UITop", "layer": "UI", "components": [{ "type": "Canvas" }] },
        { "name": "UI3D", "components": [{ "type": "Canvas" }],
          "children": [
            { "name": "UI3DCamera", "components": [{ "type": "Camera" }] },
            { "name": "UI3DPanel", "components": [{ "type": "RectTransform" }] }
          ] },
        { "name": "UI3DForward", "components": [{ "type": "Canvas" }],
          "children": [
            { "name": "UI3DCamera", "components": [{ "type": "Camera" }] },
            { "name": "UI3DPanel", "components": [{ "type": "RectTransform" }] }
          ] },
        { "name": "Sound",
          "children": [
            { "name": "Music", "components": [{ "type": "AudioSource" }] },
            { "name": "Voice" }
          ] }
      ] }
  ]
})";

// The entry module: counts its runs and the init event (through the exported App), and
// looks at what App hands the scripts.
inline const char* kMainModule = R"(
MainRuns = (MainRuns or 0) + 1
InitSeen = 0
App.Instance.OnInit:Add(function() InitSeen = InitSeen + 1 end)
HasUICanvas = App.Instance.UICanvas ~= nil
AppLevel = App.Instance.levelId
print("Main: started")
return {}
)";

inline const char* kBrokenMainModule = R"(
MainRuns = (MainRuns or 0) + 1
local function broken() error("the entry module broke") end
broken()
)";

// Writes the content folder of a variant.
inline void WriteContent(const fs::path& root, Variant variant) {
    WriteFile(root / "pack.json",
              R"({"version": "1.0.0", "downloadpath": "http://127.0.0.1:8000/", "preload": [], "bundles": {}})");
    WriteFile(root / "ProjectSettings.json", R"({
      "layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"],
      "quality": { "default": "High", "presets": [ {"name": "Low"}, {"name": "Medium"}, {"name": "High"} ] },
      "screen": {"width": 1080, "height": 1920},
      "scenes": ["App"] })");
    WriteFile(root / "Scenes" / "App.scene", kAppScene);
    WriteFile(root / "Resources" / "UI" / "Prefabs" / "StartupView.prefab",
              ReadFile(fs::path(ZAN_SOURCE_DIR) / "content" / "Resources" / "UI" / "Prefabs" / "StartupView.prefab"));
    const fs::path config = root / "Assets" / "BundleResources" / "Config";
    if (variant != Variant::NoTuning) {
        WriteFile(config / "GameConstInfo.json.txt", R"({"id": 1, "pauseTimeScale": 0.25, "pauseRecoverTime": 300})");
    }
    WriteFile(config / "CharacterInfo.json.txt", R"([{"id": 1, "defaultInfoId": 11}, {"id": 2, "defaultInfoId": 99}])");
    WriteFile(config / "DefaultCharacterInfo.json.txt", R"([{"id": 11, "prefab": "bike_1"}])");
    WriteFile(config / "GunInfo.json.txt", R"([{"id": 2, "defaultInfoId": 21}])");
    WriteFile(config / "DefaultGunInfo.json.txt", R"([{"id": 21, "prefab": "gun_2"}])");
    WriteFile(config / "RoleInfo.json.txt", R"([{"id": 1, "defaultInfoId": 31}])");
    WriteFile(config / "DefaultRoleInfo.json.txt", R"([{"id": 31, "prefab": "rider_1"}])");
    WriteFile(config / "GraphicsDeviceInfo.json.txt", R"([{"id": 1, "deviceName": ["Mali-G52"], "qualityLevel": 1}])");
    // Not JSON: the table is reported and skipped. QuestionInfo (and most others) are missing.
    WriteFile(config / "MapInfo.json.txt", R"([{"id": 1, "name": )");
    WriteFile(root / "Assets" / "BundleResources" / "Lua" / "Main.lua.txt",
              variant == Variant::BrokenMain ? kBrokenMainModule : kMainModule);
}

// The packed folder of a variant, written and packed once per process.
inline const std::string& Packed(Variant variant) {
    static std::map<Variant, std::string> packed;
    auto it = packed.find(variant);
    if (it != packed.end()) return it->second;
    const std::string name = std::to_string(static_cast<int>(variant));
    const fs::path content = Scratch() / ("content-" + name);
    const fs::path out = Scratch() / ("packed-" + name);
    fs::remove_all(content);
    fs::remove_all(out);
    WriteContent(content, variant);
    ZanGame::RegisterGameComponents();
    const zanpack::PackReport report = zanpack::Pack({content.string(), out.string(), ""});
    std::string messages;
    for (const auto& m : report.messages) messages += m.ToString() + "\n";
    EXPECT_FALSE(report.HasErrors()) << messages;
    engine::ProjectSettings::Reset();
    return packed.emplace(variant, out.string()).first->second;
}

// The scratch folder goes when the process ends.
struct ScratchCleaner {
    ~ScratchCleaner() {
        std::error_code ec;
        fs::remove_all(Scratch(), ec);
    }
};
inline ScratchCleaner scratchCleaner;

// One progress value as the boot screen got it.
struct Shown {
    long long frame;
    float value;
    ZanGame::ELoadMode mode;
    int qualityLevel;
};

class StartupTest : public ::testing::Test {
protected:
    void TearDown() override {
        ZanGame::App::SetProgressReporter(nullptr);
        ZanGame::GameLoadingService::DestroyInstance();
        ZanGame::Singletons::DestroyAll();
        ZanGame::TextAssets::SetSource(nullptr);
        ZanGame::AssetHost::Install(nullptr);
        ZanGame::GameConst::gameConstInfo.reset();
        ZanGame::LanguageManager::SetLocalisationSwitch(nullptr);
        ZanGame::LanguageManager::SetIsInit(false);
        ZanGame::LoginPlatform::ResetForTesting();
        engine::Engine::Reset();
        engine::DeviceServices::Install(nullptr);
        engine::ProjectSettings::Reset();
        std::error_code ec;
        if (!writable_.empty()) fs::remove_all(writable_, ec);
    }

    // A fresh engine on the packed folder `content` (settings and the scene list read
    // from it) with an empty writable folder; `prefs` are stored before anything runs.
    void Boot(const std::string& content, const std::map<std::string, int>& prefs = {}) {
        engine::Engine::Reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        writable_ = (Scratch() / (std::string("data-") + info->test_suite_name() + "." + info->name())).string();
        fs::remove_all(writable_);
        fs::create_directories(writable_);
        engine::DeviceSettings settings;
        settings.Set("paths.content", content);
        settings.Set("paths.data", writable_);
        engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
        for (const auto& [key, value] : prefs) Prefs().SetInt(key, value);
        engine::RegisterAllEngineComponents();
        ZanGame::RegisterGameComponents();
        engine::AssetDatabase::Current().SetBuiltinFolder(
            engine::DeviceServices::Current()->Paths().BuiltinResourcesFolder());
        ASSERT_TRUE(engine::LoadProjectSettings(content));
        ZanGame::App::SetProgressReporter([this](float value, ZanGame::ELoadMode mode) {
            shown.push_back({engine::Time::FrameCount(), value, mode, engine::Quality::Level()});
        });
    }

    // Boots and loads the application scene (the scene is built at the end of the first
    // frame); returns the application object.
    ZanGame::App* StartApp(const std::string& content, const std::map<std::string, int>& prefs = {}) {
        Boot(content, prefs);
        EXPECT_TRUE(engine::SceneManager::LoadScene("App"));
        E().Frame();
        ZanGame::App* app = ZanGame::App::Instance.Get();
        EXPECT_NE(app, nullptr);
        return app;
    }

    // Frames until start-up has ended (or `limit` frames); the frames it took.
    int RunStartup(ZanGame::App* app, int limit = 600) {
        int frames = 0;
        engine::Handle<ZanGame::App> h(app);
        while (h && h->StartupRoutine().IsRunning() && frames < limit) {
            E().Frame();
            ++frames;
        }
        return frames;
    }

    engine::Engine& E() { return engine::Engine::Current(); }
    engine::PlayerPrefs& Prefs() { return engine::DeviceServices::Current()->Prefs(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) E().Frame();
    }

    std::vector<Shown> shown;
    std::string writable_;
};

}  // namespace startuptest
