#pragma once
// Shared pieces of the scripting tests:
// - ExportsTest: a fresh engine and a Lua VM carrying every area's exports;
// - HostTest: the fixture pack of Lua scripts (tests/fixtures/scripting/content) packed
//   once per process, device services reading it, the resource manager started on it,
//   and frame stepping, for the loader and the script service.
// Both destroy every singleton, and close their VM first, before the engine goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Packer.h"
#include "base/ServiceManager.h"
#include "base/Singleton.h"
#include "assets/AssetHost.h"
#include "assets/GameLoadingService.h"
#include "assets/ResourceManager.h"
#include "config/ITextAssetSource.h"
#include "config/LanguageManager.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "engine/lua/LuaVm.h"
#include "engine/ui/UiComponents.h"
#include "scripting/LuaExports.h"

namespace scriptingtest {

namespace fs = std::filesystem;

// A fresh folder under the build tree for the running test.
inline std::string ScratchFolder(const std::string& kind) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const fs::path dir = fs::path(ZAN_BINARY_DIR) / "test-scratch" / "scripting" / kind / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// The fixture pack packed once per process into <build>/test-scratch/scripting/packed/
// <process id> (ctest runs test processes side by side), removed when the process ends.
inline const std::string& PackedFolder() {
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    static const Folder folder{[] {
        const fs::path out =
            fs::path(ZAN_BINARY_DIR) / "test-scratch" / "scripting" / "packed" / std::to_string(::getpid());
        fs::remove_all(out);
        fs::create_directories(out);
        const std::string content = std::string(ZAN_FIXTURES_DIR) + "/scripting/content";
        const zanpack::PackReport report = zanpack::Pack({content, out.string(), ""});
        std::string messages;
        for (const auto& m : report.messages) messages += m.ToString() + "\n";
        EXPECT_FALSE(report.HasErrors()) << messages;
        engine::ProjectSettings::Reset();
        return out.string();
    }()};
    return folder.path;
}

inline void InstallDeviceServices(const std::string& content, const std::string& data) {
    engine::DeviceSettings settings;
    if (!content.empty()) settings.Set("paths.content", content);
    settings.Set("paths.data", data);
    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
}

// Every process-wide state the exports touch, back to the start.
inline void ResetShell() {
    ZanGame::GameLoadingService::DestroyInstance();
    ZanGame::Singletons::DestroyAll();
    ZanGame::LanguageManager::ResetForTesting();
    ZanGame::TextAssets::SetSource(nullptr);
    ZanGame::AssetHost::Install(nullptr);
}

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterUiComponents();
        vm_ = std::make_unique<engine::LuaVm>();
        ASSERT_TRUE(ZanGame::LuaExports::InstallAll(*vm_));
    }
    void TearDown() override {
        if (vm_) {
            ZanGame::LuaExports::ReleaseAll(*vm_);
            vm_->Shutdown();
            vm_.reset();
        }
        ResetShell();
        engine::Engine::Reset();
        engine::DeviceServices::Install(nullptr);
    }

    engine::LuaVm& vm() { return *vm_; }
    engine::Engine& E() { return engine::Engine::Current(); }

    engine::LuaValue Run(std::string_view chunk) {
        std::vector<engine::LuaValue> r = vm_->DoString(chunk);
        return r.empty() ? engine::LuaValue() : r.front();
    }
    // The message of the LuaError a chunk raises; "" when it runs through.
    std::string ErrorOf(std::string_view chunk) {
        try {
            vm_->DoString(chunk);
        } catch (const engine::LuaError& e) {
            return e.Message();
        }
        return "";
    }

    engine::LogCapture log;
    std::unique_ptr<engine::LuaVm> vm_;
};

// A host component without behaviour.
class Host : public engine::ScriptComponent {};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        packed_ = PackedFolder();
        engine::Engine::Reset();
        InstallDeviceServices(packed_, ScratchFolder("data"));
        engine::SceneObject* app = engine::SceneObject::Create("App");
        engine::SceneObject::DontDestroyOnLoad(app);
        host_ = app->AddComponent<Host>();
        ZanGame::AssetHost::Install(host_);
    }
    void TearDown() override {
        ZanGame::ServiceManager::Instance()->Shutdown();
        ResetShell();
        engine::Engine::Reset();
        engine::DeviceServices::Install(nullptr);
    }

    engine::Engine& E() { return engine::Engine::Current(); }

    // Runs a routine on the host until it ends; returns the frames it took.
    int RunToEnd(engine::Routine routine, int limit = 100) {
        engine::RoutineHandle r = host_->StartRoutine(std::move(routine));
        int frames = 0;
        while (r.IsRunning() && frames < limit) {
            E().Frame();
            ++frames;
        }
        EXPECT_FALSE(r.IsRunning()) << "still running after " << limit << " frames";
        return frames;
    }

    // The resource manager's start-up on the packed fixture pack.
    void StartResources() {
        RunToEnd(ZanGame::ResourceManager::Instance()->Initialize(ZanGame::ResourceManager::AssetMode::AssetBundle,
                                                                  nullptr));
        ASSERT_FALSE(ZanGame::ResourceManager::Instance()->ManifestFailed());
    }

    engine::LogCapture log;
    std::string packed_;
    Host* host_ = nullptr;
};

}  // namespace scriptingtest
