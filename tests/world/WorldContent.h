#pragma once
// The sample content pack (content/) as the build packs it, device services on it
// and the resource manager started on its bundles, for tests that load the pack's real
// templates, tables and sounds.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "assets/AssetHost.h"
#include "assets/ResourceManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"

namespace worldtest {

namespace fs = std::filesystem;

// The packaged sample content the build writes (target packaged_content).
inline std::string PackedSample() { return (fs::path(ZAN_BINARY_DIR) / "packaged").string(); }

// A writable data folder of this test process and test.
inline fs::path ScratchData(const std::string& testName) {
    return fs::path(ZAN_BINARY_DIR) / "test-scratch" / "game_world" / std::to_string(::getpid()) / testName;
}

// The application object of these tests: the asset host, with the sound nodes.
class AppStandIn : public engine::ScriptComponent {};

// Installs device services on the packed sample (a writable folder of the test's own),
// the asset host and the resource manager; returns false when the bundles did not open.
inline bool UseSampleContent(const std::string& testName) {
    const std::string content = PackedSample();
    const fs::path data = ScratchData(testName);
    fs::remove_all(data);
    fs::create_directories(data);
    engine::DeviceSettings settings;
    settings.Set("paths.content", content);
    settings.Set("paths.data", data.string());
    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
    engine::SceneObject* app = engine::SceneObject::Create("App");
    engine::SceneObject::DontDestroyOnLoad(app);
    ZanGame::AssetHost::Install(app->AddComponent<AppStandIn>());
    engine::RoutineHandle r = ZanGame::AssetHost::RoutineHost()->StartRoutine(
        ZanGame::ResourceManager::Instance()->Initialize(ZanGame::ResourceManager::AssetMode::AssetBundle, nullptr));
    for (int i = 0; i < 1000 && r.IsRunning(); ++i) engine::Engine::Current().Frame();
    return !r.IsRunning() && ZanGame::ResourceManager::Instance()->LoadAsset("Sound/Btn01.wav") != nullptr;
}

inline void LeaveSampleContent() {
    ZanGame::AssetHost::Install(nullptr);
    engine::DeviceServices::Install(nullptr);
    std::error_code ec;
    fs::remove_all(ScratchData("").parent_path(), ec);
}

}  // namespace worldtest
