/*
 * Checks how settings from JSON, files and command-line pairs end up as dotted keys, how typed
 * reads fall back, and how the application folders are derived from those settings. Loading and
 * assignment write into one key table; typed getters and AppPaths read from it. Two tests also
 * touch the outside world, one through the environment and one through folder permissions.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/device/AppPaths.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/Files.h"

namespace engine {
namespace {

using testing::TempFolder;

// Nested objects and keys that already contain a dot end in the same form. Numbers can be read as
// text or as integers, here one too large for 32 bits, and a null leaves its key unset.
TEST(DeviceSettingsTest, JsonObjectsGiveDottedKeys) {
    DeviceSettings s;
    std::string error;
    ASSERT_TRUE(s.LoadJson(R"({"paths": {"data": "/tmp/d"}, "device.model": "M",
        "social": {"loggedIn": true, "userId": 12345678901234}, "x": 1.5, "n": null})",
                           &error))
        << error;
    EXPECT_EQ(s.Get("paths.data"), "/tmp/d");
    EXPECT_EQ(s.Get("device.model"), "M");
    EXPECT_TRUE(s.GetBool("social.loggedIn"));
    EXPECT_EQ(s.Get("social.userId"), "12345678901234");
    EXPECT_EQ(s.GetInt("social.userId"), 12345678901234);
    EXPECT_DOUBLE_EQ(s.GetDouble("x"), 1.5);
    EXPECT_FALSE(s.Has("n"));
}

// Loading is all or nothing: the first document holds a valid "a" before the unsupported array,
// and not even "a" may remain. The others are a non-object root, a cut-off object and a bare
// string.
TEST(DeviceSettingsTest, BadDocumentsSetNothing) {
    const char* docs[] = {"{\"a\": 1, \"b\": [1]}", "[1]", "{\"a\": ", "\"text\""};
    for (const char* doc : docs) {
        DeviceSettings s;
        std::string error;
        EXPECT_FALSE(s.LoadJson(doc, &error)) << doc;
        EXPECT_FALSE(error.empty()) << doc;
        EXPECT_TRUE(s.Values().empty()) << doc;
    }
}

TEST(DeviceSettingsTest, FileAndAssignments) {
    TempFolder tmp;
    // The file starts with a UTF-8 byte order mark, which the loader has to skip before parsing.
    ASSERT_TRUE(Files::Write(tmp / "settings.json", "\xEF\xBB\xBF{\"a\": \"1\", \"b\": \"file\"}"));
    DeviceSettings s;
    ASSERT_TRUE(s.LoadFile(tmp / "settings.json"));
    // Command-line pairs come after the file and win.
    EXPECT_TRUE(s.SetAssignment("b=cli=value"));
    EXPECT_TRUE(s.SetAssignment("empty="));
    EXPECT_FALSE(s.SetAssignment("novalue"));
    EXPECT_FALSE(s.SetAssignment("=x"));
    EXPECT_EQ(s.Get("a"), "1");
    EXPECT_EQ(s.Get("b"), "cli=value");
    EXPECT_TRUE(s.Has("empty"));
    std::string error;
    EXPECT_FALSE(s.LoadFile(tmp / "missing.json", &error));
    EXPECT_FALSE(error.empty());
}

TEST(DeviceSettingsTest, TypedReadsFallBackWithoutShowingTheValue) {
    DeviceSettings s;
    s.Set("n", "12x");
    s.Set("b", "maybe");
    s.Set("y", " Yes ");
    s.Set("off", "OFF");
    LogCapture cap;
    // The whole text must be a number, so "12x" gives the fallback instead of 12. The warning
    // names the key but must not quote the value.
    EXPECT_EQ(s.GetInt("n", 7), 7);
    EXPECT_EQ(s.GetInt("missing", 3), 3);
    EXPECT_TRUE(s.GetBool("b", true));
    // Spaces around the word and its letter case do not matter: " Yes " reads as true and "OFF" as
    // false.
    EXPECT_TRUE(s.GetBool("y"));
    EXPECT_FALSE(s.GetBool("off", true));
    EXPECT_TRUE(cap.Contains("n is not a whole number", LogLevel::Warning));
    EXPECT_FALSE(cap.Contains("12x"));
    EXPECT_FALSE(cap.Contains("maybe"));
}

TEST(AppPathsTest, FoldersFromSettingsAndDefaults) {
    DeviceSettings s;
    // The trailing slashes are removed, so joined paths such as the Resources folder have a single
    // separator.
    s.Set("paths.content", "/opt/game/content/");
    s.Set("paths.data", "/home/u/data/");
    AppPaths paths(s);
    EXPECT_EQ(paths.PackagedDataFolder(), "/opt/game/content");
    EXPECT_EQ(paths.WritableDataFolder(), "/home/u/data");
    EXPECT_EQ(paths.AppDataFolder(), "/opt/game/content");
    EXPECT_EQ(paths.BuiltinResourcesFolder(), "/opt/game/content/Resources");
    EXPECT_EQ(paths.InWritable("prefs.json"), "/home/u/data/prefs.json");
    EXPECT_EQ(AppPaths::PlatformName(), "Linux");
    EXPECT_FALSE(AppPaths::IsEditor());
    EXPECT_FALSE(AppPaths::IsMobile());
}

TEST(AppPathsTest, DefaultWritableFolderIsPerUser) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is overwritten; afterwards oldXdg is tested for null but no
    // longer read.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/xdg/share", 1);
    EXPECT_EQ(AppPaths::DefaultWritableFolder("runner-x"), "/xdg/share/runner-x");
    DeviceSettings named;
    named.Set("paths.dataName", "runner-y");
    EXPECT_EQ(AppPaths(named).WritableDataFolder(), "/xdg/share/runner-y");
    // A name that would lead elsewhere is refused for the default.
    named.Set("paths.dataName", "../elsewhere");
    // A name that climbs out of the data folder is replaced by "app" instead of being joined to
    // the path.
    EXPECT_EQ(AppPaths(named).WritableDataFolder(), "/xdg/share/app");
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored in favour of the home folder, which can be checked when
    // HOME is set.
    if (home && *home) {
        EXPECT_EQ(AppPaths::DefaultWritableFolder("runner-x"), std::string(home) + "/.local/share/runner-x");
    }
    if (oldXdg) {
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST(AppPathsTest, WritableFolderIsMadeOwnerOnly) {
    TempFolder tmp;
    AppPaths paths("c", tmp / "a/b", "c", "c/R");
    ASSERT_TRUE(paths.EnsureWritableFolder());
    EXPECT_TRUE(Files::FolderExists(tmp / "a/b"));
    struct stat st{};
    ASSERT_EQ(::stat((tmp / "a/b").c_str(), &st), 0);
    // The mask strips the file type bits that stat returns along with the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace engine
