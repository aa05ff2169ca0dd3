/*
 * Exercises ProtectedStorage on a real file, with a new object on the same path standing for a
 * restart. Unlike PlayerPrefs, a successful SetString has already written the file, with no
 * separate save. The tests check that stored values persist, that the file mode stays 0600, and
 * that the stored text appears neither in the preferences file nor in captured log lines.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/device/ProtectedStorage.h"

namespace engine {
namespace {

using testing::TempFolder;

// Used both as the stored value and as the text searched for, so it must be distinctive enough not
// to turn up by chance.
constexpr const char* kSecret = "EAAB-secret-token-5f3c";

mode_t ModeOf(const std::string& path) {
    struct stat st{};
    // A missing file gives 0, which can't match the expected 0600, so the comparison fails as it
    // should.
    if (::stat(path.c_str(), &st) != 0) return 0;
    // Drops the file type bits and keeps the permissions along with the set-id and sticky bits.
    return st.st_mode & 07777;
}

bool AnyLineHas(const LogCapture& cap, std::string_view needle) {
    for (const auto& line : cap.Lines()) {
        if (line.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

class ProtectedStorageTest : public ::testing::Test {
protected:
    TempFolder tmp;
    std::string path = tmp / "protected.json";
};

TEST_F(ProtectedStorageTest, PersistedAtOnceAndReadAfterARestart) {
    {
        ProtectedStorage storage(path);
        EXPECT_EQ(storage.GetString("facebook_token"), "");
        ASSERT_TRUE(storage.SetString("facebook_token", kSecret));
        EXPECT_EQ(storage.WriteCount(), 1);
    }
    {
        ProtectedStorage storage(path);
        EXPECT_EQ(storage.GetString("facebook_token"), kSecret);
        // Sign-out writes an empty value; the key stays.
        ASSERT_TRUE(storage.SetString("facebook_token", ""));
    }
    ProtectedStorage storage(path);
    // An empty value reads the same as a missing key, so HasKey is needed to tell them apart.
    EXPECT_TRUE(storage.HasKey("facebook_token"));
    EXPECT_EQ(storage.GetString("facebook_token"), "");
}

TEST_F(ProtectedStorageTest, FileIsOwnerOnlyWhateverTheUmask) {
    // With a umask of 0 the system removes no permission bits, so 0600 can come just from the
    // storage's own choice.
    mode_t old = ::umask(0);
    ProtectedStorage storage(path);
    // The result is kept and asserted later: a failed ASSERT returns at once and would leave the
    // process-wide umask at 0.
    bool ok = storage.SetString("k", kSecret);
    ::umask(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ModeOf(path), 0600u);
    // Rewritten files stay owner-only too.
    ASSERT_TRUE(storage.SetString("k2", "v"));
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(ProtectedStorageTest, AFileOpenToOthersIsNarrowed) {
    {
        ProtectedStorage storage(path);
        ASSERT_TRUE(storage.SetString("k", "v"));
    }
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    LogCapture cap;
    ProtectedStorage storage(path);
    // Checked before anything is written, so opening the file is what narrows it from 0644, and
    // its contents stay readable.
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(storage.GetString("k"), "v");
}

TEST_F(ProtectedStorageTest, SeparateFromThePreferences) {
    PlayerPrefs prefs(tmp / "prefs.json");
    ProtectedStorage storage(path);
    ASSERT_TRUE(storage.SetString("facebook_token", kSecret));
    prefs.SetString("facebook_userid", "u1");
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.HasKey("facebook_token"));
    // Searches the raw text, which would also find the value under some other key.
    EXPECT_EQ(Files::ReadText(tmp / "prefs.json").value().find(kSecret), std::string::npos);
    EXPECT_EQ(ProtectedStorage(path).GetString("facebook_userid"), "");
}

TEST_F(ProtectedStorageTest, NothingOfItReachesTheLog) {
    LogCapture cap;
    {
        ProtectedStorage storage(path);
        ASSERT_TRUE(storage.SetString("facebook_token", kSecret));
        // A failed write.
        Files::SetWriteFaultForTesting([&](const std::string& p) { return p == path; });
        EXPECT_FALSE(storage.SetString("facebook_token", std::string(kSecret) + "-2"));
        Files::SetWriteFaultForTesting({});
        // Memory keeps the new value although the write failed, so the running program goes on
        // with "-2" while the file does not have it.
        EXPECT_EQ(storage.GetString("facebook_token"), std::string(kSecret) + "-2");
    }
    // A damaged file holding the secret, and one open to others.
    ASSERT_TRUE(Files::Write(path, std::string("{\"values\":{\"facebook_token\":\"") + kSecret));
    // The text written above ends inside the string value, so it can't be parsed, and this mode
    // also opens it to others.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ProtectedStorage damaged(path);
    EXPECT_EQ(damaged.GetString("facebook_token"), "");

    // The failures were reported...
    EXPECT_GE(cap.Count(LogLevel::Error), 1u);
    EXPECT_GE(cap.Count(LogLevel::Warning), 2u);
    // ...without the value.
    EXPECT_FALSE(AnyLineHas(cap, kSecret));
}

}  // namespace
}  // namespace engine
