/*
 * Runs PlayerPrefs against a real file in a temporary folder, using a second object on the same
 * path to stand for a restarted process. Setters and deletions change memory, Save writes the
 * file, and a new object shows what was really stored. The tests also cover how a value's type is
 * kept, and what is left after a failed save, a cut-off file or a missing folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/device/Files.h"
#include "engine/device/PlayerPrefs.h"

namespace engine {
namespace {

using testing::TempFolder;

class PlayerPrefsTest : public ::testing::Test {
protected:
    TempFolder tmp;
    // Declared after tmp because members are initialised in declaration order and this one is
    // built from it.
    std::string path = tmp / "prefs.json";
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestart) {
    // Any bytes: NUL, quotes, backslashes, control characters, invalid UTF-8, emoji.
    static const char rawKey[] = "k\0\"\\\n\x01\xff\xfe";
    static const char rawValue[] = "v\0\x7f\"}{\\u0000\xc3\x28 中文 🚀";
    // The explicit length keeps the NUL inside the text, and the subtraction drops the terminating
    // one that sizeof counts.
    const std::string oddKey(rawKey, sizeof rawKey - 1);
    const std::string oddValue(rawValue, sizeof rawValue - 1);
    {
        PlayerPrefs prefs(path);
        // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
        // negating that literal would give a wider type.
        prefs.SetInt("EquipmentOwnKey.count", -2147483647 - 1);
        prefs.SetInt("key_analytics_device", 1);
        prefs.SetFloat("volume", 0.1f);
        prefs.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        prefs.SetFloat("big", -std::numeric_limits<float>::max());
        prefs.SetFloat("inf", std::numeric_limits<float>::infinity());
        prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs.SetString("EquipmentOwnKey", "3,7,12");
        prefs.SetString("empty", "");
        prefs.SetString(oddKey, oddValue);
        ASSERT_TRUE(prefs.Save());
    }
    PlayerPrefs again(path);
    // Two ints, five floats and three strings. "EquipmentOwnKey" and "EquipmentOwnKey.count" are
    // separate keys, so the dot must not nest one in the other.
    EXPECT_EQ(again.Count(), 10u);
    EXPECT_EQ(again.GetInt("EquipmentOwnKey.count"), -2147483647 - 1);
    EXPECT_EQ(again.GetInt("key_analytics_device"), 1);
    EXPECT_EQ(again.GetFloat("volume"), 0.1f);
    EXPECT_EQ(again.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(again.GetFloat("big"), -std::numeric_limits<float>::max());
    EXPECT_EQ(again.GetFloat("inf"), std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
    EXPECT_EQ(again.GetString("EquipmentOwnKey"), "3,7,12");
    EXPECT_TRUE(again.HasKey("empty"));
    // A stored empty string counts as a value, so the fallback is not used.
    EXPECT_EQ(again.GetString("empty", "fallback"), "");
    EXPECT_EQ(again.GetString(oddKey), oddValue);
}

TEST_F(PlayerPrefsTest, SetChangesMemoryOnlyUntilSave) {
    PlayerPrefs prefs(path);
    prefs.SetString("KEY_USERID", "42");
    EXPECT_TRUE(prefs.HasUnsavedChanges());
    EXPECT_EQ(prefs.SaveCount(), 0);
    // The temporary object loads from the file, which shows that the pending value has not reached
    // it.
    EXPECT_FALSE(PlayerPrefs(path).HasKey("KEY_USERID"));
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.HasUnsavedChanges());
    EXPECT_EQ(prefs.SaveCount(), 1);
    EXPECT_EQ(PlayerPrefs(path).GetString("KEY_USERID"), "42");
    // Saving with nothing changed still succeeds and still raises the count.
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.SaveCount(), 2);
}

TEST_F(PlayerPrefsTest, OneTypePerKey) {
    PlayerPrefs prefs(path);
    prefs.SetString("k", "5");
    // The text "5" is not converted to a number: a getter of another type treats the key as
    // missing and returns its default, 0 here and 9 on the next line.
    EXPECT_EQ(prefs.GetInt("k"), 0);
    EXPECT_EQ(prefs.GetInt("k", 9), 9);
    EXPECT_EQ(prefs.GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(prefs.GetString("k"), "5");

    prefs.SetInt("k", 7);  // replaces the string
    EXPECT_EQ(prefs.GetInt("k"), 7);
    EXPECT_EQ(prefs.GetString("k", "d"), "d");
    EXPECT_EQ(prefs.GetFloat("k"), 0.0f);

    prefs.SetFloat("k", 2.5f);
    EXPECT_EQ(prefs.GetInt("k"), 0);
    EXPECT_EQ(prefs.GetFloat("k"), 2.5f);
    ASSERT_TRUE(prefs.Save());

    // The type has to survive in the file as well, or 2.5 could come back as an int or as text.
    PlayerPrefs again(path);
    EXPECT_EQ(again.GetFloat("k"), 2.5f);
    EXPECT_EQ(again.GetInt("k", -1), -1);
    EXPECT_EQ(again.GetString("k", "d"), "d");
    // Missing keys give the defaults.
    EXPECT_EQ(again.GetInt("missing"), 0);
    EXPECT_EQ(again.GetFloat("missing"), 0.0f);
    EXPECT_EQ(again.GetString("missing"), "");
}

TEST_F(PlayerPrefsTest, DeletionsAreSavedToo) {
    {
        PlayerPrefs prefs(path);
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        ASSERT_TRUE(prefs.Save());
        // The key is already in the file from the first save, so the second save has to remove it
        // there and not merely add or update entries.
        prefs.DeleteKey("a");
        EXPECT_FALSE(prefs.HasKey("a"));
        ASSERT_TRUE(prefs.Save());
    }
    {
        PlayerPrefs prefs(path);
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetInt("b"), 2);
        prefs.DeleteAll();
        EXPECT_EQ(prefs.Count(), 0u);
        ASSERT_TRUE(prefs.Save());
    }
    EXPECT_EQ(PlayerPrefs(path).Count(), 0u);
}

TEST_F(PlayerPrefsTest, InterruptedSaveKeepsTheOldFile) {
    {
        PlayerPrefs prefs(path);
        prefs.SetString("facebook_userid", "old");
        ASSERT_TRUE(prefs.Save());
    }
    {
        PlayerPrefs prefs(path);
        prefs.SetString("facebook_userid", "new");
        prefs.SetInt("added", 1);
        LogCapture cap;
        // The fault matches this one path, so the save fails while the previous file is still in
        // place.
        Files::SetWriteFaultForTesting([&](const std::string& p) { return p == path; });
        EXPECT_FALSE(prefs.Save());
        // The hook is set through a static call and its lambda refers to the fixture's path, so it
        // must be cleared before the test ends.
        Files::SetWriteFaultForTesting({});
        EXPECT_TRUE(cap.Contains("save failed", LogLevel::Error));
        EXPECT_EQ(prefs.SaveCount(), 0);
        // The failed save leaves the changes pending, so they are not mistaken for stored ones.
        EXPECT_TRUE(prefs.HasUnsavedChanges());
        // The process "dies" here: a half-written temporary lies beside the file.
        EXPECT_EQ(Files::ListFiles(tmp.Path()).value().size(), 2u);
    }
    // Loading must ignore the temporary and read the intact file. The folder is listed again
    // before any new save, so the tidying cannot be the work of a later write.
    PlayerPrefs restarted(path);
    EXPECT_EQ(restarted.GetString("facebook_userid"), "old");
    EXPECT_FALSE(restarted.HasKey("added"));
    // The leftover is cleaned away, and saving works again.
    EXPECT_EQ(Files::ListFiles(tmp.Path()).value(), std::vector<std::string>{"prefs.json"});
    restarted.SetString("facebook_userid", "newer");
    ASSERT_TRUE(restarted.Save());
    EXPECT_EQ(PlayerPrefs(path).GetString("facebook_userid"), "newer");
}

TEST_F(PlayerPrefsTest, UnreadableFileStartsEmptyAndIsReplacedAtSave) {
    // The JSON stops before its two closing braces. Not even the readable entry "a" is kept, as
    // the count of 0 below shows.
    ASSERT_TRUE(Files::Write(path, "{\"int\": {\"a\": 1"));
    // Capture has to start before the constructor runs, because that is where the file is parsed
    // and the warning logged.
    LogCapture cap;
    PlayerPrefs prefs(path);
    EXPECT_TRUE(cap.Contains("does not parse", LogLevel::Warning));
    EXPECT_EQ(prefs.Count(), 0u);
    prefs.SetInt("a", 3);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PlayerPrefs(path).GetInt("a"), 3);
}

TEST_F(PlayerPrefsTest, SaveMakesTheMissingFolder) {
    // Neither "data" nor "data/user" has been made, so Save has to create both levels.
    const std::string nested = tmp / "data/user/prefs.json";
    PlayerPrefs prefs(nested);
    prefs.SetInt("x", 1);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PlayerPrefs(nested).GetInt("x"), 1);
}

}  // namespace
}  // namespace engine
