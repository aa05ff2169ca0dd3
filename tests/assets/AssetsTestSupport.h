#pragma once
// Shared pieces of the asset-layer tests: the fixture content packed once per process,
// an engine with device services pointing at it, a routine host, frame stepping and a
// manifest writer for made-up bundle lists.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "Packer.h"
#include "base/Singleton.h"
#include "assets/AssetHost.h"
#include "assets/GameLoadingService.h"
#include "assets/ResourceManager.h"
#include "config/ITextAssetSource.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/Zip.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"

namespace assetstest {

namespace fs = std::filesystem;

inline std::string FixtureContent() { return std::string(ZAN_FIXTURES_DIR) + "/game_assets/content"; }

// The fixture content packed once per process into its own folder below
// <build>/test-scratch/game_assets (test processes may run side by side); the folder
// goes when the process ends.
inline const std::string& PackedFolder() {
    struct Packed {
        std::string folder;
        ~Packed() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    };
    static const Packed packed{[] {
        const fs::path out = fs::path(ZAN_BINARY_DIR) / "test-scratch" / "game_assets" /
                             ("packed-" + std::to_string(::getpid()));
        fs::remove_all(out);
        fs::create_directories(out);
        const zanpack::PackReport report = zanpack::Pack({FixtureContent(), out.string(), ""});
        std::string messages;
        for (const auto& m : report.messages) messages += m.ToString() + "\n";
        EXPECT_FALSE(report.HasErrors()) << messages;
        engine::ProjectSettings::Reset();
        return out.string();
    }()};
    return packed.folder;
}

// The bundle folder of the remote tree the packer wrote (same bundles, with the
// overlay's texts).
inline std::string RemoteBundleFolder() { return PackedFolder() + "/Linux"; }

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes a manifest bundle listing `names` into <folder>/AssetBundles/AssetBundles.
inline void WriteManifest(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<engine::AssetBundleManifest::Bundle> bundles;
    for (const auto& n : names) bundles.push_back({n, "0", {}});
    std::map<std::string, std::string> entries;
    entries["assetbundlemanifest"] = engine::AssetBundleManifest::Write(bundles);
    entries[std::string(engine::kBundleIndexEntry)] =
        R"({"format": 1, "name": "AssetBundles", "assets": [{"name": "assetbundlemanifest", )"
        R"("path": "AssetBundleManifest", "type": "AssetBundleManifest", "references": []}], "sideFiles": []})";
    fs::create_directories(fs::path(folder) / "AssetBundles");
    std::string error;
    ASSERT_TRUE(engine::WriteZipFile(folder + "/AssetBundles/AssetBundles", entries, &error)) << error;
}

// A host component without behaviour.
class Host : public engine::ScriptComponent {};

// A fresh engine per test with device services on the packed content and an empty
// writable folder; every singleton is destroyed before the engine goes.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        packed_ = PackedFolder();
        engine::Engine::Reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        writable_ = (fs::path(ZAN_BINARY_DIR) / "test-scratch" / "game_assets" /
                     ("data-" + std::to_string(::getpid())) / name)
                        .string();
        fs::remove_all(writable_);
        fs::create_directories(writable_);
        UseContent(packed_);
    }

    void TearDown() override {
        ZanGame::GameLoadingService::DestroyInstance();
        ZanGame::Singletons::DestroyAll();
        ZanGame::TextAssets::SetSource(nullptr);
        ZanGame::AssetHost::Install(nullptr);
        engine::Engine::Reset();
        engine::DeviceServices::Install(nullptr);
        std::error_code ec;
        fs::remove_all(fs::path(writable_).parent_path(), ec);
    }

    // Installs device services reading the packaged folder `content`.
    void UseContent(const std::string& content) {
        engine::DeviceSettings settings;
        settings.Set("paths.content", content);
        settings.Set("paths.data", writable_);
        engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(settings));
    }

    engine::Engine& E() { return engine::Engine::Current(); }

    // A host component on an object kept across scene loads, installed as the asset host.
    Host* MakeHost() {
        engine::SceneObject* o = engine::SceneObject::Create("App");
        engine::SceneObject::DontDestroyOnLoad(o);
        Host* host = o->AddComponent<Host>();
        ZanGame::AssetHost::Install(host);
        return host;
    }

    // Runs the resource manager's start-up to its end; returns the frames it took.
    int InitResources(ZanGame::ResourceManager::ProgressCallback progress = nullptr) {
        Host* host = MakeHost();
        engine::RoutineHandle r = host->StartRoutine(ZanGame::ResourceManager::Instance()->Initialize(
            ZanGame::ResourceManager::AssetMode::AssetBundle, std::move(progress)));
        int frames = 1;
        while (r.IsRunning() && frames < 1000) {
            E().Frame();
            ++frames;
        }
        return frames;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) E().Frame();
    }

    std::string packed_;
    std::string writable_;
};

}  // namespace assetstest
