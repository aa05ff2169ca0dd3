// The bundle record: its name and kind from the url, the version's 128-bit hash, and the
// open bundle it holds.

#include "assets/hotupdate/BundleAsset.h"

#include <gtest/gtest.h>

#include <string>

#include "assets/hotupdate/HotUpdateTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// The name is what follows the last slash or backslash, and the kind is the part of the name
// before its first dash: "ui-main-2.bundle" gives "ui". Without a dash the kind is the whole name,
// and a leading dash leaves it empty.
TEST(BundleAssetTest, NameAndKindComeFromTheUrl) {
    struct Case {
        const char* url;
        const char* name;
        const char* type;
    };
    const Case cases[] = {
        {"https://cdn.example/Linux/ui-main-2.bundle", "ui-main-2.bundle", "ui"},
        {"https://cdn.example/Linux/config.bundle", "config.bundle", "config.bundle"},
        {"AssetBundles/-lead.bundle", "-lead.bundle", ""},
        {"C:\\bundles\\fx-hit.bundle", "fx-hit.bundle", "fx"},
        {"plain", "plain", "plain"},
    };
    for (const Case& c : cases) {
        BundleAsset asset(c.url, "1.0.0.0");
        EXPECT_EQ(asset.url(), c.url);
        EXPECT_EQ(asset.name(), c.name) << c.url;
        EXPECT_EQ(asset.type(), c.type) << c.url;
        EXPECT_EQ(asset.version(), "1.0.0.0");
        EXPECT_FALSE(asset.loaded());
        EXPECT_FALSE(asset.cached());
    }
}

// Each of the four parts must fit an unsigned 32-bit word: 4294967295 is accepted and 4294967296
// is not. A fifth part is ignored, but a missing, empty, signed or non-numeric one among the first
// four voids the whole hash.
TEST(BundleAssetTest, TheVersionsFirstFourPartsAreTheHashWords) {
    struct Case {
        const char* version;
        Hash128 hash;  // all zero: none
    };
    const Case cases[] = {
        {"1.2.0.7", {{1, 2, 0, 7}}},
        {"4294967295.0.1.2.99", {{4294967295u, 0, 1, 2}}},
        {"1.2.3", {}},
        {"1.2.3.", {}},
        {"1.2.x.4", {}},
        {"1.2.-3.4", {}},
        {"4294967296.0.0.1", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count per version: one error for a void hash, none
        // for a valid one.
        engine::LogCapture log;
        const Hash128 hash = BundleAsset("u/b.bundle", c.version).GetVersionByHash128();
        EXPECT_EQ(hash, c.hash) << c.version;
        EXPECT_EQ(hash.isValid(), c.hash.isValid()) << c.version;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.hash.isValid() ? 0u : 1u) << c.version;
    }
}

TEST(BundleAssetTest, LoadKeepsTheOpenBundle) {
    // The asset database is shared state, so the engine is reset before opening the bundle and
    // again at the end, to leave no open bundle to later tests.
    engine::Engine::Reset();
    const std::string file = hotupdatetest::PackagedFolder() + "/AssetBundles/config.bundle";
    engine::AssetBundle* bundle = engine::AssetDatabase::Current().OpenBundle(file);
    ASSERT_NE(bundle, nullptr);
    std::shared_ptr<BundleAsset> asset = BundleAsset::Load("config.bundle", "1.2.0.0", bundle);
    EXPECT_EQ(asset->url(), "config.bundle");
    EXPECT_EQ(asset->type(), "config.bundle");
    EXPECT_TRUE(asset->loaded());
    EXPECT_EQ(asset->content(), bundle);
    // Loading null lets go of the bundle, and loaded() follows the held pointer back to false.
    asset->Load(nullptr);
    EXPECT_FALSE(asset->loaded());
    engine::Engine::Reset();
}

}  // namespace
