#pragma once
// Helpers of the bundle and asset type tests: a scratch folder per test, small PNG/WAV/MP3
// files made in memory, and bundle files written in the bundle format.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Zip.h"
#include "engine/core/Engine.h"
#include "engine/device/Files.h"
#include "engine/json/Tree.h"
#include "engine/json/Writer.h"

namespace bundletest {

// A fresh, empty folder under the build tree named after the running test.
inline std::string ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const std::filesystem::path dir = std::filesystem::path(ZAN_BINARY_DIR) / "test-scratch" / "assets" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline void Put32Be(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void Put32Le(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void Put16Le(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// The signature and IHDR chunk of a PNG (all a size reader needs; CRC not checked).
inline std::string MakePng(uint32_t width, uint32_t height) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    Put32Be(s, 13);
    s += "IHDR";
    Put32Be(s, width);
    Put32Be(s, height);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    Put32Be(s, 0);  // CRC
    Put32Be(s, 0);
    s += "IEND";
    Put32Be(s, 0);
    return s;
}

struct WavSpec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t frames = 0;
    bool fmtChunk = true;
    bool dataChunk = true;
    int64_t declaredDataSize = -1;  // -1: the real size
    bool extraChunkFirst = false;   // a "LIST" chunk before "fmt "
};

inline std::string MakeWav(const WavSpec& w) {
    const uint16_t block = static_cast<uint16_t>(w.channels * w.bits / 8);
    std::string body = "WAVE";
    if (w.extraChunkFirst) {
        body += "LIST";
        Put32Le(body, 3);
        body += std::string("abc\0", 4);  // odd size, padded
    }
    if (w.fmtChunk) {
        body += "fmt ";
        Put32Le(body, 16);
        Put16Le(body, w.format);
        Put16Le(body, w.channels);
        Put32Le(body, w.rate);
        Put32Le(body, w.rate * block);
        Put16Le(body, block);
        Put16Le(body, w.bits);
    }
    if (w.dataChunk) {
        const uint32_t size = w.frames * block;
        body += "data";
        Put32Le(body, w.declaredDataSize >= 0 ? static_cast<uint32_t>(w.declaredDataSize) : size);
        body += std::string(size, '\0');
    }
    std::string s = "RIFF";
    Put32Le(s, static_cast<uint32_t>(body.size()));
    return s + body;
}

// MPEG audio frames with zero payload: header bytes b1..b3 after the 0xFF sync byte.
inline std::string MakeMp3Frames(int count, unsigned char b1, unsigned char b2, unsigned char b3, int frameLength) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string f(static_cast<size_t>(frameLength), '\0');
        f[0] = static_cast<char>(0xFF);
        f[1] = static_cast<char>(b1);
        f[2] = static_cast<char>(b2);
        f[3] = static_cast<char>(b3);
        out += f;
    }
    return out;
}

struct BundleAsset {
    std::string path;  // original case, full ("Assets/BundleResources/...")
    std::string bytes;
    std::string type;  // "" = by extension
    std::string scene;
};

// Writes a bundle file in the bundle format; `extraEntries` are added to the archive as
// they are (side files, or anything a test needs).
inline std::string WriteBundle(const std::string& folder, const std::string& name,
                               const std::vector<BundleAsset>& assets,
                               const std::map<std::string, std::string>& extraEntries = {},
                               const std::vector<std::string>& sideFiles = {}) {
    std::map<std::string, std::string> entries = extraEntries;
    engine::json::Tree list = engine::json::Tree::MakeArray();
    std::vector<std::pair<std::string, const BundleAsset*>> sorted;
    for (const auto& a : assets) sorted.emplace_back(engine::AssetLower(a.path), &a);
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [lower, a] : sorted) {
        entries[lower] = a->bytes;
        engine::json::Tree e = engine::json::Tree::MakeObject();
        e.Set("name", lower);
        e.Set("path", a->path);
        const engine::AssetType* t = a->type.empty() ? engine::AssetTypes::ForPath(a->path) : nullptr;
        e.Set("type", a->type.empty() ? (t ? t->name : std::string()) : a->type);
        e.Set("references", engine::json::Tree::MakeArray());
        if (!a->scene.empty()) e.Set("scene", a->scene);
        list.PushBack(std::move(e));
    }
    engine::json::Tree sides = engine::json::Tree::MakeArray();
    for (const auto& s : sideFiles) sides.PushBack(s);
    engine::json::Tree index = engine::json::Tree::MakeObject();
    index.Set("format", 1);
    index.Set("name", name);
    index.Set("assets", std::move(list));
    index.Set("sideFiles", std::move(sides));
    entries[std::string(engine::kBundleIndexEntry)] = engine::json::WriteTree(index);
    const std::string path = folder + "/" + name;
    std::string error;
    EXPECT_TRUE(engine::WriteZipFile(path, entries, &error)) << error;
    return path;
}

class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        dir = ScratchFolder();
    }
    void TearDown() override { engine::Engine::Reset(); }
    engine::Engine& E() { return engine::Engine::Current(); }
    engine::AssetDatabase& Db() { return engine::AssetDatabase::Current(); }
    std::string dir;
};

}  // namespace bundletest
