#pragma once
// Shared pieces of the hot-update tests: the packed fixture content (packaged version
// 1.2.0 with a remote tree "Linux" of version 1.3.0 whose config bundle and manifest
// differ), device services pointing at it and at a fresh writable folder, a routine
// host, frame stepping with a wall-clock bound, and version index helpers.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assets/hotupdate/AssetBundleFileManager.h"
#include "assets/hotupdate/DownloadFileData.h"
#include "engine/core/Engine.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/Files.h"
#include "engine/json/Writer.h"
#include "engine/net/NetTestUtil.h"

namespace hotupdatetest {

using namespace std::chrono_literals;

inline std::string PackagedFolder() { return std::string(ZAN_BINARY_DIR) + "/packaged-fixtures"; }
inline std::string RemoteTree() { return PackagedFolder() + "/Linux"; }

// A component to host routines.
class Host : public engine::ScriptComponent {};

inline void InstallDevice(const std::string& packaged, const std::string& data, const std::string& contentServer,
                          const std::string& timeoutSeconds = "5",
                          const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    engine::DeviceSettings settings;
    for (const auto& [key, value] : extra) settings.Set(key, value);
    settings.Set("paths.content", packaged);
    settings.Set("paths.data", data);
    if (!contentServer.empty()) settings.Set("net.contentServer", contentServer);
    settings.Set("net.contentTimeout", timeoutSeconds);
    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(std::move(settings)));
}

// Steps frames (with a short sleep, so transfers make progress) until `done` holds or
// the wall-clock bound passes; returns done().
inline bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10000ms) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        engine::Engine::Current().Frame();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

inline void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Current().Frame();
}

inline DownloadFileData ReadIndex(const std::string& path) {
    DownloadFileData index;
    auto bytes = engine::Files::ReadBytes(path);
    EXPECT_TRUE(bytes) << path;
    if (bytes) {
        EXPECT_TRUE(AssetBundleFileManager::Instance().ParseBytesToDownloadFileData(*bytes, index)) << path;
    }
    return index;
}

inline std::string IndexText(const DownloadFileData& index) {
    engine::json::WriteOptions options;
    options.indent = true;
    return engine::json::Write(index, options);
}

inline const DownloadFileIndex* FindEntry(const DownloadFileData& index, const std::string& name) {
    for (const DownloadFileIndex& f : index.files) {
        if (f.fileName == name) return &f;
    }
    return nullptr;
}

}  // namespace hotupdatetest
