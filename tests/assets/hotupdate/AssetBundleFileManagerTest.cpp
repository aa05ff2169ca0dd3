/*
 * Checks how downloaded bundles reach the disk and how a version index is read. Writes go first to
 * the Patch folder, and SaveAssetBundleFiles then moves a whole job into the AssetBundles download
 * folder, either completely or not at all. Parsing fills the caller's index only on success. The
 * file manager is a process-wide singleton that finds its folders through the installed device
 * services, so each test installs a device over fresh temporary folders and removes it again.
 * Failures are checked by return value and mostly by the captured error log as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HotUpdateTestSupport.h"
#include "assets/hotupdate/AssetBundleFileManager.h"
#include "assets/hotupdate/AssetBundleUtilities.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"

namespace {

using engine::Files::FileExists;
using engine::Files::FolderExists;
using engine::Files::ReadText;

// Copies the characters without a terminating zero, so empty text gives an empty vector.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class AssetBundleFileManagerTest : public ::testing::Test {
protected:
    engine::nettest::TempFolder packaged;
    engine::nettest::TempFolder data;
    // Lives as long as the test, so loops that check a message per input have to clear it first or
    // an earlier message would satisfy the check.
    engine::LogCapture log;
    AssetBundleFileManager& files = AssetBundleFileManager::Instance();

    void SetUp() override { hotupdatetest::InstallDevice(packaged.Path(), data.Path(), ""); }
    // TearDown runs before the fixture's members are destroyed, so the device is gone before the
    // temporary folders it points to.
    void TearDown() override { engine::DeviceServices::Install(nullptr); }

    // Without a name this gives the folder itself, which the removal tests need.
    std::string Patch(const std::string& name = "") const {
        return name.empty() ? data / "Patch" : data / ("Patch/" + name);
    }
    std::string Download(const std::string& name = "") const {
        return name.empty() ? data / "AssetBundles" : data / ("AssetBundles/" + name);
    }
};

TEST_F(AssetBundleFileManagerTest, WritePatchFileCreatesFoldersAndReplacesAFileStandingInTheWay) {
    ASSERT_TRUE(files.WritePatchFile("a.bundle", Bytes("one")));
    EXPECT_EQ(ReadText(Patch("a.bundle")).value_or("?"), "one");
    ASSERT_TRUE(files.WritePatchFile("a.bundle", Bytes("two")));
    EXPECT_EQ(ReadText(Patch("a.bundle")).value_or("?"), "two");

    // A plain file named like the subfolder the next name needs.
    ASSERT_TRUE(engine::Files::Write(Patch("sub"), "in the way"));
    // A file called "sub" cannot hold "sub/deep", so the write has to remove that file and build
    // both folder levels.
    ASSERT_TRUE(files.WritePatchFile("sub/deep/b.bundle", Bytes("three")));
    EXPECT_TRUE(FolderExists(Patch("sub")));
    EXPECT_EQ(ReadText(Patch("sub/deep/b.bundle")).value_or("?"), "three");
}

// The names cover climbing out, an absolute path, a drive letter and a climb hidden behind a
// folder: "a/../../escape.bundle" goes down one level and up two, ending one above the start.
TEST_F(AssetBundleFileManagerTest, WritesRefuseNamesOutsideTheirFolder) {
    for (const char* bad : {"../escape.bundle", "/tmp/escape.bundle", "a/../../escape.bundle", "C:/x.bundle"}) {
        log.Clear();
        EXPECT_FALSE(files.WritePatchFile(bad, Bytes("x"))) << bad;
        EXPECT_FALSE(files.WriteDownloadFile(bad, "x")) << bad;
        EXPECT_TRUE(log.Contains("Error while write patch file:", engine::LogLevel::Error)) << bad;
    }
    // This is where "../escape.bundle" would land, since Patch lies directly in the data folder.
    EXPECT_FALSE(FileExists(data / "escape.bundle"));
    EXPECT_FALSE(FileExists("/tmp/escape.bundle"));
}

TEST_F(AssetBundleFileManagerTest, WriteDownloadFileWritesIntoTheDownloadFolder) {
    ASSERT_TRUE(files.WriteDownloadFile("download.json.txt", "{}"));
    EXPECT_EQ(ReadText(Download("download.json.txt")).value_or("?"), "{}");
}

TEST_F(AssetBundleFileManagerTest, WritesFailWithoutAWritableFolder) {
    // With no device there is no data folder, so the base path is empty. Joining a name to it
    // anyway would give a relative path such as "Patch/a.bundle", which the last check looks for.
    engine::DeviceServices::Install(nullptr);
    EXPECT_FALSE(files.WritePatchFile("a.bundle", Bytes("x")));
    EXPECT_FALSE(files.WriteDownloadFile("a.bundle", "x"));
    EXPECT_FALSE(files.RemovePatchDir());
    EXPECT_FALSE(FileExists("Patch/a.bundle")) << "nothing may land in the working folder";
}

// The download folder already holds an older a.bundle but has no "sub" folder, so the save has to
// overwrite one file and create the folder for the other.
TEST_F(AssetBundleFileManagerTest, SaveMovesEveryFileAndReplacesOldCopies) {
    ASSERT_TRUE(files.WritePatchFile("a.bundle", Bytes("new a")));
    ASSERT_TRUE(files.WritePatchFile("sub/b.bundle", Bytes("new b")));
    ASSERT_TRUE(files.WriteDownloadFile("a.bundle", "old a"));
    DownloadFilesInfo job;
    // Each entry is file name, sha1, size and preload flag. The size 5 matches the five bytes of
    // "new a" and "new b".
    job.files = {{"a.bundle", "", 5, false}, {"sub/b.bundle", "", 5, false}};
    job.savePath = Download();

    ASSERT_TRUE(files.SaveAssetBundleFiles(job));
    EXPECT_EQ(ReadText(Download("a.bundle")).value_or("?"), "new a");
    EXPECT_EQ(ReadText(Download("sub/b.bundle")).value_or("?"), "new b");
    EXPECT_FALSE(FileExists(Patch("a.bundle")));
    EXPECT_FALSE(FileExists(Patch("sub/b.bundle")));
}

TEST_F(AssetBundleFileManagerTest, SaveWithAMissingSourceMovesNothing) {
    ASSERT_TRUE(files.WritePatchFile("a.bundle", Bytes("new a")));
    ASSERT_TRUE(files.WritePatchFile("c.bundle", Bytes("new c")));
    ASSERT_TRUE(files.WriteDownloadFile("a.bundle", "old a"));
    DownloadFilesInfo job;
    // The missing b.bundle stands between two present files on purpose. Moving one by one would
    // already have replaced the old a.bundle when b fails, so all sources must be checked before
    // the first move.
    job.files = {{"a.bundle", "", 5, false}, {"b.bundle", "", 5, false}, {"c.bundle", "", 5, false}};
    job.savePath = Download();

    EXPECT_FALSE(files.SaveAssetBundleFiles(job));
    EXPECT_EQ(ReadText(Download("a.bundle")).value_or("?"), "old a");
    EXPECT_FALSE(FileExists(Download("c.bundle")));
    EXPECT_TRUE(FileExists(Patch("a.bundle")));
    EXPECT_TRUE(FileExists(Patch("c.bundle")));
}

TEST_F(AssetBundleFileManagerTest, RemoveFileOrDirectory) {
    ASSERT_TRUE(files.WritePatchFile("dir/x.bundle", Bytes("x")));
    ASSERT_TRUE(files.WritePatchFile("y.bundle", Bytes("y")));
    // A trailing slash on a folder is accepted, and the folder goes together with its contents.
    EXPECT_TRUE(files.RemoveFileOrDirectory(Patch("dir") + "/"));
    EXPECT_FALSE(FolderExists(Patch("dir")));
    EXPECT_TRUE(files.RemoveFileOrDirectory(Patch("y.bundle")));
    EXPECT_FALSE(FileExists(Patch("y.bundle")));
    EXPECT_TRUE(files.RemoveFileOrDirectory(Patch("never-there"))) << "nothing to remove is no failure";

    // Without their slashes these paths name nothing, and taking them literally could mean the
    // file system root, so they are refused and logged.
    for (const char* refused : {"", "/", "//"}) {
        log.Clear();
        EXPECT_FALSE(files.RemoveFileOrDirectory(refused)) << refused;
        EXPECT_TRUE(log.Contains("Can't remove file or directory:", engine::LogLevel::Error));
    }
    EXPECT_TRUE(FolderExists(data.Path()));
}

// Runs through the three states the path can be in: a filled folder, nothing at all, and a plain
// file of the same name. Each ends with nothing there and a true result.
TEST_F(AssetBundleFileManagerTest, RemovePatchDirRemovesTheFolderOrAFileOfItsName) {
    ASSERT_TRUE(files.WritePatchFile("sub/a.bundle", Bytes("a")));
    EXPECT_TRUE(files.RemovePatchDir());
    EXPECT_FALSE(FolderExists(Patch()));
    EXPECT_TRUE(files.RemovePatchDir()) << "no patch folder is fine";
    ASSERT_TRUE(engine::Files::Write(Patch(), "a file"));
    EXPECT_TRUE(files.RemovePatchDir());
    EXPECT_FALSE(FileExists(Patch()));
}

TEST_F(AssetBundleFileManagerTest, CreateDirectoryIfNotExistsReplacesAFile) {
    ASSERT_TRUE(engine::Files::Write(data / "x", "a file"));
    // The path ends in a slash although "x" is still a file; the slash must not hide the file that
    // has to be replaced.
    EXPECT_TRUE(files.CreateDirectoryIfNotExists(data / "x/"));
    EXPECT_TRUE(FolderExists(data / "x"));
    EXPECT_TRUE(files.CreateDirectoryIfNotExists(data / "x/y/z"));
    EXPECT_TRUE(FolderExists(data / "x/y/z"));
    EXPECT_FALSE(files.CreateDirectoryIfNotExists(""));
    EXPECT_TRUE(log.Contains("Error while force create directory:", engine::LogLevel::Error));
}

// The second entry leaves out preload, which then reads as false. Its size of 5000000000 is above
// 4294967295, the largest 32-bit value, so sizes have to be kept in 64 bits.
TEST_F(AssetBundleFileManagerTest, ParseReadsAVersionIndex) {
    DownloadFileData index;
    const std::string text = R"({"files": [{"fileName": "a.bundle", "sha1": "ab", "size": 12, "preload": true},
                                           {"fileName": "sub/b.bundle", "sha1": "cd", "size": 5000000000}],
                                 "version": "1.2.3", "downloadpath": "https://dl.example.org/"})";
    ASSERT_TRUE(files.ParseBytesToDownloadFileData(Bytes(text), index));
    ASSERT_EQ(index.files.size(), 2u);
    EXPECT_EQ(index.files[0], (DownloadFileIndex{"a.bundle", "ab", 12, true}));
    EXPECT_EQ(index.files[1], (DownloadFileIndex{"sub/b.bundle", "cd", 5000000000ull, false}));
    EXPECT_EQ(index.version, "1.2.3");
    EXPECT_EQ(index.downloadpath, "https://dl.example.org/");

    // Written and read back, the index stays the same.
    DownloadFileData again;
    ASSERT_TRUE(files.ParseBytesToDownloadFileData(Bytes(hotupdatetest::IndexText(index)), again));
    EXPECT_EQ(again, index);
}

// The index starts with a version of its own so that any partial overwrite shows up in the final
// comparison.
TEST_F(AssetBundleFileManagerTest, ParseFailuresKeepThePreviousIndex) {
    DownloadFileData index;
    index.version = "9.9.9";
    const DownloadFileData before = index;
    // Empty input has its own outcome and logs no error, which lets a caller tell it from damaged
    // data.
    EXPECT_EQ(files.ParseVersionIndex({}, index), AssetBundleFileManager::ParseOutcome::Empty);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

    // One text is not JSON at all; the others are valid JSON of the wrong shape: an array at the
    // top, a string in place of the file list, and a negative size.
    for (const char* text : {"not json", "[1, 2]", R"({"files": "none"})", R"({"files": [{"size": -1}]})"}) {
        log.Clear();
        EXPECT_EQ(files.ParseVersionIndex(Bytes(text), index), AssetBundleFileManager::ParseOutcome::NotAnIndex)
            << text;
        EXPECT_TRUE(log.Contains("Can't parse bytes", engine::LogLevel::Error)) << text;
    }
    // The bytes FF and FE cannot occur in UTF-8, so the text is refused although braces follow.
    EXPECT_FALSE(files.ParseBytesToDownloadFileData(Bytes("\xff\xfe{}"), index)) << "not UTF-8";
    EXPECT_EQ(index, before);
}

// Each list begins with the harmless "ok.bundle", and the index must still stay empty: one bad
// name rejects the whole index, not just its entry. The name written "a\\\\b" here is a\\b in the
// JSON text and a\b once decoded.
TEST_F(AssetBundleFileManagerTest, ParseRefusesFileNamesThatLeaveTheirFolder) {
    for (const char* name : {"../evil.bundle", "/etc/passwd", "C:/evil.bundle", "a//b", "a\\\\b", "./a", ""}) {
        DownloadFileData index;
        const std::string text = std::string(R"({"files": [{"fileName": "ok.bundle"}, {"fileName": ")") + name +
                                 R"("}], "version": "1.0.0"})";
        log.Clear();
        EXPECT_EQ(files.ParseVersionIndex(Bytes(text), index), AssetBundleFileManager::ParseOutcome::UnsafeFileName)
            << name;
        EXPECT_TRUE(index.files.empty()) << name;
        EXPECT_TRUE(log.Contains("Can't parse bytes", engine::LogLevel::Error)) << name;
    }
}

}  // namespace
