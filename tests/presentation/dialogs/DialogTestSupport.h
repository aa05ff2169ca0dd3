#pragma once
// A fresh engine with what the confirm dialogs need: device services on a packaged
// folder holding the dialog template of the content pack, the resource manager
// started on it, and an application object "App" with the top canvas "UITop" and its
// overlay layer, installed as the asset host. Shared by the dialog and the account
// suites.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Packer.h"
#include "base/EventManager.h"
#include "base/Singleton.h"
#include "assets/AssetHost.h"
#include "assets/ResourceManager.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "presentation/dialogs/ComfirmTipsUtils.h"
#include "presentation/dialogs/ComfirmTipsView.h"

namespace dialogstest {

namespace fs = std::filesystem;

// A scratch folder of this process (ctest runs test processes side by side).
inline fs::path ScratchRoot() {
    return fs::path(ZAN_BINARY_DIR) / "test-scratch" / ("dialogs-" + std::to_string(::getpid()));
}

// The content pack's dialog templates packed once per process.
inline const std::string& PackedFolder() {
    static const std::string folder = [] {
        const fs::path content = ScratchRoot() / "content";
        const fs::path out = ScratchRoot() / "packed";
        fs::remove_all(ScratchRoot());
        const fs::path source = fs::path(ZAN_SOURCE_DIR) / "content";
        // Only the dialogs' folder: the other screens' templates name components these
        // suites do not link.
        fs::create_directories(content / "Assets" / "BundleResources" / "UIPrefabs");
        fs::copy(source / "Assets" / "BundleResources" / "UIPrefabs" / "Common",
                 content / "Assets" / "BundleResources" / "UIPrefabs" / "Common", fs::copy_options::recursive);
        fs::copy_file(source / "ProjectSettings.json", content / "ProjectSettings.json");
        fs::create_directories(out);
        std::ofstream(content / "pack.json")
            << R"({"version": "1.0.0", "downloadpath": "http://127.0.0.1:8000/", "preload": [], "bundles": {}})";
        engine::RegisterAllEngineComponents();
        const zanpack::PackReport report = zanpack::Pack({content.string(), out.string(), ""});
        std::string messages;
        for (const auto& m : report.messages) messages += m.ToString() + "\n";
        EXPECT_FALSE(report.HasErrors()) << messages;
        engine::ProjectSettings::Reset();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ScratchRoot(), ec);
        });
        return out.string();
    }();
    return folder;
}

class Host : public engine::ScriptComponent {};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string packed = PackedFolder();
        engine::Engine::Reset();
        ASSERT_TRUE(engine::LoadProjectSettings(packed));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        writable_ = (ScratchRoot() / "data" / name).string();
        fs::remove_all(writable_);
        fs::create_directories(writable_);
        engine::DeviceSettings settings;
        settings.Set("paths.content", packed);
        settings.Set("paths.data", writable_);
        ConfigureSettings(settings);
        engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));

        app_ = engine::SceneObject::Create("App");
        engine::SceneObject::DontDestroyOnLoad(app_);
        host_ = app_->AddComponent<Host>();
        ZanGame::AssetHost::Install(host_);
        engine::SceneObject* top = engine::SceneObject::Create("UITop", app_);
        topCanvas_ = top->AddComponent<engine::Canvas>();
        overlay_ = engine::SceneObject::Create("OverlayLayer", top);

        engine::RoutineHandle r = host_->StartRoutine(ZanGame::ResourceManager::Instance()->Initialize(
            ZanGame::ResourceManager::AssetMode::AssetBundle, nullptr));
        for (int i = 0; i < 100 && r.IsRunning(); ++i) Frame();
        ASSERT_FALSE(r.IsRunning());
        ZanGame::ComfirmTipsUtils::isShowConfirmPanel = false;
    }

    void TearDown() override {
        ZanGame::Singletons::DestroyAll();
        ZanGame::AssetHost::Install(nullptr);
        engine::Engine::Reset();
        engine::ProjectSettings::Reset();
        engine::DeviceServices::Install(nullptr);
        ZanGame::ComfirmTipsUtils::isShowConfirmPanel = false;
        std::error_code ec;
        fs::remove_all(writable_, ec);
    }

    // Extra settings of a suite, before the device services are made.
    virtual void ConfigureSettings(engine::DeviceSettings& settings) { (void)settings; }

    void Frame() { engine::Engine::Current().Frame(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // The dialogs on the overlay layer, bottom first.
    std::vector<ComfirmTipsView*> Dialogs() const {
        std::vector<ComfirmTipsView*> out;
        for (engine::SceneObject* child : overlay_->GetChildren()) {
            if (auto* view = child->GetComponent<ComfirmTipsView>()) {
                if (!view->IsClosing()) out.push_back(view);
            }
        }
        return out;
    }
    static std::string MessageOf(const ComfirmTipsView* view) {
        return view->mDesText ? view->mDesText->GetText() : std::string("<no text>");
    }
    static void PressConfirm(ComfirmTipsView* view) { view->mComfirmBtn->Press(); }
    static void PressCancel(ComfirmTipsView* view) { view->mCancelBtn->Press(); }

    std::string writable_;
    engine::SceneObject* app_ = nullptr;
    Host* host_ = nullptr;
    engine::Canvas* topCanvas_ = nullptr;
    engine::SceneObject* overlay_ = nullptr;
};

}  // namespace dialogstest
