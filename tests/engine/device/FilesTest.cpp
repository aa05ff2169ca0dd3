/*
 * Exercises the file helpers against a real temporary folder: reading, replacing, appending,
 * moving and deleting, with the error text each failure should give. The fixture makes a new
 * folder for each test, so names can repeat between tests. Several tests protect existing data: a
 * refused move, an interrupted write and a link out of a deleted folder must leave the old
 * contents intact. The last test changes the process umask and puts it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempFolder.h"
#include "engine/device/Files.h"

namespace engine {
namespace {

using testing::TempFolder;

class FilesTest : public ::testing::Test {
protected:
    TempFolder tmp;
};

TEST_F(FilesTest, WriteReadReplaceAndExistence) {
    const std::string path = tmp / "a.txt";
    EXPECT_FALSE(Files::FileExists(path));
    ASSERT_TRUE(Files::Write(path, "first"));
    ASSERT_TRUE(Files::Write(path, "second, longer"));
    EXPECT_TRUE(Files::FileExists(path));
    EXPECT_FALSE(Files::FolderExists(path));
    EXPECT_TRUE(Files::FolderExists(tmp.Path()));
    // The two checks exclude each other: a folder does not count as a file, nor a file as a
    // folder.
    EXPECT_FALSE(Files::FileExists(tmp.Path()));
    EXPECT_EQ(Files::ReadText(path).value_or("?"), "second, longer");
    // No temporary file is left beside the target.
    EXPECT_EQ(Files::ListFiles(tmp.Path()).value(), std::vector<std::string>{"a.txt"});
}

TEST_F(FilesTest, BytesRoundTripAndBomDroppedFromText) {
    const std::vector<std::uint8_t> bytes = {0xEF, 0xBB, 0xBF, 'h', 0, 'i', 0xFF};
    const std::string path = tmp / "b.bin";
    ASSERT_TRUE(Files::WriteBytes(path, bytes));
    EXPECT_EQ(Files::ReadBytes(path).value(), bytes);
    // ReadText drops the three mark bytes, leaving 4 of the 7. The length is given because the
    // text holds a zero byte, at which a plain literal would end.
    EXPECT_EQ(Files::ReadText(path).value(), std::string("h\0i\xFF", 4));
}

TEST_F(FilesTest, AppendLineAddsWholeLines) {
    const std::string path = tmp / "log.txt";
    ASSERT_TRUE(Files::AppendLine(path, "one"));
    ASSERT_TRUE(Files::AppendLine(path, "two"));
    // The helper adds the line break itself, also after the last line.
    EXPECT_EQ(Files::ReadText(path).value(), "one\ntwo\n");
}

TEST_F(FilesTest, FailuresGiveFalseAndAReason) {
    std::string error;
    EXPECT_FALSE(Files::ReadBytes(tmp / "missing", &error).has_value());
    // The reason has to name the path, here recognised by its last part.
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    // Cleared between calls, so each check sees the reason from its own call and not an earlier
    // one.
    error.clear();
    EXPECT_FALSE(Files::ReadText(tmp.Path(), &error).has_value());  // a folder
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(Files::Write(tmp / "no/such/folder/x", "x", &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(Files::DeleteFile(tmp / "missing", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Files::DeleteFile(tmp.Path()));  // a folder is not deleted as a file
    EXPECT_TRUE(Files::FolderExists(tmp.Path()));
    EXPECT_FALSE(Files::DeleteFolder(tmp / "missing"));
    EXPECT_FALSE(Files::ListFiles(tmp / "missing").has_value());
    EXPECT_FALSE(Files::MoveFile(tmp / "missing", tmp / "x"));
}

TEST_F(FilesTest, MoveRefusesAnExistingTarget) {
    const std::string from = tmp / "from", to = tmp / "to";
    ASSERT_TRUE(Files::Write(from, "new"));
    ASSERT_TRUE(Files::Write(to, "old"));
    std::string error;
    // A plain POSIX rename would silently replace the target, so the helper has to refuse. Both
    // files must keep their contents.
    EXPECT_FALSE(Files::MoveFile(from, to, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Files::ReadText(to).value(), "old");
    EXPECT_EQ(Files::ReadText(from).value(), "new");

    ASSERT_TRUE(Files::DeleteFile(to));
    ASSERT_TRUE(Files::MoveFile(from, to));
    EXPECT_FALSE(Files::FileExists(from));
    EXPECT_EQ(Files::ReadText(to).value(), "new");
    // The target's folder is not made.
    EXPECT_FALSE(Files::MoveFile(to, tmp / "absent/to"));
    // A failed move must leave the source where it was.
    EXPECT_TRUE(Files::FileExists(to));
}

TEST_F(FilesTest, FoldersMadeWithParentsAndDeletedRecursively) {
    // The trailing slash is deliberate: making and deleting folders must both accept it.
    const std::string deep = tmp / "x/y/z/";
    ASSERT_TRUE(Files::MakeFolders(deep));
    EXPECT_TRUE(Files::FolderExists(tmp / "x/y/z"));
    EXPECT_TRUE(Files::MakeFolders(deep));  // already there
    ASSERT_TRUE(Files::Write(tmp / "x/y/z/f.txt", "f"));
    ASSERT_TRUE(Files::Write(tmp / "x/top.txt", "t"));
    ASSERT_TRUE(Files::MakeFolders(tmp / "x/empty"));

    EXPECT_EQ(Files::ListFiles(tmp / "x").value(), std::vector<std::string>{"top.txt"});  // files only

    // A file standing where a folder should be.
    std::string error;
    // top.txt is a file, so no folder can be made beneath it and the call has to fail with a
    // reason.
    EXPECT_FALSE(Files::MakeFolders(tmp / "x/top.txt/sub", &error));
    EXPECT_FALSE(error.empty());

    // The tree still holds files at two levels and an empty folder, so the deletion must work from
    // the inside out.
    ASSERT_TRUE(Files::DeleteFolder(tmp / "x/"));
    EXPECT_FALSE(Files::FolderExists(tmp / "x"));
    EXPECT_TRUE(Files::FolderExists(tmp.Path()));
}

TEST_F(FilesTest, DeleteFolderDoesNotFollowLinksOutOfIt) {
    ASSERT_TRUE(Files::MakeFolders(tmp / "keep"));
    ASSERT_TRUE(Files::Write(tmp / "keep/precious", "p"));
    ASSERT_TRUE(Files::MakeFolders(tmp / "gone"));
    // The link points to a whole folder outside the deleted one. Deletion must remove the link
    // itself and not descend through it to the precious file.
    ASSERT_EQ(::symlink((tmp / "keep").c_str(), (tmp / "gone/link").c_str()), 0);
    ASSERT_TRUE(Files::DeleteFolder(tmp / "gone"));
    EXPECT_TRUE(Files::FileExists(tmp / "keep/precious"));
}

TEST_F(FilesTest, InterruptedWriteLeavesTheOldFile) {
    const std::string path = tmp / "state.json";
    ASSERT_TRUE(Files::Write(path, "old contents"));
    // The hook is given the target path, not the temporary's name, and fails the write when it
    // returns true. It captures path by reference, so it must be removed before this test ends.
    Files::SetWriteFaultForTesting([&](const std::string& p) { return p == path; });
    std::string error;
    // A non-fatal check, so the reset on the next line runs even if the write unexpectedly
    // succeeds.
    EXPECT_FALSE(Files::Write(path, "new contents that never land", &error));
    Files::SetWriteFaultForTesting({});
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Files::ReadText(path).value(), "old contents");
    // The half-written temporary is beside it, and is cleaned up on request.
    EXPECT_EQ(Files::ListFiles(tmp.Path()).value().size(), 2u);
    // Returns the number of files removed: the one temporary goes, and the target itself stays.
    EXPECT_EQ(Files::RemoveStaleTemporaries(path), 1);
    EXPECT_EQ(Files::ListFiles(tmp.Path()).value(), std::vector<std::string>{"state.json"});
}

TEST_F(FilesTest, ExactModeIsAppliedDespiteTheUmask) {
    const std::string path = tmp / "secret";
    Files::WriteOptions options;
    options.mode = 0600;
    options.exactMode = true;
    // The umask belongs to the whole process. The result is kept in ok and the mask restored
    // before any ASSERT, since a failed ASSERT leaves the test at once.
    mode_t old = ::umask(0);
    bool ok = Files::Write(path, "s", options);
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);  // not widened by an open umask

    // This mask would strip owner write: 0600 without the bits of 0277 is 0400. The mode must
    // therefore be set explicitly after the file is created, not just passed when opening it.
    old = ::umask(0277);
    ok = Files::Write(path, "t", options);
    ::umask(old);
    ASSERT_TRUE(ok);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);  // nor narrowed below owner read-write
}

}  // namespace
}  // namespace engine
