#pragma once
// The presentation's sample content (templates, controllers, tables) packed once per
// test process from content/, and opened in the current engine as the game opens it:
// the project settings (layers) and every bundle of the packaged folder.
//
//     presentationtest::OpenSampleContent({"Prefabs/lobby", "Lobby"});   // in SetUp, after Engine::Reset
//     auto* t = presentationtest::LoadSample<engine::Template>("Prefabs/lobby/LobbyShowcase.prefab");

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Packer.h"
#include "engine/assets/Asset.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/setup/EngineSetup.h"

namespace presentationtest {

namespace fs = std::filesystem;

inline fs::path ContentScratch() {
    return fs::path(ZAN_BINARY_DIR) / "test-scratch" / ("presentation-" + std::to_string(::getpid()));
}

// Packs the named folders below Assets/BundleResources (once per process); call before
// the test's engine is set up, since packing resets the engine.
inline const std::string& PackSampleContent(const std::vector<std::string>& folders) {
    static const std::string packed = [&] {
        const fs::path content = ContentScratch() / "content";
        const fs::path out = ContentScratch() / "packed";
        fs::remove_all(ContentScratch());
        const fs::path source = fs::path(ZAN_SOURCE_DIR) / "content";
        for (const std::string& folder : folders) {
            fs::create_directories(content / "Assets" / "BundleResources" / folder);
            fs::copy(source / "Assets" / "BundleResources" / folder, content / "Assets" / "BundleResources" / folder,
                     fs::copy_options::recursive);
        }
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
            fs::remove_all(ContentScratch(), ec);
        });
        return out.string();
    }();
    return packed;
}

// The project settings and every bundle of the packed folder in the current engine.
inline void OpenSampleContent(const std::string& packed) {
    ASSERT_TRUE(engine::LoadProjectSettings(packed));
    for (const auto& entry : fs::directory_iterator(fs::path(packed) / "AssetBundles")) {
        if (entry.path().extension() == ".bundle") {
            ASSERT_NE(engine::AssetDatabase::Current().OpenBundle(entry.path().string()), nullptr) << entry.path();
        }
    }
}

// An asset of the opened sample content by its path below Assets/BundleResources.
template <class T>
T* LoadSample(const std::string& path) {
    return dynamic_cast<T*>(engine::AssetDatabase::Current().ResolveReference("Assets/BundleResources/" + path, "",
                                                                              engine::AssetTypes::Of<T>(), ""));
}

}  // namespace presentationtest
