// The check of the stored download before it is used: files that differ from the stored
// index, files it does not list and an unreadable index are dropped; what passes stays.

#include "assets/hotupdate/StoredContentCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/hotupdate/HotUpdateTestSupport.h"
#include "engine/assets/Sha1.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"

namespace {

using hotupdatetest::IndexText;
using hotupdatetest::ReadIndex;

// Holds just the path of the download folder, so the methods always read the current state of the
// disk and a const Stored can still write files.
struct Stored {
    std::string folder;
    std::string File(const std::string& name) const { return folder + "/" + name; }
    bool Has(const std::string& name) const { return engine::Files::FileExists(File(name)); }
    // The ASSERT macros need a void function, and a failure here leaves Put but not the calling
    // test, which goes on after recording it.
    void Put(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(engine::Files::MakeFolders(folder));
        ASSERT_TRUE(engine::Files::Write(File(name), bytes));
    }
};

// Hash and size are both taken from the given bytes, so the entry fits a stored file exactly when
// that file holds these bytes.
DownloadFileIndex EntryOf(const std::string& name, const std::string& bytes) {
    return {name, engine::Sha1Hex(bytes), bytes.size(), false};
}

struct CheckCase {
    const char* name;
    // Gets the index while it is still in memory, so a case can alter files on disk, the index, or
    // both.
    std::function<void(const Stored&, DownloadFileData&)> change;  // after the good state is written
    bool indexKept;                                                // an index comes back
    std::vector<std::string> entries;                              // its entries
    std::vector<std::string> files;                                // the stored files left
    bool drops;                                                    // something is dropped (logged)
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class StoredContentCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    // The empty content server leaves that setting unset; the check works on the packaged and
    // writable folders alone.
    void SetUp() override {
        engine::Engine::Reset();
        hotupdatetest::InstallDevice(hotupdatetest::PackagedFolder(), data.Path(), "");
    }
    void TearDown() override {
        engine::DeviceServices::Install(nullptr);
        engine::Engine::Reset();
    }
    // GoogleTest builds a new fixture object for each test, so no stored files carry over from one
    // case to the next.
    engine::nettest::TempFolder data;
};

TEST_P(StoredContentCheckTest, DropsWhatFailsAndKeepsWhatPasses) {
    const CheckCase& c = GetParam();
    const Stored stored{data / "AssetBundles"};
    // A good stored update: two stored bundles and an entry played from the packaged folder.
    DownloadFileData index;
    index.version = "1.3.0";
    // config.bundle is listed but never put into the folder. Its entry must survive the check,
    // because an entry without a stored file stands for content played from the packaged folder.
    index.files = {EntryOf("AssetBundles", "manifest bytes"), EntryOf("lua.bundle", "lua bytes"),
                   EntryOf("config.bundle", "packaged config")};
    stored.Put("AssetBundles", "manifest bytes");
    stored.Put("lua.bundle", "lua bytes");
    // Runs before the index is written, so changes to the entries reach the disk, while changes to
    // the files make them disagree with the entries made above.
    c.change(stored, index);
    stored.Put("download.json.txt", IndexText(index));

    engine::LogCapture log;
    const std::optional<DownloadFileData> checked = StoredContentCheck::VerifyStoredContent();
    // Fatal on a mismatch, since the lines below dereference the result.
    ASSERT_EQ(checked.has_value(), c.indexKept);
    std::vector<std::string> left;
    // The probe order fixes the order in which a case must list its remaining files. A file under
    // a name that is not in this list would go unnoticed.
    for (const char* name : {"AssetBundles", "lua.bundle", "config.bundle", "stray.bundle", "download.json.txt"}) {
        if (stored.Has(name)) left.push_back(name);
    }
    EXPECT_EQ(left, c.files);
    if (!checked) return;
    std::vector<std::string> entries;
    for (const DownloadFileIndex& f : checked->files) entries.push_back(f.fileName);
    EXPECT_EQ(entries, c.entries);
    // Dropping a file has to change the index on disk as well as the returned one, or the next
    // start would read entries for files that are gone.
    EXPECT_EQ(ReadIndex(stored.File("download.json.txt")), *checked) << "the stored index says the same";
    EXPECT_EQ(log.Contains("is dropped", engine::LogLevel::Warning), c.drops);
}

// Same order as the entries built in the test, because the comparison is by position.
const std::vector<std::string> kAllEntries = {"AssetBundles", "lua.bundle", "config.bundle"};

// "LUA bytes" has the 9 bytes of "lua bytes", so the hash alone tells them apart, while "short"
// has 5 bytes against the 14 of "manifest bytes". Erasing element 1 removes the lua.bundle entry
// but leaves its file, which then counts as unlisted.
INSTANTIATE_TEST_SUITE_P(
    States, StoredContentCheckTest,
    ::testing::Values(
        CheckCase{"Intact", [](const Stored&, DownloadFileData&) {}, true, kAllEntries,
                  {"AssetBundles", "lua.bundle", "download.json.txt"}, false},
        CheckCase{"SameSizeOtherBytes", [](const Stored& s, DownloadFileData&) { s.Put("lua.bundle", "LUA bytes"); },
                  true, {"AssetBundles", "config.bundle"}, {"AssetBundles", "download.json.txt"}, true},
        CheckCase{"OtherSize", [](const Stored& s, DownloadFileData&) { s.Put("AssetBundles", "short"); }, true,
                  {"lua.bundle", "config.bundle"}, {"lua.bundle", "download.json.txt"}, true},
        CheckCase{"UnlistedFile", [](const Stored& s, DownloadFileData&) { s.Put("stray.bundle", "stray"); }, true,
                  kAllEntries, {"AssetBundles", "lua.bundle", "download.json.txt"}, true},
        CheckCase{"UnlistedStoredBundle",
                  [](const Stored&, DownloadFileData& index) { index.files.erase(index.files.begin() + 1); }, true,
                  {"AssetBundles", "config.bundle"}, {"AssetBundles", "download.json.txt"}, true}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Reuses the set-up of the parameterised fixture for plain tests. They have no parameter, so
// GetParam must not be called in them.
class StoredContentIndexTest : public StoredContentCheckTest {};

TEST_F(StoredContentIndexTest, WithoutAReadableIndexEveryStoredFileIsDropped) {
    const Stored stored{data / "AssetBundles"};
    EXPECT_FALSE(StoredContentCheck::VerifyStoredContent()) << "nothing stored";
    // The empty text stands for no index file at all. The third text is well-formed JSON, but its
    // file name leads out of the folder, which makes the whole index unusable.
    for (const char* index : {"", "{ not an index", "{\"files\": [{\"fileName\": \"../x\"}]}"}) {
        SCOPED_TRACE(index);
        // Stored anew in each round, because the round before had it dropped.
        stored.Put("lua.bundle", "lua bytes");
        if (*index) stored.Put("download.json.txt", index);
        // A capture per round keeps a message of an earlier round from satisfying the check below.
        engine::LogCapture log;
        EXPECT_FALSE(StoredContentCheck::VerifyStoredContent());
        EXPECT_FALSE(stored.Has("lua.bundle"));
        EXPECT_FALSE(stored.Has("download.json.txt"));
        EXPECT_TRUE(log.Contains("The stored file lua.bundle is dropped", engine::LogLevel::Warning));
    }
}

TEST_F(StoredContentIndexTest, DroppingOneFileTakesItOutOfTheIndex) {
    const Stored stored{data / "AssetBundles"};
    DownloadFileData index;
    index.version = "1.3.0";
    index.files = {EntryOf("lua.bundle", "lua bytes"), EntryOf("AssetBundles", "m")};
    stored.Put("lua.bundle", "lua bytes");
    stored.Put("download.json.txt", IndexText(index));
    EXPECT_FALSE(StoredContentCheck::DropStoredFile("config.bundle", "not stored")) << "nothing to drop";
    // Names the parent of the download folder. The call must return false and leave the lua.bundle
    // inside alone, which the next call then drops.
    EXPECT_FALSE(StoredContentCheck::DropStoredFile("../lua.bundle", "outside")) << "not a plain name";
    EXPECT_TRUE(StoredContentCheck::DropStoredFile("lua.bundle", "it does not open as a bundle"));
    EXPECT_FALSE(stored.Has("lua.bundle"));
    // The AssetBundles entry has no file behind it here and still stays: dropping one file removes
    // that one entry and does not check the others again.
    const DownloadFileData after = ReadIndex(stored.File("download.json.txt"));
    ASSERT_EQ(after.files.size(), 1u);
    EXPECT_EQ(after.files[0].fileName, "AssetBundles");
}

}  // namespace
