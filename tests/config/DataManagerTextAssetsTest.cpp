/*
 * Checks the two text sources, one in memory and one over a folder, and the global access point
 * that hands loads to the installed source. A source answers with the text or with an empty
 * optional, and both find a path whatever its letter case. The last test starts and ends with no
 * source installed, so tests that install one must remove it again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/ITextAssetSource.h"
#include "engine/core/Log.h"

namespace ZanGame {
namespace {

const std::string kRoot = std::string(ZAN_FIXTURES_DIR) + "/config/BundleResources";

TEST(TextAssetSourceTest, MemoryTextsIgnoreLetterCase) {
    MemoryTextAssetSource source(std::map<std::string, std::string>{{"Config/GunInfo.json.txt", "[1]"}});
    EXPECT_EQ(source.LoadText("config/guninfo.JSON.txt"), "[1]");
    EXPECT_EQ(source.LoadText("Config/GunInfo.json"), std::nullopt);
    source.Set("CONFIG/GUNINFO.JSON.TXT", "[2]");
    EXPECT_EQ(source.LoadText("Config/GunInfo.json.txt"), "[2]");
    // Counts successful loads across spellings: one gave "[1]", one gave "[2]", and the miss on
    // the shorter path is not included. Set did not restart the count.
    EXPECT_EQ(source.LoadCount("config/guninfo.json.txt"), 2);
    EXPECT_TRUE(source.Remove("Config/GunInfo.json.txt"));
    EXPECT_EQ(source.LoadText("Config/GunInfo.json.txt"), std::nullopt);
}

TEST(TextAssetSourceTest, FolderFilesAreFoundWhateverTheLetterCase) {
    FolderTextAssetSource source(kRoot);
    EXPECT_EQ(source.LoadText("Config/Sample.json.txt"), "[{\"id\":1,\"name\":\"folder\"}]\n");
    EXPECT_EQ(source.LoadText("config/sample.JSON.TXT"), "[{\"id\":1,\"name\":\"folder\"}]\n");
    EXPECT_EQ(source.LoadText("Config/sub/deep.json.txt"), "{\"id\":3}");  // byte-order mark dropped
    EXPECT_EQ(source.LoadText("Config/Missing.json.txt"), std::nullopt);
    EXPECT_EQ(source.LoadText("Config/Sub"), std::nullopt);  // a folder is no asset
}

// Parent steps, absolute paths, backslashes, empty or "." segments and the empty path are refused
// before a file is returned, with one error for each of the seven. The plain name at the end shows
// that the root itself works.
TEST(TextAssetSourceTest, FolderPathsCannotLeaveTheRoot) {
    FolderTextAssetSource source(kRoot + "/Config");
    engine::LogCapture log;
    for (const char* path : {"../Config/Sample.json.txt", "Sub/../Sample.json.txt", "/etc/passwd",
                             "Sub\\Deep.JSON.txt", "Sub//Deep.JSON.txt", "./Sample.json.txt", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(source.LoadText(path), std::nullopt);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 7u);
    EXPECT_EQ(source.LoadText("Sample.json.txt").has_value(), true);
}

TEST(TextAssetSourceTest, TheInstalledSourceServesEveryone) {
    EXPECT_EQ(TextAssets::Load("Config/Sample.json.txt"), std::nullopt);  // nothing installed
    TextAssets::SetSource(std::make_shared<FolderTextAssetSource>(kRoot));
    EXPECT_TRUE(TextAssets::Load("Config/Sample.json.txt").has_value());
    TextAssets::SetSource(nullptr);
    EXPECT_EQ(TextAssets::Load("Config/Sample.json.txt"), std::nullopt);
}

}  // namespace
}  // namespace ZanGame
